// Iterators of the POSIX directory over real folders.
#include "core/file/unix/posix_dir_iterator.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "tests/support/error_matchers.h"
#include "tests/support/scratch_dir.h"

namespace {

using TestSupport::HasCode;

// Every test has its own scratch folder, so the entries an iterator meets are just those the test
// made.
class PosixDirIterator : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = TestSupport::FreshScratchFolder("iterator_" + name);
    ASSERT_FALSE(folder_.empty());
    dir_ = std::make_unique<posix_dir>(folder_);
  }
  std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }

  std::string folder_;
  std::unique_ptr<posix_dir> dir_;
};

// GetIterator already moves to the first entry, so an empty folder is at its end when the iterator
// comes back. The end is an error of the iterator, 0x40002, and not of the directory, whose own
// error stays at success.
TEST_F(PosixDirIterator, EmptyFolderEndsAtOnce) {
  std::unique_ptr<i_dir::iterator> it(dir_->GetIterator());
  ASSERT_NE(it, nullptr);
  EXPECT_TRUE(dir_->error.IsSuccess());
  EXPECT_THAT(it->error, HasCode(0x40002u));
  EXPECT_THAT(it->error.GetReason(), HasCode(0xFFF1u));
  EXPECT_EQ(it->error.GetReason().GetNumberParameter("code"), 0u);
  EXPECT_STREQ(it->error.GetLocation().function, "Next");
  EXPECT_STREQ(it->error.GetAsciiParameter("path"), (folder_ + "/").c_str());
  // Defaults once the iteration is over.
  EXPECT_EQ(it->GetIdentifier(), nullptr);
  EXPECT_EQ(it->GetSize(), 0u);
  EXPECT_EQ(it->GetType(), 0u);
  // All bits set marks an unknown mode, owner, group or attribute word, since 0 would be a valid
  // answer for the first three. The link count falls back to 1.
  EXPECT_EQ(it->GetUnixMode(), 0xFFFFFFFFu);
  EXPECT_EQ(it->GetUnixOwner(), 0xFFFFFFFFu);
  EXPECT_EQ(it->GetUnixGroup(), 0xFFFFFFFFu);
  EXPECT_EQ(it->GetDOSAttributes(), 0xFFFFFFFFu);
  EXPECT_EQ(it->GetLinkCount(), 1u);
  EXPECT_EQ(it->GetReservedCount(), 1u);
  EXPECT_EQ(it->GetModificationTime(), 0u);
  EXPECT_EQ(it->GetFileIndex(), 0u);
  EXPECT_EQ(it->GetSymLinkTarget(), nullptr);
  EXPECT_TRUE(it->IsHidden());
}

TEST_F(PosixDirIterator, ListsEveryEntryButDotAndDotDot) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(PathOf("plain"), "12345"));
  ASSERT_TRUE(TestSupport::WriteWholeFile(PathOf(".hidden"), ""));
  ASSERT_EQ(mkdir(PathOf("sub").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo(PathOf("pipe").c_str(), 0600), 0);
  ASSERT_EQ(symlink("missing-target", PathOf("dangling").c_str()), 0);

  struct Seen {
    uint32_t type;
    uint64_t size;
    bool hidden;
  };
  std::map<std::u16string, Seen> seen;
  std::unique_ptr<i_dir::iterator> it(dir_->GetIterator());
  ASSERT_NE(it, nullptr);
  // The iterator starts on an entry, so the check comes before the first Next. The end of the
  // listing counts as a pending failure and stops the loop. A map is used because the listing has
  // no fixed order.
  for (; !it->HasPendingFailure(); it->Next()) {
    seen[it->GetName()] = Seen{it->GetType(), it->GetSize(), it->IsHidden()};
  }
  EXPECT_THAT(it->error, HasCode(0x40002u));
  // The count is checked before the lookups, because operator[] would add a missing name with a
  // zeroed value.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[u"plain"].type, 0u);
  EXPECT_EQ(seen[u"plain"].size, 5u);
  EXPECT_FALSE(seen[u"plain"].hidden);
  EXPECT_TRUE(seen[u".hidden"].hidden);
  EXPECT_EQ(seen[u"sub"].type, 128u);
  EXPECT_EQ(seen[u"pipe"].type, 3u);
  EXPECT_EQ(seen[u"dangling"].type, 5u);
  EXPECT_EQ(seen[u"dangling"].size, 14u);  // the length of its target text
}

TEST_F(PosixDirIterator, AnswersFromLstat) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(PathOf("f"), std::string(5000, 'x')));
  ASSERT_EQ(chmod(PathOf("f").c_str(), 0640), 0);
  // Giving a file to another owner needs privilege on Linux, so this test has to run as root.
  ASSERT_EQ(chown(PathOf("f").c_str(), 321, 654), 0);
  struct stat status;
  ASSERT_EQ(lstat(PathOf("f").c_str(), &status), 0);
  std::unique_ptr<i_dir::iterator> it(dir_->GetIterator());
  ASSERT_NE(it, nullptr);
  // The answer is the whole st_mode: 0100000 for a regular file and the rights 0640.
  EXPECT_EQ(it->GetUnixMode(), 0100640u);
  EXPECT_EQ(it->GetUnixOwner(), 321u);
  EXPECT_EQ(it->GetUnixGroup(), 654u);
  EXPECT_EQ(it->GetLinkCount(), 1u);
  EXPECT_EQ(it->GetFileIndex(), status.st_ino);
  EXPECT_EQ(it->GetAllocatedSize(), static_cast<uint64_t>(status.st_blocks) * 512);
  // Times are in milliseconds: 5 s and 250000000 ns give 5250, and the rest of the nanoseconds is
  // cut off.
  EXPECT_EQ(it->GetModificationTime(), static_cast<uint64_t>(status.st_mtim.tv_sec) * 1000 +
                                           static_cast<uint64_t>(status.st_mtim.tv_nsec) / 1000000);
  std::unique_ptr<file_identifier> id(it->GetIdentifier());
  const auto* named = dynamic_cast<const the_identifier*>(id.get());
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(std::u16string(named->GetName()), u"f");
  EXPECT_STREQ(named->GetLocalName(), "f");
  EXPECT_TRUE(it->error.IsSuccess());
}

// The iterator holds only the name until a getter needs more, so the removal is noticed by
// GetSize. The error then stays: Next neither clears it nor moves on.
TEST_F(PosixDirIterator, AnEntryRemovedUnderTheIteratorStopsIt) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(PathOf("gone"), "x"));
  std::unique_ptr<i_dir::iterator> it(dir_->GetIterator());
  ASSERT_NE(it, nullptr);
  ASSERT_EQ(unlink(PathOf("gone").c_str()), 0);
  EXPECT_EQ(it->GetSize(), 0u);
  EXPECT_THAT(it->error, HasCode(0x40011u));
  EXPECT_STREQ(it->error.GetLocation().function, "DoStat");
  it->Next();
  EXPECT_THAT(it->error, HasCode(0x40011u));
}

TEST_F(PosixDirIterator, TypeAfterAFailedGetterIsTheDefault) {
  ASSERT_EQ(mkdir(PathOf("gone").c_str(), 0700), 0);
  std::unique_ptr<i_dir::iterator> it(dir_->GetIterator());
  ASSERT_NE(it, nullptr);
  // GetType is answered from the listing without a stat. That is why GetSize, asked after the
  // removal, is the first to look at the entry and fails.
  EXPECT_EQ(it->GetType(), 128u);
  ASSERT_EQ(rmdir(PathOf("gone").c_str()), 0);
  EXPECT_EQ(it->GetSize(), 0u);
  EXPECT_THAT(it->error, HasCode(0x40011u));
  // The listing still says "directory", but a pending failure gives the default.
  EXPECT_EQ(it->GetType(), 0u);
}

TEST_F(PosixDirIterator, DanglingLinkGivesItsTarget) {
  ASSERT_EQ(symlink("../nowhere", PathOf("link").c_str()), 0);
  std::unique_ptr<i_dir::iterator> it(dir_->GetIterator());
  ASSERT_NE(it, nullptr);
  EXPECT_EQ(it->GetType(), 5u);
  const char16_t* target = it->GetSymLinkTarget();
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(std::u16string(target), u"../nowhere");
  EXPECT_EQ(it->GetSize(), 10u);
}

// An iterator made for one name has its status from the start, so only the reading of the target
// fails here. The first call gives null, and later ones an empty string.
TEST_F(PosixDirIterator, UnreadableLinkGivesNullThenEmpty) {
  ASSERT_EQ(symlink("target", PathOf("link").c_str()), 0);
  std::unique_ptr<i_dir::iterator> it(dir_->GetIterator(u"link"));
  ASSERT_NE(it, nullptr);
  ASSERT_EQ(unlink(PathOf("link").c_str()), 0);  // examined already; reading now fails
  EXPECT_EQ(it->GetSymLinkTarget(), nullptr);
  const char16_t* again = it->GetSymLinkTarget();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(std::u16string(again), u"");
  // The type is still known, so the failed read left no pending failure. One would have turned the
  // answer into the default 0.
  EXPECT_EQ(it->GetType(), 5u);
}

TEST_F(PosixDirIterator, SelfIteratorsNameTheirLeaf) {
  posix_dir user(folder_);
  std::unique_ptr<i_dir::iterator> self(user.GetSelfIterator());
  ASSERT_NE(self, nullptr);
  // The name is the last part of the folder's path, here the scratch folder's own name. The root
  // has no such part and is called "/".
  EXPECT_EQ(std::u16string(self->GetName()), u"iterator_SelfIteratorsNameTheirLeaf");
  EXPECT_EQ(self->GetType(), 128u);
  // A self iterator stands for one entry and has no listing to go through. Next therefore fails
  // with 0x4000e and not with the 0x40002 of a finished listing.
  self->Next();
  EXPECT_THAT(self->error, HasCode(0x4000eu));

  posix_dir root("/");
  std::unique_ptr<i_dir::iterator> top(root.GetSelfIterator());
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(std::u16string(top->GetName()), u"/");

  ASSERT_TRUE(TestSupport::WriteWholeFile(PathOf("one"), "abc"));
  // The length counts the NUL: three letters and one make 4.
  the_identifier id(u"one", "one", 4);
  std::unique_ptr<i_dir::iterator> by_id(dir_->GetIterator(&id));
  ASSERT_NE(by_id, nullptr);
  EXPECT_EQ(by_id->GetSize(), 3u);

  // No iterator exists that could carry the error, so it is found on the directory.
  EXPECT_EQ(dir_->GetIterator(u"missing"), nullptr);
  EXPECT_THAT(dir_->error, HasCode(0x40011u));
  EXPECT_STREQ(dir_->error.GetAsciiParameter("path"), PathOf("missing").c_str());
  // The cast picks the overload for identifiers, as a bare nullptr would fit the one for names
  // just as well.
  EXPECT_EQ(dir_->GetIterator(static_cast<const file_identifier*>(nullptr)), nullptr);
  EXPECT_THAT(dir_->error, HasCode(0x40007u));
}

}  // namespace
