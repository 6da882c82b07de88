// The memory file: one zero-initialised buffer whose unused tail is always zero, so growing
// within it needs no filling and fresh space comes zeroed from calloc.
#include "core/file/memfile.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace Common {
namespace {

std::atomic<bool> g_growth_fails{false};

class MemoryFileImpl final : public MemoryFile {
 public:
  MemoryFileImpl() = default;
  ~MemoryFileImpl() override { std::free(data_); }

  void Read(void* buffer, uint64_t size, uint64_t* done) override {
    *done = 0;
    if (HasPendingFailure() || size == 0) return;
    if (position_ < 0 || static_cast<uint64_t>(position_) >= size_) return;
    const uint64_t count = std::min(size, size_ - static_cast<uint64_t>(position_));
    std::memcpy(buffer, data_ + position_, count);
    position_ += static_cast<int64_t>(count);
    *done = count;
  }

  void Write(const void* data, uint64_t size, uint64_t* done) override {
    *done = 0;
    if (HasPendingFailure() || size == 0) return;
    // A negative position counts as beyond the limit.
    if (position_ < 0 || static_cast<uint64_t>(position_) >= kMemoryFileLimit) return;
    const uint64_t start = static_cast<uint64_t>(position_);
    const uint64_t count = std::min(kMemoryFileLimit - start, size);
    const uint64_t end = start + count;
    if (end > size_ && !Reserve(end)) {
      error = FileError::Make(FileError::kOutOfMemory, COMMON_ERROR_LOCATION());
      return;
    }
    // The tail beyond size_ is zero already, so a gap before `start` reads as zero bytes.
    std::memcpy(data_ + start, data, count);
    size_ = std::max(size_, end);
    position_ = static_cast<int64_t>(end);
    *done = count;
  }

  uint64_t GetSize() override { return size_; }

  uint64_t Seek(uint64_t position) override {
    position_ = static_cast<int64_t>(position);
    return position;
  }

  uint64_t SeekCurrent(int64_t delta) override {
    position_ = static_cast<int64_t>(static_cast<uint64_t>(position_) + static_cast<uint64_t>(delta));
    return static_cast<uint64_t>(position_);
  }

  uint64_t SeekEnd(int64_t delta) override {
    position_ = static_cast<int64_t>(size_ + static_cast<uint64_t>(delta));
    return static_cast<uint64_t>(position_);
  }

  void Truncate(uint64_t size) override {
    if (HasPendingFailure() || size == size_) return;
    if (size > kMemoryFileLimit) {
      error = FileError::Make(FileError::kWriteFailed, COMMON_ERROR_LOCATION());
      return;
    }
    if (size < size_) {
      std::memset(data_ + size, 0, size_ - size);  // keeps the unused tail zero
      size_ = size;
      return;
    }
    if (!Reserve(size)) {
      error = FileError::Make(FileError::kOutOfMemory, COMMON_ERROR_LOCATION());
      return;
    }
    size_ = size;
  }

  const void* GetData() override { return size_ == 0 ? nullptr : data_; }

 private:
  // Makes room for `needed` bytes (at most the limit); false when memory runs out.
  bool Reserve(uint64_t needed) {
    if (needed <= capacity_) return true;
    if (g_growth_fails.load(std::memory_order_relaxed)) return false;
    uint64_t wanted = std::min(std::max(needed, capacity_ * 2), kMemoryFileLimit);
    void* grown = std::calloc(static_cast<size_t>(wanted), 1);
    if (grown == nullptr && wanted > needed) {
      wanted = needed;
      grown = std::calloc(static_cast<size_t>(wanted), 1);
    }
    if (grown == nullptr) return false;
    if (size_ != 0) std::memcpy(grown, data_, size_);
    std::free(data_);
    data_ = static_cast<uint8_t*>(grown);
    capacity_ = wanted;
    return true;
  }

  uint8_t* data_ = nullptr;
  uint64_t size_ = 0;
  uint64_t capacity_ = 0;  // bytes from size_ to capacity_ are zero
  int64_t position_ = 0;
};

}  // namespace

MemoryFile* CreateMemoryFile() { return new MemoryFileImpl(); }

namespace Detail {
void SetMemoryFileGrowthFails(bool fails) noexcept { g_growth_fails.store(fails, std::memory_order_relaxed); }
}  // namespace Detail

}  // namespace Common
