// Defaults of the file interfaces and the exact-read and exact-write helpers.
#include "core/include/file/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "tests/support/error_matchers.h"

namespace {

using TestSupport::HasCode;

// A file over a string that reads and writes at most `limit` bytes a call, and can fail.
class StringFile : public rio_file {
 public:
  // A pending failure stops the transfer before anything moves, so the first failure is kept until
  // the caller clears it.
  void Read(void* buffer, uint64_t size, uint64_t* done) override {
    *done = 0;
    if (HasPendingFailure()) return;
    if (fail) {
      error = Common::Error(0x40001, COMMON_ERROR_LOCATION());
      return;
    }
    // For "abc" at position 0, a request for 4 bytes with limit 1000 gives min(4, 1000, 3) = 3: a
    // short read without a failure.
    const uint64_t count = std::min({size, limit, contents.size() - position});
    std::memcpy(buffer, contents.data() + position, count);
    position += count;
    *done = count;
  }
  void Write(const void* data, uint64_t size, uint64_t* done) override {
    *done = 0;
    if (HasPendingFailure()) return;
    if (fail) {
      error = Common::Error(0x40003, COMMON_ERROR_LOCATION());
      return;
    }
    const uint64_t count = std::min(size, limit);
    // replace cuts the replaced range at the end of the string, so a write that crosses the end
    // overwrites what is there and appends the rest.
    contents.replace(position, count, static_cast<const char*>(data), count);
    position += count;
    *done = count;
  }
  uint64_t Seek(uint64_t p) override { return position = p; }
  // A negative step is converted to unsigned and wraps, which moves the position back as intended.
  uint64_t SeekCurrent(int64_t d) override { return position += d; }
  uint64_t SeekEnd(int64_t d) override { return position = contents.size() + d; }
  void Truncate(uint64_t size) override { contents.resize(size); }

  std::string contents;
  uint64_t position = 0;
  // Larger than any transfer in these tests, so only a lowered limit causes short writes.
  uint64_t limit = 1000;
  bool fail = false;
};

TEST(FileDefaults, GetSizeKeepsThePosition) {
  StringFile file;
  file.contents = "0123456789";
  file.Seek(4);
  // StringFile has no GetSize of its own; the default has to find the size through the seek
  // methods and then restore position 4.
  EXPECT_EQ(file.GetSize(), 10u);
  EXPECT_EQ(file.position, 4u);
  file.Rewind();
  EXPECT_EQ(file.position, 0u);
}

TEST(FileDefaults, LocksAreUnsupportedButKeepAPendingFailure) {
  StringFile file;
  file.LockShared(0, 0, false);
  EXPECT_THAT(file.error, HasCode(0x4000eu));
  EXPECT_STREQ(file.error.GetLocation().function, "LockShared");
  // Needed between the calls: a lock request leaves a pending failure alone, so the next function
  // name would not be recorded.
  file.error = Common::Success;
  file.LockExclusive(0, 0, true);
  EXPECT_STREQ(file.error.GetLocation().function, "LockExclusive");
  file.error = Common::Success;
  file.Unlock(0, 0);
  EXPECT_STREQ(file.error.GetLocation().function, "Unlock");

  file.error = Common::Error(0x40001, COMMON_ERROR_LOCATION());
  file.LockShared(0, 0, false);
  file.LockExclusive(0, 0, false);
  file.Unlock(0, 0);
  file.IOCTL(nullptr);
  EXPECT_THAT(file.error, HasCode(0x40001u));
  file.Flush();
  EXPECT_THAT(file.error, HasCode(0x40001u));
}

TEST(ExactHelpers, ShortTransfersBecomeTheirCodes) {
  StringFile file;
  file.contents = "abc";
  char buffer[8];
  Read(file, buffer, 3);
  EXPECT_TRUE(file.error.IsSuccess());
  // The first read left the position at 3, where nothing is left to read.
  file.Rewind();
  Read(file, buffer, 4);
  EXPECT_THAT(file.error, HasCode(0x40002u));
  EXPECT_STREQ(file.error.GetLocation().function, "Read");

  file.error = Common::Success;
  // Only 2 of the 3 bytes are taken, and the helper turns that into 0x40004.
  file.limit = 2;
  Write(file, "xyz", 3);
  EXPECT_THAT(file.error, HasCode(0x40004u));
  EXPECT_STREQ(file.error.GetLocation().function, "Write");
}

TEST(ExactHelpers, TheFilesOwnFailureWins) {
  StringFile file;
  file.fail = true;
  char buffer[4];
  // The failing call also reports 0 bytes, which looks like a short read; the helper must keep
  // 0x40001 and not replace it with 0x40002.
  Read(file, buffer, 4);
  EXPECT_THAT(file.error, HasCode(0x40001u));
  file.error = Common::Success;
  Write(file, "ab", 2);
  EXPECT_THAT(file.error, HasCode(0x40003u));
}

}  // namespace
