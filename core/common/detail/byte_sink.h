// Byte sinks: where the error byte-form writer sends its bytes.
#pragma once
#include <cstdint>
#include <memory>

namespace Common::Detail {

// Receives bytes in order. Not copyable.
class ByteSink {
 public:
  ByteSink() = default;
  ByteSink(const ByteSink&) = delete;
  ByteSink& operator=(const ByteSink&) = delete;

  // Appends `count` bytes of `data`, or `count` zero bytes when `data` is null. False when the
  // sink refuses; nothing is appended then.
  virtual bool Write(const void* data, uint32_t count) = 0;
  // Overwrites `count` bytes at `offset` with `data` (zeros when null); the range must lie
  // within what was written, any part beyond it is ignored.
  virtual void WriteAt(uint32_t offset, const void* data, uint32_t count) = 0;
  // Bytes written so far.
  virtual uint32_t Size() const = 0;
  virtual ~ByteSink() = default;
};

// Keeps the bytes in one array that grows to the larger of 1.5 times its capacity and the
// size needed. Refuses a Write only when the size would pass 4 GiB - 1 bytes.
class GrowableByteSink final : public ByteSink {
 public:
  GrowableByteSink() = default;

  bool Write(const void* data, uint32_t count) override;
  void WriteAt(uint32_t offset, const void* data, uint32_t count) override;
  uint32_t Size() const override { return size_; }

  uint32_t Capacity() const { return capacity_; }
  // Hands the array over (null when nothing was written); the sink is empty afterwards.
  std::unique_ptr<uint8_t[]> Release();

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
};

}  // namespace Common::Detail
