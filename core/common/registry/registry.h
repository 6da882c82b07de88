// The registry: keys and values reached by backslash paths below four root handles, kept in
// XML files.
//
//   std::unique_ptr<Common::RegKey> key;
//   Common::Error e = Common::OpenRegistryKey(Common::kHkeyLocalMachine, u"Software\\Brimtel\\Jobs", key);
//   Common::RegValueData count;
//   if (e.IsSuccess()) e = Common::ReadValue(*key, u"Count", count);
#pragma once
#include <cstdint>
#include <memory>

#include "core/common/error.h"
#include "core/common/registry/reg_value_data.h"
#include "core/common/string.h"

namespace Common {

// Registry error codes (facility 0x00BE).
namespace RegistryError {
inline constexpr uint32_t kCannotCreateHere = 0xBE0060;
inline constexpr uint32_t kUnknownRoot = 0xBE0061;
inline constexpr uint32_t kValueUnreadable = 0xBE0062;
inline constexpr uint32_t kValueTypeUnknown = 0xBE0063;
inline constexpr uint32_t kItemDeleted = 0xBE0064;
inline constexpr uint32_t kNodeDeleted = 0xBE0065;
inline constexpr uint32_t kDirectoryFailed = 0xBE0066;
inline constexpr uint32_t kElementNotChild = 0xBE0068;
inline constexpr uint32_t kKeyNotFound = 0xBE0081;     // parameter "Key"
inline constexpr uint32_t kValueNotFound = 0xBE0082;   // parameter "Value"
}  // namespace RegistryError

// Root handles.
inline constexpr uintptr_t kHkeyClassesRoot = 0x80000000;
inline constexpr uintptr_t kHkeyCurrentUser = 0x80000001;
inline constexpr uintptr_t kHkeyLocalMachine = 0x80000002;
inline constexpr uintptr_t kHkeyUsers = 0x80000003;

// The base of registry handles: not copyable, deleted through the base.
class RegistryObject {
 public:
  RegistryObject() = default;
  RegistryObject(const RegistryObject&) = delete;
  RegistryObject& operator=(const RegistryObject&) = delete;
  virtual ~RegistryObject() = default;
};

// A value handle. Operations take the value's node lock, so one handle may be used by several
// threads.
class RegValue : public RegistryObject {
 public:
  // The stored content in the alternative of the stored type; `value` is unchanged on failure.
  [[nodiscard]] virtual Error GetValue(RegValueData& value) = 0;
  // Stores the alternative's type and text form (written back when the file's last handle ends).
  [[nodiscard]] virtual Error SetValue(const RegValueData& value) = 0;
  [[nodiscard]] virtual Error GetName(String& name) = 0;
};

// A key handle. Names and paths are backslash-separated, relative to the key and matched
// without regard to case. Out handles are replaced only on success. Releasing the last handle
// into a changed registry file writes the file back.
class RegKey : public RegistryObject {
 public:
  class Iterator;
  class KeyIterator;
  class ValueIterator;

  [[nodiscard]] virtual Error GetName(String& name) = 0;
  // Null when the key lists nothing (a deleted key).
  virtual std::unique_ptr<ValueIterator> CreateValueIterator() = 0;
  virtual std::unique_ptr<KeyIterator> CreateKeyIterator() = 0;
  // Opens the value, or creates it as an empty string value. The name is not split.
  [[nodiscard]] virtual Error CreateValue(const char16_t* name, std::unique_ptr<RegValue>& value) = 0;
  [[nodiscard]] virtual Error OpenValue(const char16_t* name, std::unique_ptr<RegValue>& value) = 0;
  [[nodiscard]] virtual Error DeleteValue(const char16_t* name) = 0;
  // Opens every component of the path that exists and creates the others. 0xBE0060, with
  // nothing made, for a key name that is not one file name where each key is a file ("/" in
  // it, "." or ".."), or for a path deeper than a registry file nests (1000 elements).
  [[nodiscard]] virtual Error CreateSubkey(const char16_t* path, std::unique_ptr<RegKey>& key) = 0;
  [[nodiscard]] virtual Error OpenSubkey(const char16_t* path, std::unique_ptr<RegKey>& key) = 0;
  // Deletes the key with everything below it.
  [[nodiscard]] virtual Error DeleteSubkey(const char16_t* path) = 0;
  [[nodiscard]] virtual Error DeleteSubkeyTree(const char16_t* path) = 0;
};

// A position among a key's subkeys or values, in the store's order. One thread at a time.
class RegKey::Iterator : public RegistryObject {
 public:
  virtual void Next() = 0;
  virtual bool IsValid() = 0;
};

class RegKey::KeyIterator : public RegKey::Iterator {
 public:
  // The key at the position, or null when the iterator is invalid or the key is gone.
  virtual std::unique_ptr<RegKey> Open() = 0;
};

class RegKey::ValueIterator : public RegKey::Iterator {
 public:
  virtual std::unique_ptr<RegValue> Open() = 0;
};

// Opens `path` below the root of `root` in a new registry instance. 0xBE0061 for another root;
// 0xBE0081 with "Key" = path when the key does not exist.
[[nodiscard]] Error OpenRegistryKey(uintptr_t root, const char16_t* path, std::unique_ptr<RegKey>& key);

// OpenValue(name) on `key`, then GetValue; `value` is meaningful only on success.
[[nodiscard]] Error ReadValue(RegKey& key, const char16_t* name, RegValueData& value);

// Opens the key and reads one value; any failure leaves `value` unchanged.
[[nodiscard]] Error ReadRegistryValue(uintptr_t root, const char16_t* path, const char16_t* name,
                                      RegValueData& value, uint8_t option = 0);

}  // namespace Common
