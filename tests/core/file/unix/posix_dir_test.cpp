// The POSIX directory object on real folders: entry paths, relations, opening and creating
// files under locks, links, device nodes, special directories and failures.
#include "core/file/unix/posix_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unicode/ucnv.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/file/name_encoding.h"
#include "core/file/unix/posix_file.h"
#include "platform/linux_file_control.h"
#include "tests/core/file/unix/child_process.h"
#include "tests/support/error_matchers.h"
#include "tests/support/scratch_dir.h"

namespace {

using FileTests::ChildProcess;
using TestSupport::HasCode;

// Gives each test a posix_dir on a folder named after the test. PathOf builds the path of an entry
// for the system calls that prepare and check the disk without help from the class under test.
class PosixDir : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = TestSupport::FreshScratchFolder("posix_dir_" + name);
    ASSERT_FALSE(folder_.empty());
    dir_ = std::make_unique<posix_dir>(folder_);
  }
  std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }

  std::string folder_;
  std::unique_ptr<posix_dir> dir_;
};

// The path is worked out from the text alone, so none of these folders has to exist. An absolute
// name replaces the directory. An empty directory, or a name that can't be converted such as the
// lone surrogate, gives an empty string.
TEST(PosixDirPaths, MakeEntryPath) {
  struct Case {
    const char* directory;
    const char16_t* name;
    const char* expected;
  };
  // From "/d", "a//./b" loses the empty part and the dot and gives "/d/a/b". At the root ".."
  // stays at the root. From "a/b", "../../../c" uses up both folders with the first two steps, so
  // the third has to stay and the result is "../c".
  const Case cases[] = {
      {"/home/user", u"/etc/x", "/etc/x"}, {"/", u"../a", "/a"},           {"/d", u"a//./b", "/d/a/b"},
      {"/d", u"..", "/"},                  {"/d/e", u"../f", "/d/f"},      {"/", u"x", "/x"},
      {"/d", u".", "/d"},                  {"/d/", u"x", "/d/x"},          {"rel", u"a", "rel/a"},
      {"a", u"b", "a/b"},                  {"", u"x", ""},                 {"/d", u"a\xD800", ""},
      // ".." of a relative directory stays relative, never the root
      {"rel", u"..", "."},                 {"rel", u"../x", "x"},          {"rel", u"../..", ".."},
      {"a/b", u"../../../c", "../c"},      {"../a", u"..", ".."},          {"../a", u"../..", "../.."},
      {".", u"..", ".."},                  {"./a", u"..", "."},            {"rel/", u"../x", "x"},
      {"..", u"x/../..", "../.."},         {"rel", u"/x/..", "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    posix_dir dir(c.directory);
    EXPECT_EQ(dir.MakeEntryPath(c.name), c.expected);
  }
}

// The answer is 0 for the same directory, 1 when the other lies inside this one, and 2 for the
// rest, null included. It isn't symmetric: "/a" to "/a/b" gives 1, the other way round 2.
TEST(PosixDirPaths, GetRelation) {
  struct Case {
    const char* mine;
    const char* other;
    int expected;
  };
  // "/ab" begins with the text "/a" but isn't inside it. The match has to end at a separator, and
  // a trailing one, as in "/a/", changes nothing.
  const Case cases[] = {{"/a", "/ab", 2}, {"/a", "/a/b", 1}, {"/a/", "/a/b", 1}, {"/a", "/a", 0},
                        {"/a/b", "/a", 2}, {"/", "/x", 1},    {"/a", "/b/a", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mine) + " " + c.other);
    posix_dir mine(c.mine), other(c.other);
    EXPECT_EQ(mine.GetRelation(&other), c.expected);
  }
  posix_dir a("/a");
  EXPECT_EQ(a.GetRelation(&a), 0);
  EXPECT_EQ(a.GetRelation(nullptr), 2);
}

// The path is passed by reference and moved on to its last part, so the caller can go on with the
// new directory and the rest. A path without a separator leaves it where it was and gives the same
// directory again.
TEST(PosixDirPaths, OpenParentDir) {
  struct Case {
    const char* directory;
    const char16_t* path;
    const char* opened;
    const char16_t* rest;
  };
  const Case cases[] = {{"/d", u"a/b/c", "/d/a/b", u"c"}, {"/d", u"/x", "/", u"x"}, {"/d", u"plain", "/d", u"plain"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opened);
    posix_dir dir(c.directory);
    const char16_t* path = c.path;
    std::unique_ptr<rio_dir> parent(dir.OpenParentDir(path));
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(static_cast<posix_dir*>(parent.get())->GetPath(), c.opened);
    EXPECT_EQ(std::u16string(path), c.rest);
  }
}

TEST(PosixDirPaths, GetFullPathAndAnswers) {
  posix_dir usr("/usr");
  // The full path ends with a separator, so a name can be appended directly. The root already has
  // one and gets no second.
  EXPECT_EQ(std::u16string(usr.GetFullPath()), u"/usr/");
  posix_dir root("/");
  EXPECT_EQ(std::u16string(root.GetFullPath()), u"/");
  EXPECT_EQ(usr.GetFeatureFlags(), 0x83u);
  EXPECT_TRUE(usr.IsCaseSensitive());
  EXPECT_TRUE(usr.IsPathSeparator(u'/'));
  EXPECT_FALSE(usr.IsPathSeparator(u'\\'));
  EXPECT_EQ(usr.GetPathSeparator(), u'/');
}

// Identifiers are ordered by their local names. One without a local name comes before those that
// have one and counts as equal to a null identifier.
TEST(PosixDirPaths, CompareIdentifiers) {
  posix_dir dir("/");
  the_identifier a(u"a", "a", 2), b(u"b", "b", 2), none(u"n", nullptr, 0);
  EXPECT_LT(dir.CompareIdentifiers(&a, &b), 0);
  EXPECT_GT(dir.CompareIdentifiers(&b, &a), 0);
  EXPECT_EQ(dir.CompareIdentifiers(&a, &a), 0);
  EXPECT_LT(dir.CompareIdentifiers(&none, &a), 0);
  EXPECT_EQ(dir.CompareIdentifiers(&none, nullptr), 0);
}

// Opening a folder only joins the path and doesn't ask the disk. The caller gets an object in any
// case and learns of the missing folder at the first use, on the error of the new object and not
// on that of its parent.
TEST_F(PosixDir, MissingSubdirectoryFailsAtItsFirstUse) {
  std::unique_ptr<rio_dir> missing(dir_->OpenDir(u"missing"));
  ASSERT_NE(missing, nullptr);
  EXPECT_TRUE(dir_->error.IsSuccess());
  EXPECT_EQ(missing->GetIterator(), nullptr);
  EXPECT_THAT(missing->error, HasCode(0x40011u));
  EXPECT_STREQ(missing->error.GetAsciiParameter("path"), PathOf("missing").c_str());
}

TEST_F(PosixDir, OpeningAMissingFileAndDeniedAccess) {
  EXPECT_EQ(dir_->OpenFile(u"nothing", true), nullptr);
  EXPECT_THAT(dir_->error, HasCode(0x40011u));
  EXPECT_STREQ(dir_->error.GetLocation().function, "Open");

  ASSERT_TRUE(TestSupport::WriteWholeFile(PathOf("f"), "x"));
  // Mode bits don't stop a privileged process, so the denial is injected. It hits one call: the
  // next open of the same file works and sets the error back to success.
  PlatformStandin::FailNextLinuxFileCall(EACCES);
  EXPECT_EQ(dir_->OpenFile(u"f", true), nullptr);
  EXPECT_THAT(dir_->error, HasCode(0x40014u));

  std::unique_ptr<ri_file> file(dir_->OpenFile(u"f", true));
  EXPECT_NE(file, nullptr);
  EXPECT_TRUE(dir_->error.IsSuccess());
}

// Giving up the user id can't be undone, so it happens in a child process. Exit codes 30 to 32
// tell the step that went wrong.
TEST_F(PosixDir, AccessDeniedForAnUnprivilegedUser) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(PathOf("secret"), "x"));
  ASSERT_EQ(chmod(PathOf("secret").c_str(), 0600), 0);
  const std::string folder = folder_;
  ChildProcess child([folder](int, int) {
    // The group has to go first. Once the user id is changed, the process no longer has the right
    // to change its group.
    if (setgid(65534) != 0 || setuid(65534) != 0) return 30;
    posix_dir dir(folder);
    if (dir.OpenFile(u"secret", true) != nullptr) return 31;
    return dir.error.GetCode() == 0x40014 ? 0 : 32;
  });
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.Wait(), 0);
}

TEST_F(PosixDir, CreateInAMissingFolderReportsNotFound) {
  EXPECT_EQ(dir_->Create(u"missing/f", true, nullptr), nullptr);
  EXPECT_THAT(dir_->error, HasCode(0x40011u));

  // A missing folder is reported directly, but an error such as EIO is wrapped: 0x4000a from
  // Create on the outside, the cause in its reason.
  PlatformStandin::FailNextLinuxFileCall(EIO);
  EXPECT_EQ(dir_->Create(u"f", true, nullptr), nullptr);
  EXPECT_THAT(dir_->error, HasCode(0x4000au));
  EXPECT_STREQ(dir_->error.GetLocation().function, "Create");
  EXPECT_THAT(dir_->error.GetReason(), HasCode(0x40007u));
}

TEST_F(PosixDir, CreateUsesTheRightsAndEmptiesAFile) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(PathOf("old"), "contents"));
  std::unique_ptr<rio_file> file(dir_->Create(u"old", false, nullptr));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(TestSupport::ReadWholeFile(PathOf("old")), "");

  const access_rights rights{0, 0600};
  // The mask is cleared so that it can't hide a mode that is too wide: with a mask of 077, a
  // request for 0666 would end up as 0600 as well. It belongs to the whole process, so it is put
  // back right after the call.
  const mode_t mask = umask(0);
  std::unique_ptr<rio_file> made(dir_->Create(u"new", true, &rights));
  umask(mask);
  ASSERT_NE(made, nullptr);
  struct stat status;
  ASSERT_EQ(stat(PathOf("new").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  // The descriptor has to close on exec, or a program started later would inherit the open file.
  const int flags = fcntl(static_cast<posix_file*>(made.get())->GetDescriptor(), F_GETFD);
  EXPECT_TRUE(flags & FD_CLOEXEC);
}

// The target keeps its content, so the link is refused before anything behind it is emptied.
TEST_F(PosixDir, CreateRefusesALinkAtTheName) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(PathOf("target"), "keep"));
  ASSERT_EQ(symlink(PathOf("target").c_str(), PathOf("link").c_str()), 0);
  EXPECT_EQ(dir_->Create(u"link", true, nullptr), nullptr);
  EXPECT_THAT(dir_->error, HasCode(0x4000au));
  EXPECT_EQ(TestSupport::ReadWholeFile(PathOf("target")), "keep");
}

// An entry a listing found and that became a link or a FIFO since: the open by the entry
// refuses the link and does not wait for a writer of the FIFO.
TEST_F(PosixDir, OpeningAListedEntryFollowsNoLinkAndWaitsForNoFifo) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(PathOf("outside"), "outside"));
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a link");
    ASSERT_TRUE(TestSupport::WriteWholeFile(PathOf("entry"), "seen"));
    // The iterator examines the entry while it is still a plain file, so what it knows is out of
    // date once the name is used again below.
    std::unique_ptr<i_dir::iterator> entry(dir_->GetIterator(u"entry"));
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(unlink(PathOf("entry").c_str()), 0);
    ASSERT_EQ(fifo ? mkfifo(PathOf("entry").c_str(), 0600) : symlink(PathOf("outside").c_str(), PathOf("entry").c_str()),
              0);
    std::unique_ptr<ri_file> opened(dir_->OpenFile(entry.get(), true));
    if (fifo) {
      // A blocking open of a FIFO for reading waits until someone opens it for writing, which
      // would hang the test. Here it returns at once.
      ASSERT_NE(opened, nullptr);
      // Starting at 1 makes sure that the 0 below was written by Read. A FIFO without a writer is
      // at its end and gives no bytes.
      uint64_t done = 1;
      char byte = 0;
      opened->Read(&byte, 1, &done);
      EXPECT_EQ(done, 0u);
    } else {
      EXPECT_EQ(opened, nullptr);
      EXPECT_TRUE(dir_->HasPendingFailure());
    }
    entry.reset();
    opened.reset();
    ASSERT_EQ(unlink(PathOf("entry").c_str()), 0);
  }
}

// The lock is held by another process because classic fcntl locks of one process never conflict
// with each other.
TEST_F(PosixDir, WholeFileLockOfAnotherProcessDeniesTheOpen) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(PathOf("f"), "keep"));
  std::unique_ptr<ChildProcess> holder = FileTests::HoldWholeFileLock(PathOf("f"), F_RDLCK);
  ASSERT_NE(holder, nullptr);

  // Writing asks for an exclusive lock, which can't stand beside the shared one. The outer error
  // has no path, and its reason names the lock as the cause.
  EXPECT_EQ(dir_->OpenFileForWriting(u"f", false), nullptr);
  EXPECT_THAT(dir_->error, HasCode(0x40014u));
  EXPECT_EQ(dir_->error.GetAsciiParameter("path"), nullptr);
  const Common::Error lock = dir_->error.GetReason();
  EXPECT_THAT(lock, HasCode(0x40017u));

  EXPECT_EQ(dir_->Create(u"f", false, nullptr), nullptr);  // refused before truncating
  EXPECT_THAT(dir_->error, HasCode(0x40014u));
  // The content survives only if the lock is taken before the file is emptied. Opening with
  // O_TRUNC would have destroyed it before the refusal.
  EXPECT_EQ(TestSupport::ReadWholeFile(PathOf("f")), "keep");

  std::unique_ptr<ri_file> shared(dir_->OpenFile(u"f", false));  // shared beside shared
  EXPECT_NE(shared, nullptr);
  // With true no lock is asked for, so the holder doesn't stand in the way.
  std::unique_ptr<ro_file> unlocked(dir_->OpenFileForWriting(u"f", true));
  EXPECT_NE(unlocked, nullptr);
  holder->Send();
  EXPECT_EQ(holder->Wait(), 0);
}

// Steps are repeated to reach their failures: 0x40011 when the entry is gone, 0x40013 when it is
// already there. A success after a failure also shows that each call sets the error anew.
TEST_F(PosixDir, RemoveRenameAndDirectories) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(PathOf("a"), "1"));
  dir_->Rename(u"a", u"b");
  EXPECT_TRUE(dir_->error.IsSuccess());
  EXPECT_EQ(TestSupport::ReadWholeFile(PathOf("b")), "1");
  dir_->Rename(u"a", u"c");
  EXPECT_THAT(dir_->error, HasCode(0x40011u));
  // An operation on two entries reports both, the old name as "path1" and the new one as "path2".
  EXPECT_STREQ(dir_->error.GetAsciiParameter("path1"), PathOf("a").c_str());
  EXPECT_STREQ(dir_->error.GetAsciiParameter("path2"), PathOf("c").c_str());
  dir_->Remove(u"b");
  EXPECT_TRUE(dir_->error.IsSuccess());
  dir_->Remove(u"b");
  EXPECT_THAT(dir_->error, HasCode(0x40011u));

  dir_->CreateDir(u"sub", nullptr);
  EXPECT_TRUE(dir_->error.IsSuccess());
  dir_->CreateDir(u"sub", nullptr);
  EXPECT_THAT(dir_->error, HasCode(0x40013u));
  dir_->RemoveDir(u"sub");
  EXPECT_TRUE(dir_->error.IsSuccess());
  dir_->RemoveDir(u"sub");
  EXPECT_THAT(dir_->error, HasCode(0x40011u));
}

TEST_F(PosixDir, PermissionsRefuseALinkAndOwnerChangesTheLinkItself) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(PathOf("target"), "x"));
  ASSERT_EQ(chmod(PathOf("target").c_str(), 0644), 0);
  dir_->CreateSymLink(u"link", u"target");
  ASSERT_TRUE(dir_->error.IsSuccess());

  // On Linux, chmod by path would follow the link and change its target. The call refuses the link
  // instead, and the target keeps its 0644. There is no deeper reason, since no system call
  // failed.
  dir_->SetUnixPermissions(u"link", 0600);
  EXPECT_THAT(dir_->error, HasCode(0x4000eu));
  EXPECT_TRUE(dir_->error.GetReason().IsSuccess());
  struct stat status;
  ASSERT_EQ(stat(PathOf("target").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);

  const access_rights rights{0, 0600};
  dir_->SetAccessRights(u"target", &rights);
  ASSERT_EQ(stat(PathOf("target").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  // The owner is set on the link itself, so lstat sees the new ids while the target still belongs
  // to the user of this process. The change of owner needs privilege.
  dir_->SetUnixOwner(u"link", 1234, 2345);
  EXPECT_TRUE(dir_->error.IsSuccess());
  ASSERT_EQ(lstat(PathOf("link").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 1234u);
  EXPECT_EQ(status.st_gid, 2345u);
  ASSERT_EQ(stat(PathOf("target").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, getuid());

  dir_->SetUnixPermissions(u"missing", 0600);
  EXPECT_THAT(dir_->error, HasCode(0x40011u));
}

TEST_F(PosixDir, LinksAndDeviceNodes) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(PathOf("t"), "x"));
  dir_->CreateHardLink(u"hard", u"t");
  EXPECT_TRUE(dir_->error.IsSuccess());
  struct stat status;
  ASSERT_EQ(stat(PathOf("t").c_str(), &status), 0);
  EXPECT_EQ(status.st_nlink, 2u);
  dir_->CreateHardLink(u"hard", u"t");
  EXPECT_THAT(dir_->error, HasCode(0x40013u));
  // "path1" is the link to be made and "path2" the file it should point to, in the order of the
  // arguments.
  EXPECT_STREQ(dir_->error.GetAsciiParameter("path1"), PathOf("hard").c_str());
  EXPECT_STREQ(dir_->error.GetAsciiParameter("path2"), PathOf("t").c_str());

  dir_->CreateSymLink(u"soft", u"../relative");
  ASSERT_TRUE(dir_->error.IsSuccess());
  char target[64] = {};
  // readlink adds no NUL. The zeroed buffer and the size one below its length keep the text
  // terminated. The 11 characters are those handed in, so the target is stored as text and not
  // resolved.
  ASSERT_EQ(readlink(PathOf("soft").c_str(), target, sizeof target - 1), 11);
  EXPECT_STREQ(target, "../relative");

  // The kind comes from the type 3 and not from the mode, whose file type bits are all set here
  // and name no FIFO. Only the rights are taken from the mode.
  dir_->CreateDeviceNode(u"fifo", 3, 0170644, 0, 0);
  EXPECT_TRUE(dir_->error.IsSuccess());
  ASSERT_EQ(lstat(PathOf("fifo").c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  EXPECT_EQ(status.st_mode & 07777, 0644u & ~static_cast<unsigned>(umask(umask(0))));

  // Type 5 is a link, which can't be made as a node. The call fails and leaves no entry behind.
  dir_->CreateDeviceNode(u"odd", 5, 0644, 0, 0);
  EXPECT_THAT(dir_->error, HasCode(0x4000au));
  EXPECT_NE(lstat(PathOf("odd").c_str(), &status), 0);
}

// Some kinds have a fixed path, while 144 and 145 depend on HOME. A kind without a folder gives
// null and 0x4000e.
TEST_F(PosixDir, SpecialDirectories) {
  struct Case {
    int kind;
    const char* path;
  };
  const Case cases[] = {{143, "/var/lib"}, {149, "/tmp"}, {156, "/var/log"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::unique_ptr<rio_dir> special(dir_->OpenSpecialDir(c.kind));
    ASSERT_NE(special, nullptr);
    EXPECT_EQ(static_cast<posix_dir*>(special.get())->GetPath(), c.path);
  }
  EXPECT_EQ(dir_->OpenSpecialDir(150), nullptr);
  EXPECT_THAT(dir_->error, HasCode(0x4000eu));

  const char* saved = std::getenv("HOME");
  // The text is copied because the pointer from getenv may no longer be valid after setenv. HOME
  // belongs to the whole process and has to be put back for the tests that follow.
  const std::string home = saved == nullptr ? "" : saved;
  setenv("HOME", "relative/home", 1);
  // HOME has to be absolute. A relative one is refused with 0x40007, and a missing one gives null
  // as well.
  EXPECT_EQ(dir_->OpenSpecialDir(144), nullptr);
  EXPECT_THAT(dir_->error, HasCode(0x40007u));
  setenv("HOME", "/home/someone", 1);
  std::unique_ptr<rio_dir> own(dir_->OpenSpecialDir(145));
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(static_cast<posix_dir*>(own.get())->GetPath(), "/home/someone");
  unsetenv("HOME");
  EXPECT_EQ(dir_->OpenSpecialDir(144), nullptr);
  if (saved != nullptr) setenv("HOME", home.c_str(), 1);
}

// The working directory is kept from the first call on. The second call comes after a chdir and
// still gives the old path, so relative names keep their meaning when the process moves.
TEST_F(PosixDir, CurrentDirectoryIsReadOnce) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  std::unique_ptr<rio_dir> first(OpenCurrentDirectory());
  const std::string seen = static_cast<posix_dir*>(first.get())->GetPath();
  ASSERT_EQ(chdir(folder_.c_str()), 0);
  std::unique_ptr<rio_dir> second(OpenCurrentDirectory());
  // The return to the old folder comes before the check, so a failure there doesn't leave later
  // tests in the scratch folder.
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(static_cast<posix_dir*>(second.get())->GetPath(), seen);
}

// The on-disk character U+F8FF (EF A3 BF) and the undecodable byte FF are two names.
TEST_F(PosixDir, TheEscapeRangeCharacterAndTheUndecodableByteOpenTheirOwnFiles) {
  // The converter takes its character set when it is opened, so UTF-8 can only be chosen before
  // the first use. If an earlier test opened it with another set, the conversion below shows that
  // and the test is skipped.
  if (!Detail::IsFileNameConverterOpen()) {
    std::setlocale(LC_ALL, "C.UTF-8");
    ucnv_setDefaultName("UTF-8");
  }
  if (ConvertUnicodeToLocal(u"\u00e9") != "\xc3\xa9") GTEST_SKIP() << "the converter was opened for another character set";
  ASSERT_TRUE(TestSupport::WriteWholeFile(PathOf("\xef\xa3\xbf"), "character"));
  ASSERT_TRUE(TestSupport::WriteWholeFile(PathOf("\xff"), "byte"));
  // An undecodable byte b becomes U+F800 + b, so FF gives U+F8FF. The real character U+F8FF would
  // look the same, so each of its bytes is escaped as well: EF A3 BF becomes F8EF F8A3 F8BF.
  const std::pair<std::u16string, std::string> entries[] = {{u"\uF8EF\uF8A3\uF8BF", "character"}, {u"\uF8FF", "byte"}};
  std::map<std::u16string, std::string> listed;
  std::unique_ptr<i_dir::iterator> it(dir_->GetIterator());
  ASSERT_NE(it, nullptr);
  // The size tells the files apart without opening them: "byte" has 4 bytes and "character" has 9.
  for (; !it->HasPendingFailure(); it->Next()) listed[it->GetName()] = it->GetSize() == 4 ? "byte" : "character";
  EXPECT_EQ(listed, (std::map<std::u16string, std::string>(std::begin(entries), std::end(entries))));
  for (const auto& [name, contents] : entries) {
    SCOPED_TRACE(contents);
    // The listed name has to turn back into the same bytes on disk, or this would open the other
    // file or none.
    std::unique_ptr<ri_file> file(dir_->OpenFile(name.c_str(), true));
    ASSERT_NE(file, nullptr);
    std::string read(contents.size(), '\0');
    Read(*file, read.data(), read.size());
    EXPECT_EQ(read, contents);
  }
}

TEST_F(PosixDir, OpensThroughIteratorsAndIdentifiers) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(PathOf("only"), "data"));
  std::unique_ptr<i_dir::iterator> it(dir_->GetIterator());
  ASSERT_NE(it, nullptr);
  ASSERT_FALSE(it->HasPendingFailure());
  std::unique_ptr<ri_file> by_iterator(dir_->OpenFile(it.get(), true));
  ASSERT_NE(by_iterator, nullptr);
  std::unique_ptr<file_identifier> id(it->GetIdentifier());
  std::unique_ptr<rio_file> by_identifier(dir_->OpenFileForUpdate(id.get(), true));
  ASSERT_NE(by_identifier, nullptr);
  char buffer[4];
  Read(*by_identifier, buffer, 4);
  EXPECT_EQ(std::string(buffer, 4), "data");

  // Opening by identifier uses the local name. The Unicode name alone isn't converted in its
  // place, so this one is refused although the file exists.
  the_identifier without_local(u"only", nullptr, 0);
  EXPECT_EQ(dir_->OpenFile(&without_local, true), nullptr);
  EXPECT_THAT(dir_->error, HasCode(0x40007u));
  EXPECT_STREQ(dir_->error.GetLocation().function, "GetPath");
  it->Next();  // past the end: the iterator can no longer name an entry
  EXPECT_EQ(dir_->OpenDir(it.get()), nullptr);
  EXPECT_THAT(dir_->error, HasCode(0x40007u));
}

// Eight threads ask for the working directory and create a file each at the same time. They put
// their results into vectors that are judged after the join, so no assertion runs inside a thread.
TEST(PosixDirConcurrency, FirstOpensAgreeOnTheWorkingDirectoryAndWriteSafely) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::string folder = TestSupport::FreshScratchFolder("posix_dir_concurrency");
  ASSERT_FALSE(folder.empty());
  constexpr int kThreads = 8;
  std::vector<std::string> seen(kThreads);
  // Each thread writes its own element, which needs no lock. That holds for int but not for
  // vector<bool>, where neighbours share a byte.
  std::vector<int> written(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index is captured by value, because the loop changes t while the threads run.
    threads.emplace_back([&, t] {
      std::unique_ptr<rio_dir> current(OpenCurrentDirectory());
      seen[t] = static_cast<posix_dir*>(current.get())->GetPath();
      posix_dir dir(folder);
      const std::u16string name = u"f" + std::u16string(1, static_cast<char16_t>(u'a' + t));
      std::unique_ptr<rio_file> file(dir.Create(name.c_str(), true, nullptr));
      // An early return leaves 0 in `written`, which the check after the join reports.
      if (file == nullptr) return;
      Write(*file, "data", 4);
      written[t] = file->error.IsSuccess() ? 1 : 0;
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(seen[t], seen[0]);
    EXPECT_EQ(written[t], 1);
  }
  // This needs the process to be in the folder where the path was first read, which is why a test
  // that changes the folder has to change back.
  EXPECT_EQ(seen[0], cwd);
}

}  // namespace
