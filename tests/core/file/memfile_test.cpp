// The memory file: contents, positions, the 1 GiB limit and exhausted memory.
#include "core/file/memfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "tests/support/error_matchers.h"

namespace Common {
namespace {

using TestSupport::HasCode;

// An empty file has null data, from which a string must not be built. The size is passed
// explicitly because the contents may hold zero bytes.
std::string Contents(MemoryFile& file) {
  const void* data = file.GetData();
  return data == nullptr ? std::string() : std::string(static_cast<const char*>(data), file.GetSize());
}

TEST(MemoryFile, StartsEmpty) {
  std::unique_ptr<MemoryFile> file(CreateMemoryFile());
  EXPECT_EQ(file->GetSize(), 0u);
  EXPECT_EQ(file->GetData(), nullptr);
  char buffer[4];
  // Starts at 7 to show that Read sets the count even when there is nothing to read.
  uint64_t done = 7;
  file->Read(buffer, 4, &done);
  EXPECT_EQ(done, 0u);
  EXPECT_TRUE(file->error.IsSuccess());
}

TEST(MemoryFile, WritesReadsAndFillsGapsWithZeros) {
  std::unique_ptr<MemoryFile> file(CreateMemoryFile());
  // Seeking past the end is allowed and does not grow the file; the write that follows fills bytes
  // 0 to 9 with zeros.
  file->Seek(10);
  uint64_t done = 0;
  file->Write("abc", 3, &done);
  EXPECT_EQ(done, 3u);
  EXPECT_EQ(file->SeekCurrent(0), 13u);
  EXPECT_EQ(Contents(*file), std::string(10, '\0') + "abc");

  // Position 11 holds "b", so the four bytes cover 11 to 14: they replace "b" and "c" and take the
  // size from 13 to 15.
  file->Seek(11);
  file->Write("XYZW", 4, &done);  // overwrites one byte and grows by three
  EXPECT_EQ(Contents(*file), std::string(10, '\0') + "aXYZW");

  char buffer[8] = {};
  // Three bytes remain from 12 to the end at 15, so a request for 8 gives 3 and the next one 0.
  file->Seek(12);
  file->Read(buffer, sizeof buffer, &done);
  EXPECT_EQ(done, 3u);
  EXPECT_EQ(std::string(buffer, 3), "YZW");
  file->Read(buffer, sizeof buffer, &done);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(file->SeekEnd(-2), 13u);
  file->Read(buffer, 0, &done);
  EXPECT_EQ(done, 0u);
}

TEST(MemoryFile, NegativePositionsTransferNothing) {
  std::unique_ptr<MemoryFile> file(CreateMemoryFile());
  uint64_t done = 0;
  file->Write("abc", 3, &done);
  // Becomes the largest 64-bit value, which the file treats as position -1: transfers give 0 bytes
  // and no failure.
  file->Seek(static_cast<uint64_t>(-1));
  char buffer[4];
  file->Read(buffer, 4, &done);
  EXPECT_EQ(done, 0u);
  file->Write("x", 1, &done);
  EXPECT_EQ(done, 0u);
  EXPECT_TRUE(file->error.IsSuccess());
  EXPECT_EQ(Contents(*file), "abc");
  // Size 3 minus 5 gives -2, so a negative position can also come from a relative seek.
  file->SeekEnd(-5);
  file->Write("x", 1, &done);
  EXPECT_EQ(done, 0u);
}

TEST(MemoryFile, TruncateShrinksAndZeroFills) {
  std::unique_ptr<MemoryFile> file(CreateMemoryFile());
  uint64_t done = 0;
  file->Write("abcdef", 6, &done);
  file->Truncate(2);
  EXPECT_EQ(Contents(*file), "ab");
  EXPECT_EQ(file->SeekCurrent(0), 6u);  // the position stays
  // Growing again must zero bytes 2 to 4, which held "cde" before the shrink.
  file->Truncate(5);
  EXPECT_EQ(Contents(*file), std::string("ab\0\0\0", 5));  // old bytes do not come back
  // The position is still 6 while the size is 5, so byte 5 is filled with zero and "Z" lands at 6,
  // for a size of 7.
  file->Write("Z", 1, &done);
  EXPECT_EQ(Contents(*file), std::string("ab\0\0\0\0Z", 7));
}

TEST(MemoryFile, TruncateToTheSameSizeDoesNothingEvenWithAPendingFailure) {
  std::unique_ptr<MemoryFile> file(CreateMemoryFile());
  uint64_t done = 0;
  file->Write("ab", 2, &done);
  file->error = Error(0x40001, COMMON_ERROR_LOCATION());
  file->Truncate(2);
  file->Truncate(0);  // pending: nothing
  EXPECT_THAT(file->error, HasCode(0x40001u));
  EXPECT_EQ(file->GetSize(), 2u);
}

TEST(MemoryFile, ExhaustedMemoryChangesNothing) {
  std::unique_ptr<MemoryFile> file(CreateMemoryFile());
  uint64_t done = 0;
  file->Write("ab", 2, &done);
  // The switch stays on until it is reset, so it must be turned off before the test ends or later
  // tests could not grow their files.
  Detail::SetMemoryFileGrowthFails(true);
  // Far more than the two bytes held, so that the write has to grow the buffer.
  std::string big(4096, 'x');
  file->Write(big.data(), big.size(), &done);
  EXPECT_EQ(done, 0u);
  EXPECT_THAT(file->error, HasCode(0x40006u));
  EXPECT_STREQ(file->error.GetLocation().function, "Write");
  EXPECT_EQ(file->SeekCurrent(0), 2u);
  // Truncate does nothing while a failure is pending, so without this the second check would only
  // see the code left by Write.
  file->error = Success;
  file->Truncate(1 << 20);
  EXPECT_THAT(file->error, HasCode(0x40006u));
  EXPECT_STREQ(file->error.GetLocation().function, "Truncate");
  Detail::SetMemoryFileGrowthFails(false);
  EXPECT_EQ(Contents(*file), "ab");
}

TEST(MemoryFile, LocksAndRequestsAreUnsupported) {
  std::unique_ptr<MemoryFile> file(CreateMemoryFile());
  file->LockExclusive(0, 0, false);
  EXPECT_THAT(file->error, HasCode(0x4000eu));
}

// The limit cases grow the buffer to 1 GiB of address space; calloc hands out untouched zero
// pages, so little of it becomes resident.
TEST(MemoryFileLimit, WritesStopAndTruncateRefusesBeyondOneGibibyte) {
  {
    std::unique_ptr<MemoryFile> file(CreateMemoryFile());
    // Two bytes fit below the limit, so 2 of the 5 are written and no failure is set.
    file->Seek(kMemoryFileLimit - 2);
    uint64_t done = 0;
    file->Write("abcde", 5, &done);
    EXPECT_EQ(done, 2u);
    EXPECT_TRUE(file->error.IsSuccess());
    EXPECT_EQ(file->GetSize(), 0x40000000u);
    const auto* data = static_cast<const char*>(file->GetData());
    // The last three bytes: one zero from the gap, then the two that were written.
    EXPECT_EQ(std::string(data + 0x40000000 - 3, 3), std::string("\0ab", 3));

    file->Write("x", 1, &done);  // at the limit: nothing, no failure
    EXPECT_EQ(done, 0u);
    EXPECT_TRUE(file->error.IsSuccess());
    // The exact-write helper, unlike the method, turns the silent short write into 0x40004.
    Write(*file, "x", 1);
    EXPECT_THAT(file->error, HasCode(0x40004u));
  }
  {
    std::unique_ptr<MemoryFile> file(CreateMemoryFile());
    file->Truncate(0x40000000);
    EXPECT_TRUE(file->error.IsSuccess());
    EXPECT_EQ(file->GetSize(), 0x40000000u);
    // Exactly the limit is accepted, one byte more is refused and leaves the size alone.
    file->Truncate(0x40000001);
    EXPECT_THAT(file->error, HasCode(0x40003u));
    EXPECT_EQ(file->GetSize(), 0x40000000u);
    uint64_t done = 0;
    file->Seek(0);
    // The refusal is still pending, so even a write well inside the file transfers nothing and
    // byte 0 stays zero.
    file->Write("a", 1, &done);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(static_cast<const char*>(file->GetData())[0], 0);
  }
}

}  // namespace
}  // namespace Common
