// Allocation of the small objects of in-memory unit trees.
#include "enterprise/common/lyx/detail/unit_allocation.h"

#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define LYX_UNIT_BLOCK_CACHE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LYX_UNIT_BLOCK_CACHE 0
#endif
#endif
#ifndef LYX_UNIT_BLOCK_CACHE
#define LYX_UNIT_BLOCK_CACHE 1
#endif

namespace Lyx::Detail {
namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kClassCount = 16;  // 16, 32, ... 256 bytes
constexpr std::size_t kLargestCached = kGranule * kClassCount;
[[maybe_unused]] constexpr std::size_t kCachedBytesPerThread = 512 * 1024;  // unused without the cache

static_assert(kGranule >= alignof(std::max_align_t), "every class size keeps the fundamental alignment");

constexpr std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kGranule; }
constexpr std::size_t ClassSize(std::size_t size_class) { return (size_class + 1) * kGranule; }

#if LYX_UNIT_BLOCK_CACHE

// A freed block holds the link to the next one.
struct FreeBlock {
  FreeBlock* next;
};

// Trivially destructible, so it stays usable while the thread's other thread-local objects
// are destroyed; the releaser below empties it.
struct ThreadCache {
  FreeBlock* heads[kClassCount];
  std::size_t cached_bytes;
  bool releaser_armed;
  bool released;
};

constinit thread_local ThreadCache t_cache{};

void Drain(ThreadCache& cache) noexcept {
  for (FreeBlock*& head : cache.heads) {
    while (head != nullptr) {
      FreeBlock* next = head->next;
      ::operator delete(static_cast<void*>(head));
      head = next;
    }
  }
  cache.cached_bytes = 0;
}

// Returns the thread's cache when the thread ends; blocks freed after that are not cached.
struct CacheReleaser {
  ~CacheReleaser() {
    Drain(t_cache);
    t_cache.released = true;
  }
  void Arm() const noexcept {}
};

thread_local CacheReleaser t_releaser;

#endif

}  // namespace

void* AllocateUnitBlock(std::size_t size) {
  if (size > kLargestCached) return ::operator new(size);
  const std::size_t size_class = ClassOf(size);
#if LYX_UNIT_BLOCK_CACHE
  ThreadCache& cache = t_cache;
  if (FreeBlock* block = cache.heads[size_class]) {
    cache.heads[size_class] = block->next;
    cache.cached_bytes -= ClassSize(size_class);
    return block;
  }
#endif
  // Every block of a class has the class's size, so any freed one serves any size of it.
  return ::operator new(ClassSize(size_class));
}

void FreeUnitBlock(void* block, std::size_t size) noexcept {
  if (block == nullptr) return;
#if LYX_UNIT_BLOCK_CACHE
  ThreadCache& cache = t_cache;
  if (size <= kLargestCached && !cache.released) {
    const std::size_t size_class = ClassOf(size);
    const std::size_t bytes = ClassSize(size_class);
    if (cache.cached_bytes + bytes <= kCachedBytesPerThread) {
      if (!cache.releaser_armed) {
        cache.releaser_armed = true;
        t_releaser.Arm();  // constructs it, so that it runs when the thread ends
      }
      FreeBlock* freed = static_cast<FreeBlock*>(block);
      freed->next = cache.heads[size_class];
      cache.heads[size_class] = freed;
      cache.cached_bytes += bytes;
      return;
    }
  }
#else
  (void)size;
#endif
  ::operator delete(block);
}

}  // namespace Lyx::Detail
