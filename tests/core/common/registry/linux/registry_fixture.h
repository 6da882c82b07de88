// Registry instances over a scratch folder standing in for the registry base, for the
// registry tests.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/common/registry/linux/reg_linux.h"
#include "core/file/name_encoding.h"
#include "core/file/unix/posix_dir.h"
#include "tests/support/error_matchers.h"
#include "tests/support/scratch_dir.h"

namespace RegistryTests {

// The standard tree below a fresh scratch folder, the user's folder inside it.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = TestSupport::FreshScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_FALSE(base_.empty());
  }

  Common::String Base() const { return ConvertLocalToUnicode(base_.c_str()); }
  // The folder of the brand key's registry files.
  std::string MachineFolder() const { return base_; }
  std::string FileOf(const std::string& key) const { return base_ + "/" + key + ".config"; }

  // A new registry instance opened at `root`.
  std::unique_ptr<Common::RegKey> Open(uintptr_t root = Common::kHkeyLocalMachine) {
    auto tree = Registry::BuildStandardTree(Base());
    tree->Add(u"HKEY_CURRENT_USER", {Base() + u"/home", u".hkcu_", u".config"});
    posix_dir file_system_root("/");
    std::unique_ptr<Common::RegKey> key;
    Common::Error error = Registry::DoCreateRegistry(key, root, &file_system_root, std::move(tree));
    EXPECT_TRUE(error.IsSuccess()) << Common::Error::GetDescriptionUtf8(error);
    return key;
  }

  // The brand key of a new instance, below which keys are registry files in Base().
  std::unique_ptr<Common::RegKey> OpenBrand() {
    std::unique_ptr<Common::RegKey> machine = Open();
    std::unique_ptr<Common::RegKey> brand;
    if (!machine) return brand;
    Common::Error error = machine->OpenSubkey(u"Software\\Brimtel", brand);
    EXPECT_TRUE(error.IsSuccess()) << Common::Error::GetDescriptionUtf8(error);
    return brand;
  }

  // Sets `name` below the key at `path` of the brand key (created when missing) in a new
  // instance, and releases everything, which writes the file back.
  void SetInNewInstance(const char16_t* path, const char16_t* name, const Common::RegValueData& data) {
    std::unique_ptr<Common::RegKey> brand = OpenBrand();
    ASSERT_TRUE(brand);
    std::unique_ptr<Common::RegKey> key;
    ASSERT_TRUE(brand->CreateSubkey(path, key).IsSuccess());
    std::unique_ptr<Common::RegValue> value;
    ASSERT_TRUE(key->CreateValue(name, value).IsSuccess());
    ASSERT_TRUE(value->SetValue(data).IsSuccess());
  }

  // The value `name` below `path` of the brand key in a new instance; empty on failure.
  Common::RegValueData Get(const char16_t* path, const char16_t* name, Common::Error* error = nullptr) {
    std::unique_ptr<Common::RegKey> brand = OpenBrand();
    std::unique_ptr<Common::RegKey> key;
    Common::RegValueData data = Common::String(u"<none>");
    Common::Error e = brand->OpenSubkey(path, key);
    if (e.IsSuccess()) e = Common::ReadValue(*key, name, data);
    if (error != nullptr) *error = e;
    return data;
  }

  std::string base_;
};

inline Common::RegValueData Str(const char16_t* text) { return Common::String(text); }

}  // namespace RegistryTests
