// Allocation of the small objects of in-memory unit trees (units, traits, properties and their
// containers) from per-thread chunks.
//
//   class Holder {
//    public:
//     static void* operator new(std::size_t size) { return Lyx::Detail::AllocateUnitBlock(size); }
//     static void operator delete(void* block, std::size_t size) noexcept {
//       Lyx::Detail::FreeUnitBlock(block, size);
//     }
//   };
#pragma once
#include <cstddef>
#include <limits>
#include <new>

namespace Lyx::Detail {

// The size and alignment of a chunk (small enough for the C allocator to give an aligned one
// from its heap at little more than its size), and the largest block taken from one.
inline constexpr std::size_t kUnitChunkSize = 32 * 1024;
inline constexpr std::size_t kLargestChunkBlock = 2048;
// Chunks a thread keeps for its next allocations once every block in them is freed.
inline constexpr std::size_t kPooledChunksPerThread = 16;

// A block of at least `size` bytes, aligned for any object. Blocks of up to kLargestChunkBlock
// bytes are cut from the calling thread's current chunk: a small one freed on this thread
// while its chunk is current serves the next allocation of its size class; a new chunk comes
// from the thread's pool or from ::operator new, which may throw std::bad_alloc (nothing is
// then allocated). Larger blocks come from ::operator new.
void* AllocateUnitBlock(std::size_t size);

// Frees a block that AllocateUnitBlock(`size`) returned, on any thread. Each chunk counts its
// live blocks; when the last one is freed and the chunk is no thread's current one, it goes to
// the freeing thread's pool, or back to ::operator delete when the pool is full or the thread
// has ended. A thread's pool and current chunk are let go when it ends, so memory held once
// every block is freed is at most (kPooledChunksPerThread + 1) chunks per living thread.
// Under AddressSanitizer every block comes from ::operator new and goes back at once, so a use
// after free stays visible.
void FreeUnitBlock(void* block, std::size_t size) noexcept;

// Chunks taken from ::operator new and not yet returned, on all threads (0 under
// AddressSanitizer); for tests and measurements.
std::size_t UnitChunksHeld() noexcept;

// A standard allocator over the same blocks, for the containers of in-memory units. All
// instances are interchangeable.
template <typename T>
struct UnitBlockAllocator {
  using value_type = T;

  UnitBlockAllocator() = default;
  template <typename U>
  UnitBlockAllocator(const UnitBlockAllocator<U>&) noexcept {}  // NOLINT: rebinding converts implicitly

  T* allocate(std::size_t count) {
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateUnitBlock(count * sizeof(T)));
  }
  void deallocate(T* block, std::size_t count) noexcept { FreeUnitBlock(block, count * sizeof(T)); }

  template <typename U>
  bool operator==(const UnitBlockAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace Lyx::Detail
