// Creating directories with their ancestors, and the flags requests, on real folders.
#include "core/file/dir_helpers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

#include "core/file/unix/posix_dir.h"
#include "tests/support/error_matchers.h"
#include "tests/support/scratch_dir.h"

namespace {

using TestSupport::HasCode;

// The prefix keeps these folders apart from other names passed to FreshScratchFolder. Two tests
// below call this in a loop with one name and rely on getting an empty folder each round.
std::string Folder(const std::string& name) {
  return TestSupport::FreshScratchFolder("helpers_" + name);
}

// stat follows links, so a link to a directory answers true and a dangling link answers false.
bool IsDirectory(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Permission bits only. A path that cannot be read gives 0, which can never equal the 0700 the
// test expects, so a missing directory fails there too.
mode_t Mode(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? (status.st_mode & 0777) : 0;
}

// Another process creates every directory just before this one tries to.
class RacingDir : public posix_dir {
 public:
  using posix_dir::posix_dir;
  // Returns another RacingDir, so a CreateDir made through the opened directory meets the same
  // race.
  rio_dir* OpenDir(const char16_t* name) override {
    std::string path = MakeEntryPath(name);
    return new RacingDir(path);
  }
  void CreateDir(const char16_t* name, const access_rights* rights) override {
    // The result is ignored on purpose: once this succeeds, the base call below finds the name
    // taken, and if the parent is missing both calls fail alike.
    mkdir(MakeEntryPath(name).c_str(), 0755);
    posix_dir::CreateDir(name, rights);
  }
};

TEST(EnsureDirectoryExists, ExistingDirectoryCreatesNothing) {
  const std::string base = Folder("existing");
  posix_dir dir(base);
  EXPECT_TRUE(EnsureDirectoryExists(&dir, nullptr).IsSuccess());
}

TEST(EnsureDirectoryExists, CreatesMissingAncestorsWithTheRights) {
  const std::string base = Folder("ancestors");
  posix_dir dir(base + "/b/c/d");
  // 0700 has no group or other bits, so a usual umask such as 022 leaves it unchanged and the
  // modes can be compared exactly.
  const access_rights rights{0, 0700};
  EXPECT_TRUE(EnsureDirectoryExists(&dir, &rights).IsSuccess());
  // Checks the intermediate levels as well as the last one, since the rights must reach every
  // directory that was made.
  for (const char* sub : {"/b", "/b/c", "/b/c/d"}) {
    SCOPED_TRACE(sub);
    EXPECT_TRUE(IsDirectory(base + sub));
    EXPECT_EQ(Mode(base + sub), 0700u);
  }
  // The outcome travels in the return value; the caller's object must not be left with a pending
  // failure.
  EXPECT_TRUE(dir.error.IsSuccess());
}

TEST(EnsureDirectoryExists, AnotherCreatorInBetweenIsFine) {
  const std::string base = Folder("racing");
  // Both levels are missing at the start, so the creation of an ancestor has to survive the race
  // as well as that of the target.
  RacingDir dir(base + "/b/c");
  EXPECT_TRUE(EnsureDirectoryExists(&dir, nullptr).IsSuccess());
  EXPECT_TRUE(IsDirectory(base + "/b/c"));
}

TEST(EnsureDirectoryExists, ReportsTheFirstRealFailure) {
  const std::string base = Folder("blocked");
  ASSERT_TRUE(TestSupport::WriteWholeFile(base + "/file", "x"));
  // "file" is a regular file, so any path below it fails with ENOTDIR, not with the ENOENT of a
  // merely missing ancestor.
  posix_dir dir(base + "/file/sub/deeper");
  const Common::Error e = EnsureDirectoryExists(&dir, nullptr);
  EXPECT_TRUE(e.IsFailure());
  EXPECT_THAT(e, HasCode(0x4000au));  // ENOTDIR keeps the creation code
  EXPECT_FALSE(IsDirectory(base + "/file/sub"));
}

// What stands at the path already, made by the test before EnsureDirectoryExists runs.
struct Occupant {
  const char* what;
  bool (*make)(const std::string& path);
};

TEST(EnsureDirectoryExists, SomethingElseThanADirectoryAtThePathIsNotADirectory) {
  // Opening a fifo for reading normally waits for a writer, so a check that opened the path that
  // way would hang here.
  const Occupant occupants[] = {
      {"regular file", [](const std::string& path) { return TestSupport::WriteWholeFile(path, "x"); }},
      {"fifo", [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }},
  };
  for (const Occupant& occupant : occupants) {
    SCOPED_TRACE(occupant.what);
    // A fresh folder each round: mkfifo would fail with EEXIST if the regular file of the first
    // round were still there.
    const std::string path = Folder("occupied") + "/entry";
    ASSERT_TRUE(occupant.make(path));
    posix_dir dir(path);
    const Common::Error e = EnsureDirectoryExists(&dir, nullptr);
    EXPECT_THAT(e, HasCode(0x4000au));
    EXPECT_THAT(e.GetReason(), HasCode(0xFFF1u));
    // mkdir on an occupied path reports EEXIST; the caller must see ENOTDIR as the reason instead.
    EXPECT_EQ(e.GetReason().GetNumberParameter("code"), static_cast<uint64_t>(ENOTDIR));
    EXPECT_FALSE(IsDirectory(path));
  }
}

// Another process puts a file where the directory is to be created.
class FileRacingDir : public posix_dir {
 public:
  using posix_dir::posix_dir;
  // The file is in place before the base class tries, so creation fails on an existing name
  // although no directory stands there.
  void CreateDir(const char16_t* name, const access_rights* rights) override {
    TestSupport::WriteWholeFile(MakeEntryPath(name), "x");
    posix_dir::CreateDir(name, rights);
  }
};

TEST(EnsureDirectoryExists, AFileMadeInBetweenIsNotADirectory) {
  const std::string base = Folder("file_racing");
  // Counterpart of the RacingDir test: "already exists" alone must not count as success, what
  // exists has to be a directory.
  FileRacingDir dir(base + "/entry");
  EXPECT_THAT(EnsureDirectoryExists(&dir, nullptr), HasCode(0x4000au));
}

// Success only when a directory stands at the path afterwards, the path followed as the
// directory's users follow it: a link to a directory counts, a link to anything else does not.
TEST(EnsureDirectoryExists, SucceedsOnlyWhenTheFollowedPathIsADirectory) {
  struct Case {
    const char* what;
    bool (*make)(const std::string& base);  // makes what stands at base + "/entry"
    // Expected both for the returned error and for IsDirectory afterwards, so the two can never
    // disagree.
    bool succeeds;
  };
  const Case cases[] = {
      {"link to a file",
       [](const std::string& base) {
         // The link target is relative and resolves against the folder that holds the link, so
         // "file" means base + "/file".
         return TestSupport::WriteWholeFile(base + "/file", "x") && symlink("file", (base + "/entry").c_str()) == 0;
       },
       false},
      {"dangling link", [](const std::string& base) { return symlink("gone", (base + "/entry").c_str()) == 0; },
       false},
      {"link to a folder",
       [](const std::string& base) {
         return mkdir((base + "/real").c_str(), 0700) == 0 && symlink("real", (base + "/entry").c_str()) == 0;
       },
       true},
      {"plain folder", [](const std::string& base) { return mkdir((base + "/entry").c_str(), 0700) == 0; }, true},
      {"missing folder", [](const std::string&) { return true; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string base = Folder("followed");
    ASSERT_TRUE(c.make(base));
    posix_dir dir(base + "/entry");
    const Common::Error e = EnsureDirectoryExists(&dir, nullptr);
    EXPECT_EQ(e.IsSuccess(), c.succeeds);
    EXPECT_EQ(IsDirectory(base + "/entry"), c.succeeds);
    if (c.succeeds) continue;
    EXPECT_THAT(e, HasCode(0x4000au));
    EXPECT_THAT(e.GetReason(), HasCode(0xFFF1u));
    EXPECT_EQ(e.GetReason().GetNumberParameter("code"), static_cast<uint64_t>(ENOTDIR));
    EXPECT_FALSE(IsDirectory(base + "/gone"));  // nothing made through the link
  }
}

TEST(FlagsRequests, PosixObjectsKnowNoneOfThem) {
  const std::string base = Folder("flags");
  ASSERT_TRUE(TestSupport::WriteWholeFile(base + "/f", "x"));
  posix_dir dir(base);
  // An arbitrary start value; finding it unchanged later shows that failed requests do not write
  // to the output.
  uint32_t flags = 0x1234;
  EXPECT_THAT(GetFlagsByName(&dir, u"f", &flags), HasCode(0x4000eu));
  EXPECT_EQ(flags, 0x1234u);
  EXPECT_TRUE(dir.error.IsSuccess());
  EXPECT_THAT(SetFlagsByName(&dir, u"f", 1), HasCode(0x4000eu));
  EXPECT_TRUE(dir.error.IsSuccess());

  std::unique_ptr<rio_file> file(dir.OpenFileForUpdate(u"f", true));
  ASSERT_NE(file, nullptr);
  EXPECT_THAT(SetFileFlags(file.get(), 1), HasCode(0x4000eu));
  EXPECT_TRUE(file->error.IsSuccess());

  // A missing name gives 0x40011 and not the 0x4000e of an unsupported request, so a caller can
  // tell the two apart.
  EXPECT_THAT(GetFileFlags(&dir, u"missing", &flags), HasCode(0x40011u));
  EXPECT_TRUE(dir.error.IsSuccess());
  EXPECT_EQ(flags, 0x1234u);
}

}  // namespace
