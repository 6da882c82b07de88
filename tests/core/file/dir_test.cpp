// Defaults of the directory interfaces and the shared name blocks of identifiers.
#include "core/include/file/dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/support/allocation_counter.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::HasCode;

// A directory that implements only what the interfaces leave pure.
class BareDir : public rio_dir {
 public:
  // The null stubs only make the class concrete; the tests below exercise the inherited defaults,
  // which reach this class mainly through OpenDir by name.
  ri_file* OpenFile(const char16_t*, bool) override { return nullptr; }
  ri_file* OpenFile(iterator*, bool) override { return nullptr; }
  ri_file* OpenFile(const file_identifier*, bool) override { return nullptr; }
  // The one stub with behaviour. The caller owns the returned object; when fail_open is set, the
  // failure stays in error and last_name keeps its earlier value.
  rio_dir* OpenDir(const char16_t* name) override {
    ++opened;
    if (fail_open) {
      error = Common::Error(0x40007, COMMON_ERROR_LOCATION());
      return nullptr;
    }
    last_name = name;
    return new BareDir();
  }
  rio_dir* OpenDir(iterator*) override { return nullptr; }
  rio_dir* OpenDir(const file_identifier*) override { return nullptr; }
  rio_dir* OpenParentDir(const char16_t*&) override { return nullptr; }
  iterator* GetIterator() override { return nullptr; }
  iterator* GetIterator(const char16_t*) override { return nullptr; }
  iterator* GetIterator(const file_identifier*) override { return nullptr; }
  iterator* GetSelfIterator() override { return nullptr; }
  int GetRelation(const i_dir*) override { return 2; }
  int CompareIdentifiers(const file_identifier*, const file_identifier*) override { return 0; }
  ro_file* OpenFileForWriting(const char16_t*, bool) override { return nullptr; }
  ro_file* OpenFileForWriting(iterator*, bool) override { return nullptr; }
  ro_file* OpenFileForWriting(const file_identifier*, bool) override { return nullptr; }
  rio_file* OpenFileForUpdate(const char16_t*, bool) override { return nullptr; }
  rio_file* OpenFileForUpdate(iterator*, bool) override { return nullptr; }
  rio_file* OpenFileForUpdate(const file_identifier*, bool) override { return nullptr; }
  rio_file* Create(const char16_t*, bool, const access_rights*) override { return nullptr; }
  void Remove(const char16_t*) override {}
  void Rename(const char16_t*, const char16_t*) override {}
  void CreateDir(const char16_t*, const access_rights*) override {}
  void RemoveDir(const char16_t*) override {}

  int opened = 0;
  bool fail_open = false;
  // A copy of the characters, so it stays readable whatever happens to the caller's name.
  std::u16string last_name;
};

// Its code differs from the 0x4000e of unsupported operations, so a test can see whether the old
// failure was kept or replaced.
Common::Error Pending() { return Common::Error(0x40001, COMMON_ERROR_LOCATION()); }

TEST(DirectoryDefaults, UnsupportedOperationsReplaceAPendingFailure) {
  BareDir dir;
  // The first word carries the request tag, here one made up for the test.
  uint64_t request[2] = {MakeRequestTag("ABCD"), 0};
  struct Case {
    const char* function;
    std::function<void()> call;
  };
  // OpenSpecialDir and IOCTL appear twice, once called on the whole object and once through a base
  // reference, because both routes must give the same answer. GetVolumeLabel gets a null buffer of
  // size 0, which it must not write to.
  const Case cases[] = {
      {"OpenSpecialDir", [&] { EXPECT_EQ(static_cast<i_dir&>(dir).OpenSpecialDir(149), nullptr); }},
      {"OpenSpecialDir", [&] { EXPECT_EQ(dir.OpenSpecialDir(149), nullptr); }},
      {"IOCTL", [&] { dir.IOCTL(request); }},
      {"IOCTL", [&] { static_cast<o_dir&>(dir).IOCTL(request); }},
      {"EnableNotification", [&] { dir.EnableNotification(nullptr); }},
      {"GetVolumeLabel", [&] { dir.GetVolumeLabel(nullptr, 0); }},
      {"CreateHardLink", [&] { dir.CreateHardLink(u"a", u"b"); }},
      {"CreateSymLink", [&] { dir.CreateSymLink(u"a", u"b"); }},
      {"SetAccessRights", [&] { dir.SetAccessRights(u"a", nullptr); }},
      {"SetDOSAttributes", [&] { dir.SetDOSAttributes(u"a", 1); }},
      {"SetUnixPermissions", [&] { dir.SetUnixPermissions(u"a", 0644); }},
      {"SetUnixOwner", [&] { dir.SetUnixOwner(u"a", 1, 1); }},
      {"CreateDeviceNode", [&] { dir.CreateDeviceNode(u"a", 3, 0644, 0, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    // Set again before every call, since the call before it has already replaced the failure.
    dir.error = Pending();
    c.call();
    EXPECT_THAT(dir.error, HasCode(0x4000eu));
    // The location must name the operation itself, which shows that each default records its own
    // failure and does not pass through a shared helper's name.
    EXPECT_STREQ(dir.error.GetLocation().function, c.function);
  }
}

TEST(DirectoryDefaults, DriveSizeAndVolumeLabelClearTheirOutputs) {
  BareDir dir;
  // Nonzero start values, so that zeros afterwards can only come from the call.
  uint64_t total = 5, free = 6, available = 7;
  dir.error = Pending();
  dir.GetDriveSize(&total, &free, &available);
  EXPECT_EQ(total, 0u);
  EXPECT_EQ(free, 0u);
  EXPECT_EQ(available, 0u);
  EXPECT_THAT(dir.error, HasCode(0x4000eu));
  EXPECT_STREQ(dir.error.GetLocation().function, "GetDriveSize");

  // The failure of GetDriveSize is still pending here, so this also shows that the label is
  // cleared despite an earlier failure. Only the first character is checked: a zero there makes
  // the label an empty string.
  char16_t label[4] = {u'x', u'y', 0, 0};
  dir.GetVolumeLabel(label, 4);
  EXPECT_EQ(label[0], 0);
}

TEST(DirectoryDefaults, Answers) {
  BareDir dir;
  i_dir& reading = dir;
  // 0x89 is 1 + 8 + 128, so bits 0, 3 and 7 are set.
  EXPECT_EQ(reading.GetFeatureFlags(), 0x89u);
  EXPECT_FALSE(reading.IsCaseSensitive());
  // Both slashes are accepted when a path is read, but only the backslash is handed out by
  // GetPathSeparator.
  EXPECT_TRUE(reading.IsPathSeparator(u'/'));
  EXPECT_TRUE(reading.IsPathSeparator(u'\\'));
  EXPECT_FALSE(reading.IsPathSeparator(u':'));
  EXPECT_EQ(reading.GetPathSeparator(), u'\\');
  EXPECT_EQ(reading.GetFullPath(), nullptr);
  EXPECT_EQ(reading.GetReserved1(), 0u);
  // The outer parentheses are needed: without them the preprocessor would split the macro argument
  // at the comma between the template arguments.
  EXPECT_EQ(reading.GetReserved2(), (std::array<uint8_t, 16>{}));
  EXPECT_EQ(reading.GetReserved3(), 0u);
  // Unlike EnableNotification, this default is silent and records no failure.
  dir.RearmNotification();
  EXPECT_TRUE(dir.error.IsSuccess());
}

TEST(DirectoryDefaults, DuplicateOfARioDirOpensDot) {
  BareDir dir;
  // Duplicate goes through the virtual OpenDir with ".", so a derived class gets a copy of its own
  // kind without overriding Duplicate.
  std::unique_ptr<rio_dir> copy(dir.Duplicate());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(dir.last_name, u".");
}

TEST(DirectoryDefaults, WriteViewsAreTheODirSubObject) {
  BareDir dir;
  std::unique_ptr<o_dir> view(dir.OpenDirForWriting(u"sub"));
  ASSERT_NE(view, nullptr);
  // The o_dir base does not lie at the start of a rio_dir, so the pointer has to be converted and
  // not just reinterpreted. The cast back to rio_dir finds the whole object at a different
  // address.
  EXPECT_NE(static_cast<void*>(dynamic_cast<rio_dir*>(view.get())), static_cast<void*>(view.get()));
  dir.fail_open = true;
  // A null from OpenDir must stay null through that conversion and not become a small offset that
  // looks like an object.
  EXPECT_EQ(dir.OpenDirForWriting(u"sub"), nullptr);
}

TEST(DirectoryDefaults, ResolveSymLinksTakesTheEntryWhereItWasFound) {
  BareDir dir;
  // Without an entry the result is just the directory, opened anew, and a null identifier.
  auto [same, none] = dir.ResolveSymLinks(nullptr);
  // Both results are raw pointers that the caller owns; they are wrapped before the next ASSERT,
  // which could otherwise leave the test and leak them.
  std::unique_ptr<i_dir> same_owner(same);
  EXPECT_NE(same, nullptr);
  EXPECT_EQ(none, nullptr);

  // The length 5 counts the four letters and the closing zero.
  the_identifier entry(u"name", "name", 5);
  auto [again, clone] = dir.ResolveSymLinks(&entry);
  std::unique_ptr<i_dir> again_owner(again);
  std::unique_ptr<file_identifier> clone_owner(clone);
  ASSERT_NE(clone, nullptr);
  const auto* copy = dynamic_cast<const the_identifier*>(clone);
  ASSERT_NE(copy, nullptr);
  // Compares addresses, not text: a clone shares the characters and does not copy them.
  EXPECT_EQ(copy->GetName(), entry.GetName());  // one shared block
  EXPECT_EQ(copy->GetLocalName(), entry.GetLocalName());

  dir.fail_open = true;
  // If the directory cannot be opened, no identifier is returned either, so the caller has nothing
  // to free, and the failure from OpenDir stays in error.
  auto [failed, nothing] = dir.ResolveSymLinks(&entry);
  EXPECT_EQ(failed, nullptr);
  EXPECT_EQ(nothing, nullptr);
  EXPECT_THAT(dir.error, HasCode(0x40007u));
}

TEST(TheIdentifier, CopiesNameAndLocalBytes) {
  std::u16string name = u"Bericht";
  const char local[] = "Bericht";
  // sizeof counts the closing zero, so 8 bytes are passed for the seven letters.
  the_identifier id(name.c_str(), local, sizeof local);
  // "changed" is as long as "Bericht", so it fits the buffer the identifier was built from; an
  // identifier that kept the pointer would now show the new text.
  name.assign(u"changed");
  EXPECT_EQ(std::u16string(id.GetName()), u"Bericht");
  ASSERT_NE(id.GetLocalName(), local);
  EXPECT_STREQ(id.GetLocalName(), "Bericht");

  // A null local name stays null while a null UTF-16 name reads as empty, so only GetLocalName
  // needs a null check.
  the_identifier without_local(u"x", nullptr, 0);
  EXPECT_EQ(without_local.GetLocalName(), nullptr);
  the_identifier null_name(nullptr, "a", 2);
  EXPECT_EQ(std::u16string(null_name.GetName()), u"");
  EXPECT_STREQ(null_name.GetLocalName(), "a");
}

TEST(TheIdentifier, EmptyIdentifiersShareOneBlockThatIsNeverFreed) {
  std::unique_ptr<the_identifier> first;
  {
    // Counts within this block only, before the assertions below can allocate anything.
    TestSupport::AllocationCounter counter;
    first = std::make_unique<the_identifier>(nullptr, nullptr, 0);
    EXPECT_EQ(counter.Count(), 1u);  // the object only, no block
  }
  const char16_t* shared_name = first->GetName();
  // Each round takes and drops two more holders. If the shared block were counted down without a
  // matching count up, it would soon be freed under first.
  for (int round = 0; round < 1000; ++round) {
    std::unique_ptr<file_identifier> clone(first->Clone());
    // An empty name must lead to the same block as a null one.
    the_identifier another(u"", nullptr, 0);
    ASSERT_EQ(another.GetName(), shared_name);
  }
  first.reset();  // every holder gone: the block lives on
  the_identifier later(u"", nullptr, 0);
  EXPECT_EQ(later.GetName(), shared_name);
  EXPECT_EQ(std::u16string(later.GetName()), u"");
}

TEST(IteratorDefaults, AnswerWithoutAnEntry) {
  class BareIterator : public i_dir::iterator {
   public:
    // Only the pure methods are implemented, so every answer checked below comes from the
    // interface's defaults.
    void Next() override {}
    file_identifier* GetIdentifier() override { return nullptr; }
    const char16_t* GetName() override { return u"n"; }
    uint64_t GetSize() override { return 42; }
    uint32_t GetType() override { return 0; }
  } it;
  // All bits set means "not known". Zero could not, since it is a valid value: owner 0, for
  // example, is root.
  EXPECT_EQ(it.GetDOSAttributes(), 0xFFFFFFFFu);
  EXPECT_EQ(it.GetUnixMode(), 0xFFFFFFFFu);
  EXPECT_EQ(it.GetUnixOwner(), 0xFFFFFFFFu);
  EXPECT_EQ(it.GetUnixGroup(), 0xFFFFFFFFu);
  EXPECT_EQ(it.GetLinkCount(), 1u);
  EXPECT_EQ(it.GetReservedCount(), 1u);
  // The allocated size falls back to GetSize and the display name to GetName, so a derived
  // iterator that has nothing better need not override them.
  EXPECT_EQ(it.GetAllocatedSize(), 42u);
  EXPECT_EQ(std::u16string(it.GetDisplayName()), u"n");
  EXPECT_EQ(it.GetExtraName(), nullptr);
  EXPECT_EQ(it.GetSymLinkTarget(), nullptr);
  EXPECT_FALSE(it.IsHidden());
  // Zero defaults are checked as one sum; when it fails, look at the getters one by one.
  EXPECT_EQ(it.GetModificationTime() + it.GetChangeTime() + it.GetCreationTime() + it.GetAccessTime(), 0u);
  EXPECT_EQ(it.GetExtraInfo() + it.GetAccessRights() + it.GetDeviceMajor() + it.GetDeviceMinor() + it.GetFileIndex(),
            0u);
}

}  // namespace
