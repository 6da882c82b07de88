// The registry over the file system: key and value handles on nodes, the standard tree that
// maps the four roots to registry directories, and the making of registry instances.
//
//   std::unique_ptr<Common::RegKey> key;
//   Common::Error e = Registry::CreateRegistry(key, Common::kHkeyCurrentUser);
#pragma once
#include <cstdint>
#include <memory>

#include "core/common/registry/linux/reg_items.h"
#include "core/common/registry/linux/reg_node.h"
#include "core/common/registry/registry.h"
#include "core/include/file/dir.h"

namespace Registry {

// The folder of the machine's registry files.
inline constexpr const char16_t* kRegistryBase = u"/etc/Brimtel";

class RegKeyImpl : public Common::RegKey {
 public:
  explicit RegKeyImpl(std::shared_ptr<Node> node);
  Common::Error GetName(Common::String& name) override;
  std::unique_ptr<ValueIterator> CreateValueIterator() override;
  std::unique_ptr<KeyIterator> CreateKeyIterator() override;
  Common::Error CreateValue(const char16_t* name, std::unique_ptr<Common::RegValue>& value) override;
  Common::Error OpenValue(const char16_t* name, std::unique_ptr<Common::RegValue>& value) override;
  Common::Error DeleteValue(const char16_t* name) override;
  Common::Error CreateSubkey(const char16_t* path, std::unique_ptr<Common::RegKey>& key) override;
  Common::Error OpenSubkey(const char16_t* path, std::unique_ptr<Common::RegKey>& key) override;
  Common::Error DeleteSubkey(const char16_t* path) override;
  Common::Error DeleteSubkeyTree(const char16_t* path) override;

 private:
  std::shared_ptr<Node> NodePtr;
};

class RegValueImpl : public Common::RegValue {
 public:
  explicit RegValueImpl(std::shared_ptr<Node> node);
  Common::Error GetValue(Common::RegValueData& value) override;
  Common::Error SetValue(const Common::RegValueData& value) override;
  Common::Error GetName(Common::String& name) override;

 private:
  std::shared_ptr<Node> NodePtr;
};

// The brand text of the module's bundle ("Brimtel" without a bundle).
Common::String BrandText();

// The standard tree with the four machine-wide leaves below `base`.
std::unique_ptr<StandardTreeNode> BuildStandardTree(const Common::String& base);

// The current user's registry folder: the account's home (or, without an account record,
// "HOME"), a slash, a dot and the brand; `base` when neither gives a home.
Common::String UserRegistryFolder(const Common::String& base);

// A registry instance over `tree` (taken over) with leaf paths resolved against `directory`
// (borrowed; a second object for it is kept), with the root of `root` opened into `key`.
// 0xBE0061 without a directory or for another root; `key` is then unchanged.
[[nodiscard]] Common::Error DoCreateRegistry(std::unique_ptr<Common::RegKey>& key, uintptr_t root, rio_dir* directory,
                                             std::unique_ptr<StandardTreeNode> tree);

// The standard tree below "/etc/Brimtel" with the current user's folder, over the file-system
// root.
[[nodiscard]] Common::Error CreateRegistry(std::unique_ptr<Common::RegKey>& key, uintptr_t root);

}  // namespace Registry
