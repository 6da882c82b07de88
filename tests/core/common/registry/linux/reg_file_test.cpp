// Registry files on disk: their bytes, when they are written, merging with other writers,
// permissions, and failures that must leave the file as it was.
#include "core/common/registry/linux/reg_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/common/log.h"
#include "tests/core/common/registry/linux/registry_fixture.h"
#include "tests/core/file/unix/child_process.h"
#include "tests/support/trace_recorder.h"

namespace RegistryTests {
namespace {

using TestSupport::HasCode;
using TestSupport::IsSuccess;
using TestSupport::ReadWholeFile;
using TestSupport::WriteWholeFile;

constexpr const char* kHead = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n";

using RegistryFiles = RegistryTest;

// Takes the lock a registry writer takes on a file (its first byte, waiting for it); the
// descriptor, or -1.
int LockAsAWriterDoes(const std::string& path) {
  // A write lock needs a descriptor that is open for writing.
  const int descriptor = open(path.c_str(), O_RDWR);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_len = 1;
  // The lock belongs to the process and ends when it closes a descriptor of this file, so the
  // caller keeps the descriptor open for as long as it needs the lock.
  if (descriptor < 0 || fcntl(descriptor, F_SETLKW, &lock) != 0) return -1;
  return descriptor;
}

TEST_F(RegistryFiles, NewKeyIsWrittenWhenItsLastHandleEnds) {
  {
    std::unique_ptr<Common::RegKey> brand = OpenBrand();
    // Handles end in the reverse order of their declaration, the values first and the brand key
    // last. The file appears at the end of this block.
    std::unique_ptr<Common::RegKey> jobs, limits;
    ASSERT_THAT(brand->CreateSubkey(u"Jobs", jobs), IsSuccess());
    ASSERT_THAT(jobs->CreateSubkey(u"Limits", limits), IsSuccess());
    std::unique_ptr<Common::RegValue> label, count;
    ASSERT_THAT(limits->CreateValue(u"Label", label), IsSuccess());
    ASSERT_THAT(label->SetValue(Str(u"abc")), IsSuccess());
    ASSERT_THAT(jobs->CreateValue(u"Count", count), IsSuccess());
    ASSERT_THAT(count->SetValue(uint32_t{3}), IsSuccess());
    // limits and count still lead into the same file, so ending this handle must not write it yet.
    jobs.reset();
    EXPECT_EQ(access(FileOf("Jobs").c_str(), F_OK), -1);  // other handles still reach into it
  }
  // The root element bears the key's own name, and a key's values come before its subkeys.
  EXPECT_EQ(ReadWholeFile(FileOf("Jobs")),
            std::string(kHead) +
                "<registry name=\"Jobs\">\r\n"
                "\t<value name=\"Count\" type=\"Tdword\">\"3\"</value>\r\n"
                "\t<key name=\"Limits\">\r\n"
                "\t\t<value name=\"Label\" type=\"TString\">\"abc\"</value>\r\n"
                "\t</key>\r\n"
                "</registry>\r\n");
  // The temporary file became the real one by the rename, so nothing is left at its name.
  EXPECT_EQ(access((FileOf("Jobs") + ".tmp").c_str(), F_OK), -1);
}

// The write-back's temporary file is always a new one: a link or a stopped writer's leftover at
// its name is replaced, never written through.
TEST_F(RegistryFiles, WhatStandsAtTheTemporaryNameIsNeverWrittenThrough) {
  const std::string outside = MachineFolder() + "-outside";
  WriteWholeFile(outside, "PRECIOUS");
  const std::string temp = FileOf("K") + ".tmp";
  for (const bool hard : {true, false}) {
    SCOPED_TRACE(hard ? "hard link" : "symbolic link");
    // The link stands where the write-back wants its temporary file. Opening that name without
    // replacing it would overwrite the outside file.
    ASSERT_EQ(hard ? link(outside.c_str(), temp.c_str()) : symlink(outside.c_str(), temp.c_str()), 0);
    SetInNewInstance(u"K", hard ? u"a" : u"b", uint32_t{1});
    EXPECT_EQ(ReadWholeFile(outside), "PRECIOUS");
    // The write itself must still succeed; giving up because of the link would also leave the
    // outside file whole.
    EXPECT_NE(ReadWholeFile(FileOf("K")).find(hard ? "name=\"a\"" : "name=\"b\""), std::string::npos);
    EXPECT_EQ(access(temp.c_str(), F_OK), -1);
  }
  struct stat status {};
  ASSERT_EQ(stat(outside.c_str(), &status), 0);
  // A count of 2 would mean that the hard link itself was renamed to the registry file, which
  // would then share its content with the outside file.
  EXPECT_EQ(status.st_nlink, 1u);
  unlink(outside.c_str());
}

TEST_F(RegistryFiles, ValuesAndKeysAreWrittenInNameOrder) {
  SetInNewInstance(u"K", u"b", uint32_t{1});
  SetInNewInstance(u"K", u"Z", uint32_t{2});  // code units: upper case first
  // A backslash in a value name is an ordinary character, while in a key path it separates levels.
  // The number 1 is written as 00000001 and the bytes 1, 2, 3 as the Base64 text AQID.
  SetInNewInstance(u"K", u"a\\x", Common::TypedBinary{1, {1, 2, 3}});
  SetInNewInstance(u"K\\z", u"v", Str(u" x "));
  SetInNewInstance(u"K\\z\\Y", u"v", std::vector<uint8_t>{});
  // Z is 0x5A and a is 0x61, so Z comes first. The quotes around the texts keep the outer spaces
  // of " x " and let an empty value be seen.
  EXPECT_EQ(ReadWholeFile(FileOf("K")),
            std::string(kHead) +
                "<registry name=\"K\">\r\n"
                "\t<value name=\"Z\" type=\"Tdword\">\"2\"</value>\r\n"
                "\t<value name=\"a\\x\" type=\"TTypedBinaryValue\">\"00000001;AQID\"</value>\r\n"
                "\t<value name=\"b\" type=\"Tdword\">\"1\"</value>\r\n"
                "\t<key name=\"z\">\r\n"
                "\t\t<value name=\"v\" type=\"TString\">\" x \"</value>\r\n"
                "\t\t<key name=\"Y\">\r\n"
                "\t\t\t<value name=\"v\" type=\"TBinaryValue\">\"\"</value>\r\n"
                "\t\t</key>\r\n"
                "\t</key>\r\n"
                "</registry>\r\n");
}

TEST_F(RegistryFiles, ReadingAloneWritesNothing) {
  // The file holds an element the registry does not know and a value without a type, so a rewrite
  // could not give back the same bytes.
  const std::string original = std::string("<registry name=\"R\"><value name=\"v\" type=\"Tdword\">\"1\"</value>") +
                               "<other/><key name=\"k\"><value name=\"w\">x</value></key></registry>";
  ASSERT_TRUE(WriteWholeFile(FileOf("R"), original));
  Common::Error error;
  EXPECT_TRUE(Get(u"R", u"v", &error) == Common::RegValueData(uint32_t{1}));
  // The value without a type is listed but cannot be read. This failed read must not count as a
  // change either.
  Get(u"R\\k", u"w", &error);
  EXPECT_THAT(error, HasCode(Common::RegistryError::kValueTypeUnknown));
  EXPECT_EQ(ReadWholeFile(FileOf("R")), original);
  // A change drops what the file format does not keep.
  SetInNewInstance(u"R", u"v", uint32_t{2});
  // The unknown element is gone. The value without a type keeps its raw text and gets an empty
  // type attribute.
  EXPECT_EQ(ReadWholeFile(FileOf("R")),
            std::string(kHead) +
                "<registry name=\"R\">\r\n"
                "\t<value name=\"v\" type=\"Tdword\">\"2\"</value>\r\n"
                "\t<key name=\"k\">\r\n"
                "\t\t<value name=\"w\" type=\"\">x</value>\r\n"
                "\t</key>\r\n"
                "</registry>\r\n");
}

TEST_F(RegistryFiles, ByteFormFilesAreReadAndWrittenBackAsText) {
  // registry name="B", one value v of type Tdword and text "7".
  std::string bxml = "BXML";
  // The lengths are given because some pieces contain zero bytes, at which a plain literal would
  // end. The split also keeps a letter such as B from being read as part of the hex escape before
  // it.
  for (const std::string& piece : {std::string("\x01\x01\x00\x08", 4), std::string("registry"), std::string("\x01\x01\x04", 3),
                                   std::string("name"), std::string("\x01", 1), std::string("B"), std::string("\x02\x00", 2),
                                   std::string("\x02\x05", 2), std::string("value"), std::string("\x02\x01\x01", 3),
                                   std::string("v"), std::string("\x03\x04", 2), std::string("type"), std::string("\x06", 1),
                                   std::string("Tdword"), std::string("\x01\x03", 2), std::string("\"7\""),
                                   std::string("\x00", 1)}) {
    bxml += piece;
  }
  ASSERT_TRUE(WriteWholeFile(FileOf("B"), bxml));
  Common::Error error;
  EXPECT_TRUE(Get(u"B", u"v", &error) == Common::RegValueData(uint32_t{7}));
  ASSERT_THAT(error, IsSuccess());
  SetInNewInstance(u"B", u"w", uint32_t{8});
  // One change converts the whole file: it now starts with the UTF-8 mark of the text form, and
  // the old value v is still there.
  EXPECT_EQ(ReadWholeFile(FileOf("B")).substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_TRUE(Get(u"B", u"v") == Common::RegValueData(uint32_t{7}));
}

TEST_F(RegistryFiles, UnreadableFileIsNeverReplaced) {
  // The text ends inside a tag. Writing anyway would destroy what could perhaps still be recovered
  // by hand.
  const std::string garbage = "<registry name=\"G\"><value";
  ASSERT_TRUE(WriteWholeFile(FileOf("G"), garbage));
  SetInNewInstance(u"G", u"v", uint32_t{1});
  EXPECT_EQ(ReadWholeFile(FileOf("G")), garbage);
  ASSERT_TRUE(WriteWholeFile(FileOf("H"), ""));
  ASSERT_EQ(chmod(FileOf("H").c_str(), 0), 0);
  if (geteuid() != 0) {  // root opens it all the same
    SetInNewInstance(u"H", u"v", uint32_t{1});
    EXPECT_EQ(ReadWholeFile(FileOf("H")), "");
  }
}

TEST_F(RegistryFiles, FailedWriteBackIsTracedWithItsCause) {
  ASSERT_TRUE(WriteWholeFile(FileOf("G"), "<registry name=\"G\"><value"));
  // The recorder has to exist before the change, because the write-back runs and fails inside
  // SetInNewInstance.
  TestSupport::TraceRecorder recorder;
  SetInNewInstance(u"G", u"v", uint32_t{1});
  int traced = 0;
  for (const TestSupport::TracedError& seen : recorder.Errors()) {
    // Other errors may be traced on the way; the test looks at the one with the write-back's code.
    if (seen.error.GetCode() != 0xBE0067u) continue;
    ++traced;
    EXPECT_EQ(seen.level, Common::kLogError);
    EXPECT_THAT(seen.error, TestSupport::TextIs("The registry file cannot be written back."));
    // The reason carries the actual cause, without which the trace would not tell why the write
    // failed.
    EXPECT_TRUE(seen.error.GetReason().IsFailure());
  }
  EXPECT_EQ(traced, 1);
}

// An empty file holds nothing that could be lost, so it is filled, unlike a damaged one.
TEST_F(RegistryFiles, EmptyFileLeftByAStoppedWriterIsWritten) {
  ASSERT_TRUE(WriteWholeFile(FileOf("E"), ""));
  SetInNewInstance(u"E", u"v", uint32_t{1});
  EXPECT_EQ(ReadWholeFile(FileOf("E")), std::string(kHead) +
                                            "<registry name=\"E\">\r\n"
                                            "\t<value name=\"v\" type=\"Tdword\">\"1\"</value>\r\n"
                                            "</registry>\r\n");
}

TEST_F(RegistryFiles, EmptyFileReadsAsNoKeyAndNoReaderWritesIt) {
  // What a writer stopped before its first rename of a new key's file leaves.
  ASSERT_TRUE(WriteWholeFile(FileOf("E"), ""));
  {
    std::unique_ptr<Common::RegKey> brand = OpenBrand();
    std::unique_ptr<Common::RegKey::KeyIterator> keys = brand->CreateKeyIterator();
    ASSERT_TRUE(keys);
    // The empty file is the one candidate in the folder, so an iterator without an entry means it
    // was left out of the list.
    EXPECT_FALSE(keys->IsValid());
    std::unique_ptr<Common::RegKey> key;
    EXPECT_THAT(brand->OpenSubkey(u"E", key), HasCode(Common::RegistryError::kKeyNotFound));
    // A reader that meets the file all the same changes nothing.
    posix_dir folder(MachineFolder().c_str());
    // Building the item directly goes past the lookup that reports the key as missing. The item is
    // declared after the folder and so ends before it.
    Registry::FileItem reader(Registry::CreateCommonFileAccessor(std::unique_ptr<rio_dir>(folder.OpenDir(u".")),
                                                                 u"E.config"),
                              u"E");
  }
  EXPECT_EQ(ReadWholeFile(FileOf("E")), "");
}

TEST_F(RegistryFiles, KeyNamesThatAreNotOneFileNameAreRefused) {
  // Keys below the policies key are files in <base>/Policies; a name must not reach outside.
  ASSERT_EQ(mkdir((base_ + "/Policies").c_str(), 0755), 0);
  // The subfolder exists so that a name with a slash, used as it stands, would really create a
  // file there.
  ASSERT_EQ(mkdir((base_ + "/Policies/sub").c_str(), 0755), 0);
  struct Case {
    const char16_t* name;
    std::string would_make;
  };
  // The file name is the key name with .config behind it, so ".." would give "...config".
  const Case cases[] = {
      {u"../planted", base_ + "/planted.config"},
      {u"sub/planted", base_ + "/Policies/sub/planted.config"},
      {u"..", base_ + "/Policies/...config"},
      {u".", base_ + "/Policies/..config"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.name));
    {
      // The handles end before the check below, because a file would be written only then.
      std::unique_ptr<Common::RegKey> machine = Open();
      std::unique_ptr<Common::RegKey> policies, made;
      ASSERT_THAT(machine->OpenSubkey(u"Software\\Policies\\Brimtel", policies), IsSuccess());
      EXPECT_THAT(policies->CreateSubkey(c.name, made), HasCode(Common::RegistryError::kCannotCreateHere));
      EXPECT_EQ(made, nullptr);
      // The bad name is also refused as the first part of a longer path, where it would still
      // choose the file.
      EXPECT_THAT(policies->CreateSubkey((Common::String(c.name) + u"\\inner").c_str(), made),
                  HasCode(Common::RegistryError::kCannotCreateHere));
    }
    EXPECT_EQ(access(c.would_make.c_str(), F_OK), -1);
  }
}

// A path of `levels` keys from the brand key: the file's key "name", then keys "k".
Common::String PathOfLevels(const char16_t* name, size_t levels) {
  // The file's own key counts as a level: three levels from D are D\k\k.
  Common::String path = name;
  for (size_t i = 1; i < levels; ++i) path += u"\\k";
  return path;
}

TEST_F(RegistryFiles, KeyPathsDeeperThanAFileHoldsAreRefusedBeforeAnyChange) {
  // A file nests 1000 elements deep: its root and 999 keys, the deepest holding values.
  SetInNewInstance(PathOfLevels(u"D", 999).c_str(), u"v", uint32_t{7});
  EXPECT_TRUE(Get(PathOfLevels(u"D", 999).c_str(), u"v") == Common::RegValueData(uint32_t{7}));
  {
    std::unique_ptr<Common::RegKey> brand = OpenBrand();
    std::unique_ptr<Common::RegKey> d, deepest, too_deep, fresh;
    ASSERT_THAT(brand->OpenSubkey(u"D", d), IsSuccess());
    std::unique_ptr<Common::RegValue> value;
    // This change is still pending while the refusals below happen. It must be written in the end,
    // so a refused path may not spoil the file's content in memory.
    ASSERT_THAT(d->CreateValue(u"w", value), IsSuccess());
    ASSERT_THAT(value->SetValue(uint32_t{8}), IsSuccess());
    // At 1000 levels the key itself still fits, but a value in it would be element 1001 and is
    // refused.
    ASSERT_THAT(brand->CreateSubkey(PathOfLevels(u"D", 1000).c_str(), deepest), IsSuccess());
    std::unique_ptr<Common::RegValue> below_limit;
    EXPECT_THAT(deepest->CreateValue(u"v", below_limit), HasCode(Common::RegistryError::kCannotCreateHere));
    EXPECT_THAT(brand->CreateSubkey(PathOfLevels(u"D", 1001).c_str(), too_deep),
                HasCode(Common::RegistryError::kCannotCreateHere));
    // The depth counts from the file's root and not from the handle: D and 1000 levels below it
    // make 1001.
    EXPECT_THAT(d->CreateSubkey(PathOfLevels(u"k", 1000).c_str(), too_deep),
                HasCode(Common::RegistryError::kCannotCreateHere));
    // Here the file is new as well, so a refusal that came too late would leave N behind.
    EXPECT_THAT(brand->CreateSubkey(PathOfLevels(u"N", 1001).c_str(), fresh),
                HasCode(Common::RegistryError::kCannotCreateHere));
    EXPECT_EQ(too_deep, nullptr);
    EXPECT_EQ(fresh, nullptr);
  }
  // What was made within the bound is written; the refused paths made nothing.
  EXPECT_TRUE(Get(u"D", u"w") == Common::RegValueData(uint32_t{8}));
  std::unique_ptr<Common::RegKey> brand = OpenBrand();
  std::unique_ptr<Common::RegKey> key;
  EXPECT_THAT(brand->OpenSubkey(PathOfLevels(u"D", 1000).c_str(), key), IsSuccess());
  EXPECT_THAT(brand->OpenSubkey(PathOfLevels(u"D", 1001).c_str(), key), HasCode(Common::RegistryError::kKeyNotFound));
  EXPECT_EQ(access(FileOf("N").c_str(), F_OK), -1);
}

TEST_F(RegistryFiles, DeletingAFileKeyRemovesTheFile) {
  SetInNewInstance(u"Gone", u"v", uint32_t{1});
  ASSERT_EQ(access(FileOf("Gone").c_str(), F_OK), 0);
  std::unique_ptr<Common::RegKey> brand = OpenBrand();
  std::unique_ptr<Common::RegKey> held;
  ASSERT_THAT(brand->OpenSubkey(u"Gone", held), IsSuccess());
  std::unique_ptr<Common::RegValue> value;
  ASSERT_THAT(held->OpenValue(u"v", value), IsSuccess());
  // The held handle has an unwritten change when the key is deleted, the case in which a late
  // write-back could bring the file back.
  ASSERT_THAT(value->SetValue(uint32_t{2}), IsSuccess());
  // The file goes at once and not with the last handle. The name is matched without regard to
  // case.
  ASSERT_THAT(brand->DeleteSubkey(u"gone"), IsSuccess());
  EXPECT_EQ(access(FileOf("Gone").c_str(), F_OK), -1);
  value.reset();
  held.reset();
  brand.reset();
  EXPECT_EQ(access(FileOf("Gone").c_str(), F_OK), -1);  // discarded: not written back
  EXPECT_THAT(OpenBrand()->DeleteSubkey(u"Gone"), HasCode(Common::RegistryError::kKeyNotFound));
}

TEST_F(RegistryFiles, FailedRemovalIsReported) {
  // A folder named like a registry file is listed as a key but cannot be removed as a file.
  ASSERT_EQ(mkdir(FileOf("Folder").c_str(), 0755), 0);
  // The content keeps a call that also removes empty folders from succeeding.
  ASSERT_TRUE(WriteWholeFile(FileOf("Folder") + "/inside", "x"));
  std::unique_ptr<Common::RegKey> brand = OpenBrand();
  EXPECT_TRUE(brand->DeleteSubkey(u"Folder").IsFailure());
  EXPECT_EQ(access(FileOf("Folder").c_str(), F_OK), 0);
}

TEST_F(RegistryFiles, NewFileKeyIsFoundAgainBeforeItIsWritten) {
  std::unique_ptr<Common::RegKey> brand = OpenBrand();
  std::unique_ptr<Common::RegKey> made, found, again;
  // The path makes both keys in one call, and nothing of them is on disk yet. The lookups that
  // follow must find them in memory.
  ASSERT_THAT(brand->CreateSubkey(u"Fresh\\Inner", made), IsSuccess());
  ASSERT_THAT(brand->OpenSubkey(u"FRESH\\inner", found), IsSuccess());
  // Creating a key that exists opens it. A second, empty one would replace Inner on the
  // write-back.
  ASSERT_THAT(brand->CreateSubkey(u"fresh", again), IsSuccess());
  std::unique_ptr<Common::RegValue> value;
  ASSERT_THAT(found->CreateValue(u"v", value), IsSuccess());
  ASSERT_THAT(value->SetValue(uint32_t{5}), IsSuccess());
  Common::RegValueData read;
  ASSERT_THAT(Common::ReadValue(*made, u"V", read), IsSuccess());  // one node for both handles
  EXPECT_TRUE(read == Common::RegValueData(uint32_t{5}));
  // The file is written after the last of these handles ends, and Get reads through a new instance
  // that knows only the file.
  value.reset();
  made.reset();
  found.reset();
  again.reset();
  brand.reset();
  EXPECT_TRUE(Get(u"Fresh\\Inner", u"v") == Common::RegValueData(uint32_t{5}));
  // Deleting an unwritten key leaves no file.
  brand = OpenBrand();
  ASSERT_THAT(brand->CreateSubkey(u"Never", made), IsSuccess());
  ASSERT_THAT(brand->DeleteSubkey(u"never"), IsSuccess());
  // The handle outlives the deletion, and its end must not write the key.
  made.reset();
  brand.reset();
  EXPECT_EQ(access(FileOf("Never").c_str(), F_OK), -1);
}

TEST_F(RegistryFiles, PermissionsOfTheFileSurviveTheWriteBack) {
  SetInNewInstance(u"P", u"v", uint32_t{1});
  // The write-back puts a new file in place of the old one, so the mode has to be carried over.
  // Without that, the new file could be open to more users than before.
  ASSERT_EQ(chmod(FileOf("P").c_str(), 0600), 0);
  SetInNewInstance(u"P", u"v", uint32_t{2});
  struct stat info {};
  ASSERT_EQ(stat(FileOf("P").c_str(), &info), 0);
  // The mask drops the file type and keeps the permission bits with the set-id and sticky bits.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_TRUE(Get(u"P", u"v") == Common::RegValueData(uint32_t{2}));
}

// The merge of one write-back: this instance read the file, another process changed it
// meanwhile, then this instance writes back.
TEST_F(RegistryFiles, WriteBackMergesWhatAnotherProcessChanged) {
  // The shared starting point: the merge can tell a change from an untouched value only by
  // comparing with what was first read.
  SetInNewInstance(u"M", u"same", Str(u"0"));
  SetInNewInstance(u"M", u"theirs", Str(u"0"));
  SetInNewInstance(u"M", u"both", Str(u"0"));
  SetInNewInstance(u"M", u"deleted_there", Str(u"0"));
  SetInNewInstance(u"M", u"deleted_here", Str(u"0"));
  SetInNewInstance(u"M\\Sub", u"inner", Str(u"0"));
  SetInNewInstance(u"M\\Gone", u"inner", Str(u"0"));
  std::unique_ptr<Common::RegKey> brand = OpenBrand();
  std::unique_ptr<Common::RegKey> m;
  // From here on this instance has its own view of the file and does not see what the child
  // writes.
  ASSERT_THAT(brand->OpenSubkey(u"M", m), IsSuccess());
  auto set = [&](Common::RegKey& key, const char16_t* name, const char16_t* text) {
    std::unique_ptr<Common::RegValue> value;
    ASSERT_THAT(key.CreateValue(name, value), IsSuccess());
    ASSERT_THAT(value->SetValue(Str(text)), IsSuccess());
  };
  set(*m, u"both", u"here");
  set(*m, u"deleted_there", u"here");
  set(*m, u"created", u"here");
  set(*m, u"Case", u"here");
  ASSERT_THAT(m->DeleteValue(u"deleted_here"), IsSuccess());
  std::unique_ptr<Common::RegKey> gone, sub;
  // A change inside a key that the other process deletes, to show that the deletion wins.
  ASSERT_THAT(m->OpenSubkey(u"Gone", gone), IsSuccess());
  set(*gone, u"inner", u"here");
  gone.reset();
  // A separate process has its own registry state and its own locks, so the two sides can meet
  // only through the file.
  FileTests::ChildProcess writer([&](int, int) {
    std::unique_ptr<Common::RegKey> other_brand = OpenBrand();
    std::unique_ptr<Common::RegKey> other;
    if (other_brand->OpenSubkey(u"M", other).IsFailure()) return 1;
    std::unique_ptr<Common::RegValue> value;
    // both and created are set on the two sides, theirs and new_there only in the child, and case
    // differs from this side's Case in spelling alone.
    for (const char16_t* name : {u"theirs", u"both", u"created", u"case", u"new_there"}) {
      if (other->CreateValue(name, value).IsFailure() || value->SetValue(Str(u"there")).IsFailure()) return 2;
    }
    if (other->DeleteValue(u"deleted_there").IsFailure()) return 3;
    if (other->DeleteSubkey(u"Gone").IsFailure()) return 4;
    return 0;  // the handles end here and write the file back
  });
  ASSERT_TRUE(writer.Started());
  ASSERT_EQ(writer.Wait(), 0);
  // With the last handles into M this instance writes back, now onto a file newer than the one it
  // read.
  m.reset();
  brand.reset();
  struct Expected {
    const char16_t* name;
    const char16_t* text;  // null: not there
  };
  // What one side changed is kept, and where both set a value this side wins. A deletion in the
  // file beats a change made here, so deleted_there is gone although it was set.
  const Expected expected[] = {
      {u"same", u"0"},          {u"theirs", u"there"},    {u"both", u"here"},
      {u"deleted_there", nullptr}, {u"deleted_here", nullptr}, {u"created", u"here"},
      {u"new_there", u"there"},  {u"Case", u"here"},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(ConvertToUtf8(e.name));
    Common::Error error;
    Common::RegValueData read = Get(u"M", e.name, &error);
    if (e.text == nullptr) {
      EXPECT_THAT(error, HasCode(Common::RegistryError::kValueNotFound));
    } else {
      // The text after << is built only when the check fails.
      EXPECT_TRUE(read == Str(e.text)) << ConvertToUtf8(boost::get<Common::String>(read));
    }
  }
  // Matching by exact name: both spellings are kept in the file.
  const std::string file = ReadWholeFile(FileOf("M"));
  EXPECT_NE(file.find("name=\"Case\""), std::string::npos);
  EXPECT_NE(file.find("<value name=\"case\" type=\"TString\">\"there\"</value>"), std::string::npos);
  EXPECT_EQ(file.find("Gone"), std::string::npos);  // deleted there, though changed here
  EXPECT_TRUE(Get(u"M\\Sub", u"inner") == Str(u"0"));
}

// The parent reads the file and the child locks it; the parent's write-back then waits while the
// child puts a new file at the path. The lock it finally gets is that of the old file, so it must
// notice the exchange and start again from the new one.
TEST_F(RegistryFiles, WriterThatWaitedForAReplacedFileMergesTheNewOne) {
  SetInNewInstance(u"L", u"old", Str(u"0"));
  const std::string path = FileOf("L");
  FileTests::ChildProcess replacer([&](int from_parent, int to_parent) {
    FileTests::ChildProcess::ReceiveAt(from_parent);  // the parent has read the file
    const int descriptor = LockAsAWriterDoes(path);
    if (descriptor < 0) return 1;
    FileTests::ChildProcess::SendFrom(to_parent);
    FileTests::ChildProcess::ReceiveAt(from_parent);
    const std::string replaced = "<registry name=\"L\"><value name=\"old\" type=\"TString\">\"0\"</value>"
                                 "<value name=\"theirs\" type=\"TString\">\"there\"</value></registry>";
    // The rename gives the path a new file while the lock stays with the old one. Writing into the
    // existing file would not produce this case.
    if (!WriteWholeFile(path + ".new", replaced) || rename((path + ".new").c_str(), path.c_str()) != 0) return 2;
    close(descriptor);  // releases the lock of the file that was replaced
    return 0;
  });
  std::unique_ptr<Common::RegKey> brand = OpenBrand();
  std::unique_ptr<Common::RegKey> key;
  ASSERT_THAT(brand->OpenSubkey(u"L", key), IsSuccess());
  std::unique_ptr<Common::RegValue> value;
  ASSERT_THAT(key->CreateValue(u"mine", value), IsSuccess());
  ASSERT_THAT(value->SetValue(Str(u"here")), IsSuccess());
  replacer.Send();
  ASSERT_TRUE(replacer.Receive());  // the child holds the lock now
  // The write-back blocks, so it needs a thread of its own; this one must still tell the child to
  // go on.
  std::thread write_back([&] {
    value.reset();
    key.reset();
    brand.reset();  // waits for the lock, which the child releases with the replaced file
  });
  // Gives the write-back time to reach the lock. Should it be later than that, it finds the new
  // file at once and the checks below still hold.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  replacer.Send();
  write_back.join();
  ASSERT_EQ(replacer.Wait(), 0);
  EXPECT_TRUE(Get(u"L", u"mine") == Str(u"here"));
  EXPECT_TRUE(Get(u"L", u"theirs") == Str(u"there"));
  EXPECT_TRUE(Get(u"L", u"old") == Str(u"0"));
}

TEST_F(RegistryFiles, ShortWriteLeavesTheFileAsItWas) {
  SetInNewInstance(u"S", u"v", Str(u"small"));
  const std::string before = ReadWholeFile(FileOf("S"));
  FileTests::ChildProcess writer([&](int, int) {
    // Passing the size limit would otherwise end the child by a signal. Ignored, it makes the
    // write fail with an error that the code has to handle.
    signal(SIGXFSZ, SIG_IGN);
    // The limit is 1024 bytes and the value alone has 4096 characters. It is set in a child
    // because a lowered hard limit cannot be raised again without privileges.
    const rlimit limit{1024, 1024};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 1;
    SetInNewInstance(u"S", u"v", Common::String(4096, u'x'));
    return 0;
  });
  ASSERT_EQ(writer.Wait(), 0);
  EXPECT_EQ(ReadWholeFile(FileOf("S")), before);
}

TEST_F(RegistryFiles, KilledWriterLeavesTheOldOrTheNewFile) {
  SetInNewInstance(u"W", u"v", Str(u"start"));
  // Large values make a write last long enough for the kill to fall into the middle of it.
  const Common::String big_a(200000, u'a'), big_b(200000, u'b');
  for (int round = 0; round < 5; ++round) {
    {
      // The child writes back again and again until it is killed when `writer` ends.
      FileTests::ChildProcess writer([&](int, int to_parent) {
        FileTests::ChildProcess::SendFrom(to_parent);
        for (int i = 0;; ++i) SetInNewInstance(u"W", u"v", Str((i % 2 ? big_a : big_b).c_str()));
        return 0;
      });
      ASSERT_TRUE(writer.Receive());
      // The waits of 20, 35, 50, 65 and 80 ms let the kill hit different moments of the write.
      std::this_thread::sleep_for(std::chrono::milliseconds(20 + 15 * round));
    }
    Common::Error error;
    const Common::RegValueData read = Get(u"W", u"v", &error);
    // The read must succeed in every round. A half-written file at the real name would fail here
    // or give a value that was not stored.
    ASSERT_THAT(error, IsSuccess());
    EXPECT_TRUE(read == Str(u"start") || read == Common::RegValueData(big_a) || read == Common::RegValueData(big_b));
  }
}

// Registry instances of one process on several threads, all writing the same file.
class RegistryConcurrency : public RegistryTest {};

// Record locks do not keep threads of one process apart, so the instances need a further lock
// among themselves. Without it, a write-back could replace the file with one that lacks another
// thread's value.
TEST_F(RegistryConcurrency, InstancesOnThreadsKeepEveryValue) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 5;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      for (int r = 0; r < kRounds; ++r) {
        const Common::String name = u"t" + Common::String(1, static_cast<char16_t>(u'0' + t)) + u"r" +
                                    Common::String(1, static_cast<char16_t>(u'0' + r));
        // The number tells thread and round apart: thread 3 in round 2 stores 32 under t3r2. The
        // names use one digit for each, so both counts must stay at 10 or below.
        SetInNewInstance(u"Shared", name.c_str(), uint32_t(t * 10 + r));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // A new instance reads the 30 values from the file, not from what the threads had in memory.
  std::unique_ptr<Common::RegKey> brand = OpenBrand();
  std::unique_ptr<Common::RegKey> shared;
  ASSERT_THAT(brand->OpenSubkey(u"Shared", shared), IsSuccess());
  for (int t = 0; t < kThreads; ++t) {
    for (int r = 0; r < kRounds; ++r) {
      const Common::String name = u"t" + Common::String(1, static_cast<char16_t>(u'0' + t)) + u"r" +
                                  Common::String(1, static_cast<char16_t>(u'0' + r));
      Common::RegValueData read;
      ASSERT_THAT(Common::ReadValue(*shared, name.c_str(), read), IsSuccess()) << ConvertToUtf8(name);
      EXPECT_TRUE(read == Common::RegValueData(uint32_t(t * 10 + r)));
    }
  }
}

TEST_F(RegistryConcurrency, HandlesOfOneInstanceShareNodesAcrossThreads) {
  std::unique_ptr<Common::RegKey> brand = OpenBrand();
  std::unique_ptr<Common::RegKey> key;
  ASSERT_THAT(brand->CreateSubkey(u"One", key), IsSuccess());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&key, t] {
      for (int i = 0; i < 50; ++i) {
        std::unique_ptr<Common::RegValue> value;
        // Five names from a to e, shifted by the thread number, so the threads keep meeting on the
        // same values.
        const Common::String name(1, static_cast<char16_t>(u'a' + (i + t) % 5));
        // Results are ignored here and below, because another thread may delete the value between
        // two calls. The test asks that handles and nodes survive this, not for a certain content.
        if (key->CreateValue(name.c_str(), value).IsSuccess()) (void)value->SetValue(uint32_t(i));
        if (i % 7 == 0) (void)key->DeleteValue(name.c_str());
        std::unique_ptr<Common::RegKey::ValueIterator> it = key->CreateValueIterator();
        for (; it && it->IsValid(); it->Next()) it->Open();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
}

// Whether /proc/locks shows a lock request of this process waiting on the file at `path`.
bool RequestWaitsOn(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  std::ifstream locks("/proc/locks");
  // The spaces keep process 12 from matching 123, and the colon and space below do the same for
  // the inode number.
  const std::string pid = " " + std::to_string(getpid()) + " ";
  const std::string inode = ":" + std::to_string(info.st_ino) + " ";
  for (std::string line; std::getline(locks, line);) {
    // The arrow marks a request that is still waiting; a lock already held has a line without it.
    if (line.find("->") != std::string::npos && line.find(pid) != std::string::npos &&
        line.find(inode) != std::string::npos) {
      return true;
    }
  }
  return false;
}

TEST_F(RegistryConcurrency, FileWaitingForAnotherProcessesLockHoldsUpNoOtherFile) {
  SetInNewInstance(u"A", u"v", uint32_t{1});
  const std::string locked = FileOf("A");
  // A name whose path hashes like A's in the low bits, so no table of locks by hash bucket
  // separates the two.
  const auto hash_of = [this](const std::string& key) {
    // The low 12 bits give 4096 possible buckets, so a match is expected after some thousand names
    // and the bound of a million is ample.
    return std::hash<Common::String>{}(ConvertLocalToUnicode(FileOf(key).c_str())) & 0xFFF;
  };
  std::string other;
  for (int i = 0; other.empty() && i < 1000000; ++i) {
    if (hash_of("B" + std::to_string(i)) == hash_of("A")) other = "B" + std::to_string(i);
  }
  ASSERT_FALSE(other.empty());
  const Common::String other_key = ConvertLocalToUnicode(other.c_str());
  // The lock must come from another process, since one held by this process would not make its own
  // threads wait.
  FileTests::ChildProcess holder([&](int from_parent, int to_parent) {
    if (LockAsAWriterDoes(locked) < 0) return 1;
    FileTests::ChildProcess::SendFrom(to_parent);
    FileTests::ChildProcess::ReceiveAt(from_parent);
    return 0;
  });
  ASSERT_TRUE(holder.Receive());  // A is locked
  std::thread waiting([this] { SetInNewInstance(u"A", u"v", uint32_t{2}); });
  bool seen_waiting = false;
  for (int i = 0; i < 6000 && !seen_waiting; ++i) {
    // Starting the second write before the first one really waits would prove nothing, so the test
    // polls the kernel's list for up to 60 seconds.
    seen_waiting = RequestWaitsOn(locked);
    if (!seen_waiting) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(seen_waiting);
  std::atomic<bool> written{false};
  std::thread writer([&] {
    SetInNewInstance(other_key.c_str(), u"v", uint32_t{3});
    written = true;
  });
  // Waits up to 30 seconds. A writer held up behind A would use up this time instead of hanging
  // the test.
  for (int i = 0; i < 3000 && !written; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Taken before the lock is released, because afterwards a writer that had been held up could
  // finish too and hide the fault.
  const bool written_while_locked = written;
  // This has to come before the joins: the waiting thread cannot end while the child holds the
  // lock.
  holder.Send();  // A is unlocked
  writer.join();
  waiting.join();
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_TRUE(written_while_locked);
  EXPECT_TRUE(Get(other_key.c_str(), u"v") == Common::RegValueData(uint32_t{3}));
  EXPECT_TRUE(Get(u"A", u"v") == Common::RegValueData(uint32_t{2}));
}

}  // namespace
}  // namespace RegistryTests
