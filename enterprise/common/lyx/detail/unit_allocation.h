// Allocation of the small objects of in-memory unit trees (units, traits, properties) through
// per-thread caches of freed blocks.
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

// A block of at least `size` bytes, aligned for any object. Blocks of up to 256 bytes come from
// the calling thread's cache of freed blocks of their size class when it has one, else from
// ::operator new, which may throw std::bad_alloc.
void* AllocateUnitBlock(std::size_t size);

// Frees a block that AllocateUnitBlock(`size`) returned, on any thread. The calling thread keeps
// up to 512 KiB of freed small blocks for its next allocations and returns the rest, and its
// whole cache when it ends, to ::operator delete. Under AddressSanitizer nothing is cached, so
// a use after free stays visible.
void FreeUnitBlock(void* block, std::size_t size) noexcept;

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
