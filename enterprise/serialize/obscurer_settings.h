// The deployment's obscurer key and prefix, read from the settings file that the environment
// variable BRIMTEL_OBSCURER_SETTINGS names.
//
// The file holds the lines "key=" followed by 16 hexadecimal digits and "prefix=" followed by
// 11; other lines are ignored, and a line may end in CR LF:
//
//   key=0123456789ABCDEF
//   prefix=FEDCBA98765
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Serialization {

inline constexpr uint32_t kErrorObscurerSettingsUnnamed = 0x009c0001;
inline constexpr uint32_t kErrorObscurerSettingsUnreadable = 0x009c0002;
inline constexpr uint32_t kErrorObscurerSettingMissing = 0x009c0003;
inline constexpr uint32_t kErrorObscurerSettingMalformed = 0x009c0004;
inline constexpr uint32_t kErrorObscurerSettingRepeated = 0x009c0005;

// The key's 16 digits and the prefix's 11, as they stand in the file. Wiped when destroyed.
struct ObscurerSettings {
  ObscurerSettings() = default;
  ObscurerSettings(const ObscurerSettings&) = default;
  ObscurerSettings& operator=(const ObscurerSettings&) = default;
  ~ObscurerSettings();

  std::array<char, 16> key{};
  std::array<char, 11> prefix{};
};

// The largest settings file read, in bytes.
inline constexpr size_t kObscurerSettingsFileLimit = 4096;

// The settings of the file at `path`. Throws Common::Error: 0x009c0002 when the file cannot be
// read (with the POSIX reason), is not a regular file (no reason; a FIFO is refused without
// waiting for a writer) or is larger than kObscurerSettingsFileLimit (EFBIG), 0x009c0003 for a
// missing setting, 0x009c0004 for a value that is not of the right number of hexadecimal
// digits, 0x009c0005 for a setting given twice. Texts name the file and the setting, never a
// value.
ObscurerSettings ReadObscurerSettings(const std::string& path);

// The process's settings, read from the file BRIMTEL_OBSCURER_SETTINGS names on the first call
// (any thread). When that fails, this and every later call throw the same error; an unset or
// empty variable gives 0x009c0001.
const ObscurerSettings& GetObscurerSettings();

}  // namespace Serialization
