// Byte sinks and the writer's stop at a refused write.
#include "core/common/detail/byte_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/error_byte_form.h"

namespace Common::Detail {
namespace {

TEST(GrowableByteSink, GrowsToTheLargerOfOneAndAHalfAndTheNeededSize) {
  GrowableByteSink sink;
  const std::string ten(10, 'x');
  struct Step {
    uint32_t count;
    uint32_t size;
    uint32_t capacity;
  };
  constexpr Step kSteps[] = {{10, 10, 10}, {1, 11, 15}, {4, 15, 15}, {1, 16, 22}, {10, 26, 33}};
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.size);
    ASSERT_TRUE(sink.Write(ten.data(), step.count));
    EXPECT_EQ(sink.Size(), step.size);
    EXPECT_EQ(sink.Capacity(), step.capacity);
  }
}

TEST(GrowableByteSink, NullDataWritesZerosAndWriteAtOverwritesInPlace) {
  GrowableByteSink sink;
  ASSERT_TRUE(sink.Write("abc", 3));
  ASSERT_TRUE(sink.Write(nullptr, 2));
  sink.WriteAt(1, "XYZ", 3);
  sink.WriteAt(4, "pq", 2);  // the byte past the end is ignored
  sink.WriteAt(0, nullptr, 1);
  const uint32_t size = sink.Size();
  const std::unique_ptr<uint8_t[]> bytes = sink.Release();
  EXPECT_EQ(std::vector<uint8_t>(bytes.get(), bytes.get() + size), (std::vector<uint8_t>{0, 'X', 'Y', 'Z', 'p'}));
  EXPECT_EQ(sink.Size(), 0u);
}

// Accepts a fixed number of writes, then refuses every one.
class RefusingSink final : public ByteSink {
 public:
  explicit RefusingSink(int accepted) : accepted_(accepted) {}
  bool Write(const void* data, uint32_t count) override {
    if (accepted_-- <= 0) return false;
    inner_.Write(data, count);
    return true;
  }
  void WriteAt(uint32_t offset, const void* data, uint32_t count) override { inner_.WriteAt(offset, data, count); }
  uint32_t Size() const override { return inner_.Size(); }

 private:
  int accepted_;
  GrowableByteSink inner_;
};

TEST(ErrorByteFormWriter, StopsAtTheFirstRefusedWrite) {
  const Error error(0x0A0B0C0D, ErrorLocation{});
  GrowableByteSink whole;
  ASSERT_TRUE(WriteErrorByteForm(error, whole));
  // Version, code and id are one write each; what was accepted before the refusal stays.
  constexpr uint32_t kSizeAfter[] = {0, 1, 5, 13};
  for (int accepted = 0;; ++accepted) {
    SCOPED_TRACE(accepted);
    RefusingSink sink(accepted);
    if (WriteErrorByteForm(error, sink)) {
      EXPECT_EQ(sink.Size(), whole.Size());
      break;
    }
    if (accepted < 4) {
      EXPECT_EQ(sink.Size(), kSizeAfter[accepted]);
    }
    EXPECT_LT(sink.Size(), whole.Size());
  }
}

}  // namespace
}  // namespace Common::Detail
