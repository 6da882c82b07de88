// The file-layer base object: its last error, the default request answer and taking the error.
#include "core/common/file_object.h"

#include <gtest/gtest.h>

#include "tests/support/error_matchers.h"

namespace {

using TestSupport::HasCode;

class Plain : public file_object {};

TEST(FileObject, DefaultRequestIsUnsupportedUnlessAFailureIsPending) {
  Plain object;
  uint64_t request[2] = {MakeRequestTag("ABCD"), 0};
  object.IOCTL(request);
  EXPECT_THAT(object.error, HasCode(0x4000eu));
  EXPECT_STREQ(object.error.GetLocation().function, "IOCTL");

  object.error = Common::Error(0x40001, COMMON_ERROR_LOCATION());
  object.IOCTL(request);
  EXPECT_THAT(object.error, HasCode(0x40001u));
}

TEST(FileObject, TakeLeavesSuccess) {
  Plain object;
  object.error = Common::Error(0x40011, COMMON_ERROR_LOCATION());
  const Common::Error taken = TakeFileObjectError(object);
  EXPECT_THAT(taken, HasCode(0x40011u));
  EXPECT_TRUE(object.error.IsSuccess());
  EXPECT_FALSE(object.HasPendingFailure());
}

TEST(FileObject, RequestTagPutsTheFirstCharacterLowest) {
  EXPECT_EQ(MakeRequestTag("GUFL"), 0x4c465547ull);  // 'G' 0x47, 'U' 0x55, 'F' 0x46, 'L' 0x4c
  EXPECT_EQ(MakeRequestTag("RSTR"), 0x52545352ull);
}

TEST(FileObject, EveryCodeHasItsOwnText) {
  constexpr uint32_t kCodes[] = {0x40001, 0x40002, 0x40003, 0x40004, 0x40005, 0x40006, 0x40007, 0x40008,
                                 0x40009, 0x4000a, 0x4000b, 0x4000c, 0x4000d, 0x4000e, 0x4000f, 0x40011,
                                 0x40013, 0x40014, 0x40017, 0x40019, 0x4001a, 0x40023};
  for (uint32_t code : kCodes) {
    SCOPED_TRACE(code);
    ASSERT_NE(FileError::GetText(code), nullptr);
    for (uint32_t other : kCodes) {
      if (other == code) continue;
      EXPECT_NE(Common::String(FileError::GetText(code)), FileError::GetText(other));
    }
  }
  EXPECT_EQ(FileError::GetText(0x40010), nullptr);
  EXPECT_EQ(FileError::GetText(0x40012), nullptr);
}

}  // namespace
