// Registry keys, values and the standard tree on real files below a scratch base.
#include "core/common/registry/linux/reg_linux.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/common/account_cache.h"
#include "tests/core/common/registry/linux/registry_fixture.h"

namespace RegistryTests {
namespace {

using Common::RegistryError::kCannotCreateHere;
using Common::RegistryError::kItemDeleted;
using Common::RegistryError::kKeyNotFound;
using Common::RegistryError::kUnknownRoot;
using Common::RegistryError::kValueNotFound;
using Common::RegistryError::kValueUnreadable;
using TestSupport::HasCode;
using TestSupport::IsSuccess;

std::vector<Common::String> KeyNames(Common::RegKey& key) {
  std::vector<Common::String> names;
  std::unique_ptr<Common::RegKey::KeyIterator> it = key.CreateKeyIterator();
  for (; it && it->IsValid(); it->Next()) {
    std::unique_ptr<Common::RegKey> sub = it->Open();
    Common::String name;
    if (sub && sub->GetName(name).IsSuccess()) names.push_back(name);
  }
  return names;
}

std::vector<Common::String> ValueNames(Common::RegKey& key) {
  std::vector<Common::String> names;
  std::unique_ptr<Common::RegKey::ValueIterator> it = key.CreateValueIterator();
  for (; it && it->IsValid(); it->Next()) {
    std::unique_ptr<Common::RegValue> value = it->Open();
    Common::String name;
    if (value && value->GetName(name).IsSuccess()) names.push_back(name);
  }
  return names;
}

using RegistryKeys = RegistryTest;

TEST_F(RegistryKeys, StandardTreeListsItsFixedKeysAndRefusesChanges) {
  std::unique_ptr<Common::RegKey> machine = Open();
  ASSERT_TRUE(machine);
  Common::String name;
  ASSERT_THAT(machine->GetName(name), IsSuccess());
  EXPECT_EQ(name, u"HKEY_LOCAL_MACHINE");
  EXPECT_EQ(KeyNames(*machine), std::vector<Common::String>{u"Software"});
  std::unique_ptr<Common::RegKey> software;
  ASSERT_THAT(machine->OpenSubkey(u"software", software), IsSuccess());
  EXPECT_EQ(KeyNames(*software), (std::vector<Common::String>{u"Brimtel", u"Policies"}));
  std::unique_ptr<Common::RegKey> made;
  std::unique_ptr<Common::RegValue> value;
  EXPECT_THAT(machine->CreateSubkey(u"Other", made), HasCode(kCannotCreateHere));
  EXPECT_THAT(software->CreateValue(u"v", value), HasCode(kCannotCreateHere));
  EXPECT_THAT(machine->DeleteSubkey(u"Software"), HasCode(kCannotCreateHere));
  EXPECT_EQ(KeyNames(*software).size(), 2u);  // the refused deletion released nothing
  std::unique_ptr<Common::RegKey> brand;
  ASSERT_THAT(software->OpenSubkey(u"BRIMTEL", brand), IsSuccess());
  EXPECT_THAT(brand->CreateValue(u"v", value), HasCode(kCannotCreateHere));  // a directory holds keys only
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(value, nullptr);
}

TEST_F(RegistryKeys, LeavesOfOtherRootsAreDirectoriesMadeAtOpening) {
  struct stat info {};
  ASSERT_NE(stat((base_ + "/Users").c_str(), &info), 0);
  std::unique_ptr<Common::RegKey> users = Open(Common::kHkeyUsers);
  ASSERT_TRUE(users);
  EXPECT_EQ(stat((base_ + "/Users").c_str(), &info), 0);
  std::unique_ptr<Common::RegKey> user = Open(Common::kHkeyCurrentUser);
  ASSERT_TRUE(user);
  EXPECT_EQ(stat((base_ + "/home").c_str(), &info), 0);
  std::unique_ptr<Common::RegKey> jobs;
  ASSERT_THAT(user->CreateSubkey(u"Jobs", jobs), IsSuccess());
  std::unique_ptr<Common::RegValue> value;
  ASSERT_THAT(jobs->CreateValue(u"x", value), IsSuccess());
  value.reset();
  jobs.reset();
  user.reset();
  EXPECT_EQ(stat((base_ + "/home/.hkcu_Jobs.config").c_str(), &info), 0);
}

TEST_F(RegistryKeys, RootHandlesOtherThanTheFourFail) {
  const uintptr_t roots[] = {0, 0x7FFFFFFF, 0x80000004, static_cast<uintptr_t>(0xFFFFFFFF80000002ull)};
  for (uintptr_t root : roots) {
    SCOPED_TRACE(root);
    auto tree = Registry::BuildStandardTree(Base());
    posix_dir file_system_root("/");
    std::unique_ptr<Common::RegKey> key;
    EXPECT_THAT(Registry::DoCreateRegistry(key, root, &file_system_root, std::move(tree)), HasCode(kUnknownRoot));
    EXPECT_EQ(key, nullptr);
    EXPECT_THAT(Registry::CreateRegistry(key, root), HasCode(kUnknownRoot));
  }
  std::unique_ptr<Common::RegKey> key;
  EXPECT_THAT(Registry::DoCreateRegistry(key, Common::kHkeyUsers, nullptr, Registry::BuildStandardTree(Base())),
              HasCode(kUnknownRoot));
}

TEST_F(RegistryKeys, PathsMatchWithoutCaseAndKeepTheStoredSpelling) {
  std::unique_ptr<Common::RegKey> brand = OpenBrand();
  std::unique_ptr<Common::RegKey> made;
  ASSERT_THAT(brand->CreateSubkey(u"Jobs\\Limits\\Daily", made), IsSuccess());
  std::unique_ptr<Common::RegKey> found;
  ASSERT_THAT(brand->OpenSubkey(u"JOBS\\limits\\dAILY", found), IsSuccess());
  Common::String name;
  ASSERT_THAT(found->GetName(name), IsSuccess());
  EXPECT_EQ(name, u"Daily");
  std::unique_ptr<Common::RegValue> value;
  ASSERT_THAT(made->CreateValue(u"Count", value), IsSuccess());
  ASSERT_THAT(value->SetValue(uint32_t{3}), IsSuccess());
  // Both handles share one node: the change is seen at once.
  Common::RegValueData read;
  ASSERT_THAT(Common::ReadValue(*found, u"count", read), IsSuccess());
  EXPECT_TRUE(read == Common::RegValueData(uint32_t{3}));
  // A created path that exists is opened.
  std::unique_ptr<Common::RegKey> again;
  ASSERT_THAT(brand->CreateSubkey(u"jobs\\LIMITS", again), IsSuccess());
  ASSERT_THAT(again->GetName(name), IsSuccess());
  EXPECT_EQ(name, u"Limits");
}

TEST_F(RegistryKeys, ValuesAreNamedBySingleComponents) {
  std::unique_ptr<Common::RegKey> brand = OpenBrand();
  std::unique_ptr<Common::RegKey> jobs;
  ASSERT_THAT(brand->CreateSubkey(u"Jobs", jobs), IsSuccess());
  std::unique_ptr<Common::RegValue> value;
  ASSERT_THAT(jobs->CreateValue(u"a\\b", value), IsSuccess());
  Common::RegValueData read = uint32_t{1};
  ASSERT_THAT(value->GetValue(read), IsSuccess());
  EXPECT_TRUE(read == Common::RegValueData(Common::String()));  // a new value is an empty string
  std::unique_ptr<Common::RegValue> opened;
  Common::Error missing = jobs->OpenValue(u"a\\b", opened);
  EXPECT_THAT(missing, HasCode(kValueNotFound));
  EXPECT_EQ(Common::String(missing.GetWideParameter("Value")), u"a\\b");
  EXPECT_THAT(brand->OpenValue(u"Jobs\\a\\b", opened), HasCode(kValueNotFound));
  // A key and a value of one name are distinct.
  std::unique_ptr<Common::RegKey> key_x;
  std::unique_ptr<Common::RegValue> value_x;
  ASSERT_THAT(jobs->CreateSubkey(u"x", key_x), IsSuccess());
  ASSERT_THAT(jobs->CreateValue(u"x", value_x), IsSuccess());
  ASSERT_THAT(value_x->SetValue(uint64_t{9}), IsSuccess());
  EXPECT_EQ(KeyNames(*jobs), std::vector<Common::String>{u"x"});
  EXPECT_EQ(ValueNames(*jobs), (std::vector<Common::String>{u"a\\b", u"x"}));
  // CreateValue of an existing value changes nothing.
  std::unique_ptr<Common::RegValue> same;
  ASSERT_THAT(jobs->CreateValue(u"X", same), IsSuccess());
  ASSERT_THAT(same->GetValue(read), IsSuccess());
  EXPECT_TRUE(read == Common::RegValueData(uint64_t{9}));
}

TEST_F(RegistryKeys, GetValueTakesTheStoredType) {
  std::unique_ptr<Common::RegKey> brand = OpenBrand();
  std::unique_ptr<Common::RegKey> jobs;
  ASSERT_THAT(brand->CreateSubkey(u"Jobs", jobs), IsSuccess());
  std::unique_ptr<Common::RegValue> value;
  ASSERT_THAT(jobs->CreateValue(u"v", value), IsSuccess());
  const Common::RegValueData values[] = {
      Common::String(u"x"), std::vector<Common::String>{u"a", u"b"}, uint32_t{5}, uint64_t{1} << 40,
      std::vector<uint8_t>{0, 255}, Common::TypedBinary{2, {7}}, Common::String(u"\"quoted\"")};
  for (const Common::RegValueData& data : values) {
    SCOPED_TRACE(data.which());
    ASSERT_THAT(value->SetValue(data), IsSuccess());
    Common::RegValueData read = uint32_t{77};
    ASSERT_THAT(value->GetValue(read), IsSuccess());
    EXPECT_TRUE(read == data);
  }
}

TEST_F(RegistryKeys, DeletedKeysFailAndCanBeMadeAgain) {
  std::unique_ptr<Common::RegKey> brand = OpenBrand();
  std::unique_ptr<Common::RegKey> jobs, limits;
  ASSERT_THAT(brand->CreateSubkey(u"Jobs", jobs), IsSuccess());
  ASSERT_THAT(jobs->CreateSubkey(u"Limits", limits), IsSuccess());
  std::unique_ptr<Common::RegValue> value;
  ASSERT_THAT(limits->CreateValue(u"v", value), IsSuccess());
  ASSERT_THAT(jobs->DeleteSubkey(u"limits"), IsSuccess());
  Common::Error again = jobs->DeleteSubkey(u"limits");
  EXPECT_THAT(again, HasCode(kKeyNotFound));
  EXPECT_EQ(Common::String(again.GetWideParameter("Key")), u"limits");
  // The old handles stay deleted.
  EXPECT_EQ(limits->CreateKeyIterator(), nullptr);
  std::unique_ptr<Common::RegKey> below;
  EXPECT_THAT(limits->CreateSubkey(u"x", below), HasCode(kItemDeleted));
  Common::RegValueData read;
  EXPECT_THAT(value->GetValue(read), HasCode(kValueUnreadable));
  EXPECT_THAT(value->SetValue(uint32_t{1}), HasCode(kValueUnreadable));
  // A new key of the same name is reachable; the old handle keeps failing.
  std::unique_ptr<Common::RegKey> fresh, found;
  ASSERT_THAT(jobs->CreateSubkey(u"Limits", fresh), IsSuccess());
  ASSERT_THAT(jobs->OpenSubkey(u"Limits", found), IsSuccess());
  EXPECT_THAT(limits->CreateSubkey(u"x", below), HasCode(kItemDeleted));
  // Values delete alike.
  std::unique_ptr<Common::RegValue> other;
  ASSERT_THAT(jobs->CreateValue(u"w", other), IsSuccess());
  EXPECT_THAT(jobs->DeleteValue(u"W"), IsSuccess());
  EXPECT_THAT(jobs->DeleteValue(u"w"), HasCode(kValueNotFound));
  EXPECT_THAT(other->GetValue(read), HasCode(kValueUnreadable));
}

TEST_F(RegistryKeys, EmptyPathFindsNothing) {
  std::unique_ptr<Common::RegKey> brand = OpenBrand();
  std::unique_ptr<Common::RegKey> key;
  EXPECT_THAT(brand->OpenSubkey(u"", key), HasCode(kKeyNotFound));
  std::unique_ptr<Common::RegValue> value;
  EXPECT_THAT(brand->OpenValue(u"x", value), HasCode(kValueNotFound));
  std::unique_ptr<Common::RegKey> jobs;
  ASSERT_THAT(brand->CreateSubkey(u"Jobs", jobs), IsSuccess());
  std::unique_ptr<Common::RegKey::ValueIterator> values = jobs->CreateValueIterator();
  ASSERT_TRUE(values);
  EXPECT_FALSE(values->IsValid());
  EXPECT_EQ(values->Open(), nullptr);
}

TEST_F(RegistryKeys, IteratorSurvivesChangesToTheList) {
  std::unique_ptr<Common::RegKey> brand = OpenBrand();
  std::unique_ptr<Common::RegKey> jobs;
  ASSERT_THAT(brand->CreateSubkey(u"Jobs", jobs), IsSuccess());
  for (const char16_t* name : {u"a", u"b", u"c", u"d"}) {
    std::unique_ptr<Common::RegValue> value;
    ASSERT_THAT(jobs->CreateValue(name, value), IsSuccess());
  }
  std::unique_ptr<Common::RegKey::ValueIterator> it = jobs->CreateValueIterator();
  ASSERT_TRUE(it && it->IsValid());
  it->Next();  // on b
  ASSERT_THAT(jobs->DeleteValue(u"a"), IsSuccess());
  std::unique_ptr<Common::RegValue> at = it->Open();
  ASSERT_TRUE(at);
  Common::String name;
  ASSERT_THAT(at->GetName(name), IsSuccess());
  EXPECT_EQ(name, u"b");  // found again after it moved
  ASSERT_THAT(jobs->DeleteValue(u"b"), IsSuccess());
  ASSERT_THAT(jobs->DeleteValue(u"c"), IsSuccess());
  ASSERT_THAT(jobs->DeleteValue(u"d"), IsSuccess());
  EXPECT_FALSE(it->IsValid());
  it->Next();
  EXPECT_FALSE(it->IsValid());
}

TEST_F(RegistryKeys, ReadRegistryValueReportsMissingKeysAndValues) {
  Common::RegValueData read;
  // The real base is not touched: the key asked for lies below a root with no such path.
  Common::Error e = Common::ReadRegistryValue(Common::kHkeyLocalMachine, u"Nowhere\\Else", u"v", read);
  EXPECT_THAT(e, HasCode(kKeyNotFound));
  EXPECT_EQ(Common::String(e.GetWideParameter("Key")), u"Nowhere\\Else");
  SetInNewInstance(u"Jobs", u"Count", uint32_t{4});
  Common::Error error;
  EXPECT_TRUE(Get(u"Jobs", u"Count", &error) == Common::RegValueData(uint32_t{4}));
  EXPECT_THAT(error, IsSuccess());
  Get(u"Jobs", u"Missing", &error);
  EXPECT_THAT(error, HasCode(kValueNotFound));
}

// Account lookups of the account cache's hook.
const char* g_home = nullptr;
bool g_found = true;

int FakeLookup(uid_t uid, passwd* record, char* buffer, size_t size, passwd** result) {
  *result = nullptr;
  if (!g_found) return 0;
  const std::string name = "registry-test";
  if (name.size() + std::strlen(g_home) + 2 > size) return ERANGE;
  std::memset(record, 0, sizeof *record);
  std::strcpy(buffer, name.c_str());
  char* home = buffer + name.size() + 1;
  std::strcpy(home, g_home);
  record->pw_name = buffer;
  record->pw_dir = home;
  record->pw_uid = uid;
  *result = record;
  return 0;
}

class RegistryHome : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    const char* home = std::getenv("HOME");
    had_home_ = home != nullptr;
    if (had_home_) saved_home_ = home;
    previous_ = Common::Detail::SetPasswdLookup(&FakeLookup);
  }
  void TearDown() override {
    Common::Detail::SetPasswdLookup(previous_);
    Common::PasswdEntry entry;
    Common::GetPasswdEntry(getuid(), entry, true);
    if (had_home_) setenv("HOME", saved_home_.c_str(), 1);
    else unsetenv("HOME");
  }
  // Refreshes the cache through the hook, then asks for the user's folder.
  Common::String FolderWith(bool found, const char* account_home, const char* variable) {
    g_found = found;
    g_home = account_home;
    Common::PasswdEntry entry;
    Common::GetPasswdEntry(getuid(), entry, true);
    if (variable != nullptr) setenv("HOME", variable, 1);
    else unsetenv("HOME");
    return Registry::UserRegistryFolder(u"/base");
  }

  Common::Detail::PasswdLookup previous_ = nullptr;
  bool had_home_ = false;
  std::string saved_home_;
};

TEST_F(RegistryHome, AccountHomeWinsOverTheEnvironment) {
  struct Case {
    bool found;
    const char* account_home;
    const char* variable;
    const char16_t* folder;
  };
  const Case cases[] = {
      {true, "/home/ann", "/home/env", u"/home/ann/.Brimtel"},
      {true, "", "/home/env", u"/base"},
      {false, "", "/home/env", u"/home/env/.Brimtel"},
      {false, "", "", u"/base"},
      {false, "", nullptr, u"/base"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.folder));
    EXPECT_EQ(FolderWith(c.found, c.account_home, c.variable), c.folder);
  }
}

TEST_F(RegistryHome, CurrentUserFolderIsMadeWhenItsRootOpens) {
  const std::string home = base_ + "/ann";
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  FolderWith(true, home.c_str(), "/nowhere");
  std::unique_ptr<Common::RegKey> user;
  ASSERT_THAT(Registry::CreateRegistry(user, Common::kHkeyCurrentUser), IsSuccess());
  struct stat info {};
  EXPECT_EQ(stat((home + "/.Brimtel").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // The machine root opens without touching its base.
  std::unique_ptr<Common::RegKey> machine;
  ASSERT_THAT(Registry::CreateRegistry(machine, Common::kHkeyLocalMachine), IsSuccess());
  EXPECT_EQ(KeyNames(*machine), std::vector<Common::String>{u"Software"});
}

}  // namespace
}  // namespace RegistryTests
