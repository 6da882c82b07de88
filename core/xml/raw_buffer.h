// Bytes laid out without initialisation in one block of the C heap, for the text reader's input
// and the text writer's output.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace XmlDetail {

class RawBuffer {
 public:
  RawBuffer() = default;
  ~RawBuffer() { std::free(data_); }
  RawBuffer(const RawBuffer&) = delete;
  RawBuffer& operator=(const RawBuffer&) = delete;

  const char* data() const { return data_; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  // At least `count` writable bytes at the end; Add takes what was written.
  char* Room(size_t count) {
    if (capacity_ - size_ < count) Grow(count);
    return data_ + size_;
  }
  void Add(size_t count) { size_ += count; }
  // Forgets the bytes; a buffer grown past `kept` bytes goes back to the heap.
  void Reset(size_t kept) {
    size_ = 0;
    if (capacity_ > kept) {
      std::free(data_);
      data_ = nullptr;
      capacity_ = 0;
    }
  }

 protected:
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;

 private:
  void Grow(size_t count) {
    if (count > SIZE_MAX / 2 - size_) throw std::bad_alloc();
    size_t capacity = capacity_ < 4096 ? 4096 : capacity_;
    while (capacity - size_ < count) capacity *= 2;
    char* grown = static_cast<char*>(std::realloc(data_, capacity));
    if (grown == nullptr) throw std::bad_alloc();
    data_ = grown;
    capacity_ = capacity;
  }
};

}  // namespace XmlDetail
