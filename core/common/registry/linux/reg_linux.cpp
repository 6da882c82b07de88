// Key and value handles, the standard tree and registry instances.
#include "core/common/registry/linux/reg_linux.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/common/account_cache.h"
#include "core/common/file_object.h"
#include "core/common/localized_text.h"
#include "core/common/registry/linux/reg_errors.h"
#include "core/common/registry/linux/reg_value_text.h"
#include "core/common/safe_assert.h"
#include "core/file/name_encoding.h"
#include "core/file/unix/posix_dir.h"

namespace Registry {
namespace {

using Common::RegistryError::kCannotCreateHere;
using Common::RegistryError::kKeyNotFound;
using Common::RegistryError::kUnknownRoot;
using Common::RegistryError::kValueNotFound;
using Common::RegistryError::kValueUnreadable;

constexpr char16_t kTypeProperty[] = u"type";
constexpr char16_t kNewValueType[] = u"TString";

// A missing name is a caller error: reported, then refused with an exception.
void RequireName(const char16_t* name) {
  if (name != nullptr) return;
  Common::SafeAssert("name", __FILE__, __LINE__);
  throw std::logic_error("registry name missing");
}

template <typename Base>
class IteratorImpl : public Base {
 public:
  IteratorImpl(std::unique_ptr<IteratorHolder> holder, Sort wanted) : holder_(std::move(holder)), wanted_(wanted) {
    SkipOthers();
  }
  void Next() override {
    Registry::Next(*holder_);
    SkipOthers();
  }
  bool IsValid() override { return Registry::IsValid(*holder_); }

 protected:
  std::shared_ptr<Node> OpenNode() {
    if (!IsValid()) return nullptr;
    std::shared_ptr<Node> node;
    if (GetNode(*holder_, node).IsFailure()) return nullptr;
    return node;
  }

 private:
  void SkipOthers() {
    while (Registry::IsValid(*holder_) && Registry::GetSort(*holder_) != wanted_) Registry::Next(*holder_);
  }

  std::unique_ptr<IteratorHolder> holder_;
  Sort wanted_;
};

class KeyIteratorImpl : public IteratorImpl<Common::RegKey::KeyIterator> {
 public:
  explicit KeyIteratorImpl(std::unique_ptr<IteratorHolder> holder) : IteratorImpl(std::move(holder), Sort::KEY) {}
  std::unique_ptr<Common::RegKey> Open() override {
    std::shared_ptr<Node> node = OpenNode();
    return node ? std::make_unique<RegKeyImpl>(std::move(node)) : nullptr;
  }
};

class ValueIteratorImpl : public IteratorImpl<Common::RegKey::ValueIterator> {
 public:
  explicit ValueIteratorImpl(std::unique_ptr<IteratorHolder> holder) : IteratorImpl(std::move(holder), Sort::VALUE) {}
  std::unique_ptr<Common::RegValue> Open() override {
    std::shared_ptr<Node> node = OpenNode();
    return node ? std::make_unique<RegValueImpl>(std::move(node)) : nullptr;
  }
};

}  // namespace

RegKeyImpl::RegKeyImpl(std::shared_ptr<Node> node) : NodePtr(std::move(node)) {
  if (!NodePtr) Common::SafeAssert("NodePtr", __FILE__, __LINE__);
}

Common::Error RegKeyImpl::GetName(Common::String& name) {
  name = NodePtr->name;
  return Common::Success;
}

std::unique_ptr<Common::RegKey::ValueIterator> RegKeyImpl::CreateValueIterator() {
  std::unique_ptr<IteratorHolder> holder = NodePtr->CreateIterator();
  if (!holder) return nullptr;
  return std::make_unique<ValueIteratorImpl>(std::move(holder));
}

std::unique_ptr<Common::RegKey::KeyIterator> RegKeyImpl::CreateKeyIterator() {
  std::unique_ptr<IteratorHolder> holder = NodePtr->CreateIterator();
  if (!holder) return nullptr;
  return std::make_unique<KeyIteratorImpl>(std::move(holder));
}

Common::Error RegKeyImpl::CreateValue(const char16_t* name, std::unique_ptr<Common::RegValue>& value) {
  RequireName(name);
  std::shared_ptr<Node> node;
  bool existed = false;
  Common::Error error = TryHoldChild(*NodePtr, Sort::VALUE, name, node, existed);
  if (error.IsFailure() || !node) return error;
  {
    std::unique_ptr<PropsHolder> props = node->GetProps();
    if (!props) return MakeError(kValueUnreadable, COMMON_ERROR_LOCATION());
    if (!existed) {
      props->Props().SetProp(kTypeProperty, kNewValueType);
      props->Props().SetText(Common::String());
    }
  }
  value = std::make_unique<RegValueImpl>(std::move(node));
  return Common::Success;
}

Common::Error RegKeyImpl::OpenValue(const char16_t* name, std::unique_ptr<Common::RegValue>& value) {
  RequireName(name);
  std::unique_ptr<IteratorHolder> at = FindItem(NodePtr, Sort::VALUE, name);
  if (!at) return MakeValueError(kValueNotFound, name, COMMON_ERROR_LOCATION());
  std::shared_ptr<Node> node;
  Common::Error error = GetNode(*at, node);
  if (error.IsFailure() || !node) return error;
  value = std::make_unique<RegValueImpl>(std::move(node));
  return Common::Success;
}

Common::Error RegKeyImpl::DeleteValue(const char16_t* name) {
  RequireName(name);
  std::unique_ptr<IteratorHolder> at = FindItem(NodePtr, Sort::VALUE, name);
  if (!at) return MakeValueError(kValueNotFound, name, COMMON_ERROR_LOCATION());
  std::shared_ptr<Node> node;
  Common::Error error = GetNode(*at, node);
  if (error.IsFailure() || !node) return error;
  // Only checked: the props (and the value's lock) end before the parent is locked.
  if (!node->GetProps()) return MakeValueError(kValueUnreadable, name, COMMON_ERROR_LOCATION());
  return DeleteAt(*at);
}

Common::Error RegKeyImpl::CreateSubkey(const char16_t* path, std::unique_ptr<Common::RegKey>& key) {
  RequireName(path);
  const std::vector<Common::String> components = SplitPathComponents(path, u'\\');
  std::shared_ptr<Node> current = NodePtr;
  for (size_t i = 0; i < components.size(); ++i) {
    // A path deeper than its store can keep is refused before any of it is made.
    if (!CanNest(*current, components.size() - i)) {
      return MakeError(kCannotCreateHere, REGISTRY_LOCATION("CreateSubkey"));
    }
    std::shared_ptr<Node> held;
    bool existed = false;
    Common::Error error = TryHoldChild(*current, Sort::KEY, components[i], held, existed);
    if (error.IsFailure() || !held) return error;
    current = std::move(held);
  }
  key = std::make_unique<RegKeyImpl>(std::move(current));
  return Common::Success;
}

Common::Error RegKeyImpl::OpenSubkey(const char16_t* path, std::unique_ptr<Common::RegKey>& key) {
  RequireName(path);
  std::unique_ptr<IteratorHolder> at = FindItem(NodePtr, Sort::KEY, path);
  if (!at) return MakeKeyNotFound(path, COMMON_ERROR_LOCATION());
  std::shared_ptr<Node> node;
  Common::Error error = GetNode(*at, node);
  if (error.IsFailure() || !node) return error;
  key = std::make_unique<RegKeyImpl>(std::move(node));
  return Common::Success;
}

Common::Error RegKeyImpl::DeleteSubkey(const char16_t* path) {
  RequireName(path);
  std::unique_ptr<IteratorHolder> at = FindItem(NodePtr, Sort::KEY, path);
  if (!at) return MakeKeyNotFound(path, COMMON_ERROR_LOCATION());
  return DeleteAt(*at);
}

Common::Error RegKeyImpl::DeleteSubkeyTree(const char16_t* path) {
  RequireName(path);
  std::unique_ptr<IteratorHolder> at = FindItem(NodePtr, Sort::KEY, path);
  if (!at) return MakeKeyNotFound(path, REGISTRY_LOCATION("DeleteSubkey"));
  return DeleteAt(*at);
}

RegValueImpl::RegValueImpl(std::shared_ptr<Node> node) : NodePtr(std::move(node)) {
  if (!NodePtr) Common::SafeAssert("NodePtr", __FILE__, __LINE__);
}

Common::Error RegValueImpl::GetValue(Common::RegValueData& value) {
  std::unique_ptr<PropsHolder> holder = NodePtr->GetProps();
  if (!holder) return MakeError(kValueUnreadable, COMMON_ERROR_LOCATION());
  const Common::String text = StripQuotes(holder->Props().GetText());
  return DeserializeValue(holder->Props().GetProp(kTypeProperty), text, value);
}

Common::Error RegValueImpl::SetValue(const Common::RegValueData& value) {
  std::unique_ptr<PropsHolder> holder = NodePtr->GetProps();
  if (!holder) return MakeError(kValueUnreadable, COMMON_ERROR_LOCATION());
  Common::String type, text;
  SerializeValue(value, type, text);
  holder->Props().SetProp(kTypeProperty, type);
  holder->Props().SetText(u"\"" + text + u"\"");
  return Common::Success;
}

Common::Error RegValueImpl::GetName(Common::String& name) {
  name = NodePtr->name;
  return Common::Success;
}

Common::String BrandText() {
  const char16_t* brand = Common::LookupLocalizedText(Common::Texts::kRegistryBrand);
  return brand != nullptr && *brand != 0 ? Common::String(brand) : Common::String(u"Brimtel");
}

std::unique_ptr<StandardTreeNode> BuildStandardTree(const Common::String& base) {
  auto root = std::make_unique<StandardTreeNode>(u"root");
  root->Add(u"HKEY_LOCAL_MACHINE\\Software\\" + BrandText(), {base, u"", u".config"});
  root->Add(u"HKEY_LOCAL_MACHINE\\Software\\Policies\\" + BrandText(), {base + u"/Policies", u"", u".config"});
  root->Add(u"HKEY_CLASSES_ROOT", {base + u"/ClassesRoot", u"", u".config"});
  root->Add(u"HKEY_USERS", {base + u"/Users", u"", u".config"});
  return root;
}

Common::String UserRegistryFolder(const Common::String& base) {
  Common::PasswdEntry account;
  std::string home;
  if (Common::GetPasswdEntry(getuid(), account, false)) {
    home = account.home;
  } else if (const char* variable = std::getenv("HOME")) {
    home = variable;
  }
  const Common::String converted = home.empty() ? Common::String() : ConvertLocalToUnicode(home.c_str());
  if (converted.empty()) return base;
  return converted + u"/." + BrandText();
}

Common::Error DoCreateRegistry(std::unique_ptr<Common::RegKey>& key, uintptr_t root, rio_dir* directory,
                               std::unique_ptr<StandardTreeNode> tree) {
  if (directory == nullptr) return MakeError(kUnknownRoot, COMMON_ERROR_LOCATION());
  std::unique_ptr<rio_dir> base(directory->OpenDir(u"."));
  Common::Error error = TakeFileObjectError(*directory);
  if (!base) return error.IsFailure() ? error : MakeError(kUnknownRoot, COMMON_ERROR_LOCATION());
  if (!tree) {
    Common::SafeAssert("StandardTreeHolder.get() && Fab.get()", __FILE__, __LINE__);
    return MakeError(kUnknownRoot, COMMON_ERROR_LOCATION());
  }
  auto item = std::make_unique<RootItem>(std::move(tree), std::make_unique<CommonDirItemFab>(std::move(base)));
  auto node = std::make_shared<Node>(u"root", nullptr, std::move(item));
  RegKeyImpl instance(std::move(node));
  const char16_t* name = nullptr;
  switch (root) {
    case Common::kHkeyClassesRoot: name = u"HKEY_CLASSES_ROOT"; break;
    case Common::kHkeyCurrentUser: name = u"HKEY_CURRENT_USER"; break;
    case Common::kHkeyLocalMachine: name = u"HKEY_LOCAL_MACHINE"; break;
    case Common::kHkeyUsers: name = u"HKEY_USERS"; break;
    default: return MakeError(kUnknownRoot, COMMON_ERROR_LOCATION());
  }
  return instance.OpenSubkey(name, key);
}

Common::Error CreateRegistry(std::unique_ptr<Common::RegKey>& key, uintptr_t root) {
  std::unique_ptr<StandardTreeNode> tree = BuildStandardTree(kRegistryBase);
  tree->Add(u"HKEY_CURRENT_USER", {UserRegistryFolder(kRegistryBase), u".hkcu_", u".config"});
  std::unique_ptr<posix_dir> cwd(OpenCurrentDirectory());
  if (!cwd) return FileError::Make(FileError::kOutOfMemory, COMMON_ERROR_LOCATION());
  std::unique_ptr<rio_dir> root_dir(cwd->OpenDir(u"/"));
  Common::Error error = TakeFileObjectError(*cwd);
  if (error.IsFailure()) return error;
  if (!root_dir) return FileError::Make(FileError::kOpenFailed, COMMON_ERROR_LOCATION());
  return DoCreateRegistry(key, root, root_dir.get(), std::move(tree));
}

}  // namespace Registry

namespace Common {

Error OpenRegistryKey(uintptr_t root, const char16_t* path, std::unique_ptr<RegKey>& key) {
  std::unique_ptr<RegKey> root_key;
  Error error = Registry::CreateRegistry(root_key, root);
  if (error.IsFailure()) return error;
  return root_key->OpenSubkey(path, key);
}

Error ReadValue(RegKey& key, const char16_t* name, RegValueData& value) {
  std::unique_ptr<RegValue> handle;
  Error error = key.OpenValue(name, handle);
  if (error.IsFailure()) return error;
  return handle->GetValue(value);
}

Error ReadRegistryValue(uintptr_t root, const char16_t* path, const char16_t* name, RegValueData& value,
                        uint8_t /*option*/) {
  std::unique_ptr<RegKey> key;
  Error error = OpenRegistryKey(root, path, key);
  if (error.IsFailure()) return error;
  return ReadValue(*key, name, value);
}

}  // namespace Common
