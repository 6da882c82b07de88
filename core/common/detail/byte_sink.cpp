// Byte sinks.
#include "core/common/detail/byte_sink.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace Common::Detail {

bool GrowableByteSink::Write(const void* data, uint32_t count) {
  const uint64_t needed = uint64_t{size_} + count;
  if (needed > std::numeric_limits<uint32_t>::max()) return false;
  if (needed > capacity_) {
    const uint64_t grown = std::max<uint64_t>(uint64_t{capacity_} + capacity_ / 2, needed);
    const auto capacity = static_cast<uint32_t>(std::min<uint64_t>(grown, std::numeric_limits<uint32_t>::max()));
    auto bytes = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    if (size_ != 0) std::memcpy(bytes.get(), bytes_.get(), size_);
    bytes_ = std::move(bytes);
    capacity_ = capacity;
  }
  if (count != 0) {
    if (data != nullptr) {
      std::memcpy(bytes_.get() + size_, data, count);
    } else {
      std::memset(bytes_.get() + size_, 0, count);
    }
  }
  size_ = static_cast<uint32_t>(needed);
  return true;
}

void GrowableByteSink::WriteAt(uint32_t offset, const void* data, uint32_t count) {
  if (offset >= size_) return;
  const uint32_t fitting = std::min(count, size_ - offset);
  if (fitting == 0) return;
  if (data != nullptr) {
    std::memcpy(bytes_.get() + offset, data, fitting);
  } else {
    std::memset(bytes_.get() + offset, 0, fitting);
  }
}

std::unique_ptr<uint8_t[]> GrowableByteSink::Release() {
  size_ = 0;
  capacity_ = 0;
  return std::move(bytes_);
}

}  // namespace Common::Detail
