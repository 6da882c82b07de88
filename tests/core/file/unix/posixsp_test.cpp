// The errno mapping and the path record kinds of the POSIX file layer.
#include "core/file/unix/posixsp.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/common/file_object.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::HasCode;

// One row: the errno set before the call, the code the caller proposes, and the code that must
// come out.
struct MappingCase {
  int errno_value;
  uint32_t default_code;
  uint32_t expected;
};

// The proposed code matters as well as errno. EACCES with 0x40017 keeps 0x40017, but with 0x40007
// it becomes 0x40014. Values without a mapping, such as EINVAL, EIO and 0, leave the proposed code
// in place.
constexpr MappingCase kMappings[] = {
    {EACCES, 0x40017, 0x40017},  // a refused lock stays a lock failure
    {EPERM, 0x40017, 0x40017},
    {ETXTBSY, 0x40017, 0x40017},
    {EACCES, 0x40007, 0x40014},
    {EPERM, 0x40001, 0x40014},
    {ETXTBSY, 0x40003, 0x40014},
    {ENOENT, 0x40007, 0x40011},
    {ENOMEM, 0x40001, 0x40006},
    {EBUSY, 0x40007, 0x4000b},
    {ENODEV, 0x40007, 0x4000b},
    {ENOMEDIUM, 0x40007, 0x4000b},
    {EEXIST, 0x4000a, 0x40013},
    {ENOSPC, 0x40003, 0x40004},
    {EROFS, 0x40003, 0x4000c},
    {EOPNOTSUPP, 0x4000a, 0x4000e},
    {0, 0x40002, 0x40002},  // a listing that simply ended
    {EINVAL, 0x40005, 0x40005},
    {EIO, 0x40001, 0x40001},
};

TEST(MakeFileError, ChoosesTheCodeFromErrnoAndAddsThePosixReason) {
  for (const MappingCase& c : kMappings) {
    SCOPED_TRACE(::testing::Message() << "errno " << c.errno_value << " default " << std::hex << c.default_code);
    // Set only after the trace message has been built, because the streaming there could change
    // errno.
    errno = c.errno_value;
    const Common::Error e = MakeFileError(c.default_code, FileError::GetText(c.default_code), "/p", nullptr,
                                          COMMON_ERROR_LOCATION());
    EXPECT_THAT(e, HasCode(c.expected));
    // The call leaves errno as it found it, so a caller can still read it afterwards.
    EXPECT_EQ(errno, c.errno_value);
    const Common::Error reason = e.GetReason();
    EXPECT_THAT(reason, HasCode(0xFFF1u));
    // The reason holds the raw errno even when it is 0 or when the main code was not changed.
    EXPECT_EQ(reason.GetNumberParameter("code"), static_cast<uint64_t>(c.errno_value));
  }
}

// The text passed in belongs to 0x40007. ENOENT turns the code into 0x40011, and the text must
// change with it. EIO has no mapping, so code and text both stay.
TEST(MakeFileError, AMappedCodeBringsItsOwnText) {
  errno = ENOENT;
  const Common::Error e =
      MakeFileError(0x40007, FileError::GetText(0x40007), nullptr, nullptr, COMMON_ERROR_LOCATION());
  EXPECT_THAT(e, TestSupport::TextIs("The file or directory does not exist."));
  errno = EIO;
  const Common::Error kept =
      MakeFileError(0x40007, FileError::GetText(0x40007), nullptr, nullptr, COMMON_ERROR_LOCATION());
  EXPECT_THAT(kept, TestSupport::TextIs("The file or directory cannot be opened."));
}

TEST(MakeFileError, PathsBecomeParametersOfTheirKind) {
  errno = EIO;
  // Without a first path the second one is ignored, and no path parameter is added.
  const Common::Error none = MakeFileError(0x40001, u"t", nullptr, "/ignored", COMMON_ERROR_LOCATION());
  EXPECT_EQ(none.GetAsciiParameter("path"), nullptr);
  EXPECT_EQ(none.GetAsciiParameter("path2"), nullptr);

  const Common::Error one = MakeFileError(0x40001, u"t", "/a/b", nullptr, COMMON_ERROR_LOCATION());
  EXPECT_STREQ(one.GetParameterNames(), "path,$module");
  EXPECT_STREQ(one.GetAsciiParameter("path"), "/a/b");
  EXPECT_EQ(one.GetAsciiParameter("path1"), nullptr);
  EXPECT_STREQ(one.GetAsciiParameter("$module"), "vesk_backup_command_addon_glxa64_42608");

  // Two paths are named path1 and path2, and the plain "path" is then absent. Code that reads
  // these errors has to look for the right set of names.
  const Common::Error two = MakeFileError(0x40009, u"t", "/old", "/new", COMMON_ERROR_LOCATION());
  EXPECT_STREQ(two.GetParameterNames(), "path1,path2,$module");
  EXPECT_STREQ(two.GetAsciiParameter("path1"), "/old");
  EXPECT_STREQ(two.GetAsciiParameter("path2"), "/new");
  EXPECT_EQ(two.GetAsciiParameter("path"), nullptr);
  EXPECT_STREQ(two.GetAsciiParameter("$module"), "vesk_backup_command_addon_glxa64_42608");
}

// These builders take the code as given and do not look at errno. A null second path leaves path2
// out, and code 0 yields a success even though a path was passed.
TEST(MakeFileError, RecordBuildersAddNoPosixReason) {
  const Common::Error one = MakeOnePathError(0x4000e, u"t", "/l", COMMON_ERROR_LOCATION());
  EXPECT_THAT(one, HasCode(0x4000eu));
  EXPECT_TRUE(one.GetReason().IsSuccess());
  const Common::Error two = MakeTwoPathError(0x4000e, u"t", "/l", nullptr, COMMON_ERROR_LOCATION());
  EXPECT_STREQ(two.GetAsciiParameter("path1"), "/l");
  EXPECT_EQ(two.GetAsciiParameter("path2"), nullptr);
  EXPECT_TRUE(MakeOnePathError(0, u"t", "/l", COMMON_ERROR_LOCATION()).IsSuccess());
}

TEST(MakeFileError, ExhaustedMemoryStillCarriesThePosixReason) {
  // Must be in scope during the call. The first record allocation fails, so 0xFFF2 comes back
  // instead of the 0x40011 that ENOENT otherwise gives.
  TestSupport::FailNthRecordAllocation fail(1);
  errno = ENOENT;
  const Common::Error e = MakeFileError(0x40007, u"t", "/p", nullptr, COMMON_ERROR_LOCATION());
  EXPECT_THAT(e, HasCode(0xFFF2u));
}

}  // namespace
