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

// A unit arena: the blocks of one tree made at once, cut in order from chunks of their
// own and let go together. The tree's root owns it; when nothing in the tree was changed or
// deleted since the tree was made, releasing the root frees the arena in one step, running only
// the cleanups registered for what its objects hold outside it; otherwise the tree is destroyed
// as any other, then the arena freed. Nothing of an arena's tree can leave it (units are owned by
// exactly one holder and never handed out), so no block outlives its arena.
struct UnitArena;

// A new arena, null where blocks never come from chunks (AddressSanitizer). Throws
// std::bad_alloc.
UnitArena* NewUnitArena();

// While it lives, the calling thread's unit blocks come from `arena` (nothing changes when it
// is null): a small block freed meanwhile serves a later one of its size; one freed later stays
// taken until the arena goes. Blocks larger than kLargestChunkBlock come from ::operator new
// and are recorded. Scopes do not nest.
class UnitArenaScope {
 public:
  explicit UnitArenaScope(UnitArena* arena) noexcept;
  ~UnitArenaScope();
  UnitArenaScope(const UnitArenaScope&) = delete;
  UnitArenaScope& operator=(const UnitArenaScope&) = delete;

 private:
  UnitArena* previous_;
};

// Has the one-step release of `arena` call `destroy(object)`, which frees what `object` holds
// outside the arena. Throws std::bad_alloc with nothing registered.
void AddArenaCleanup(UnitArena* arena, void* object, void (*destroy)(void*));

// What an object of an arena's tree makes outside the arena once the tree is made (a text
// made when first asked for), for the one-step release to free with `destroy(extra)`. The
// object frees it itself when destroyed as any other.
struct ArenaExtra {
  ArenaExtra* next = nullptr;
  void (*destroy)(ArenaExtra* extra) = nullptr;
};

// Has the one-step release of the arena of the in-memory object at `block` (a small unit
// block) free `extra`; nothing for a block of no arena. Any number of threads that read the
// tree may call at once; takes no memory.
void AddArenaExtra(const void* block, ArenaExtra* extra) noexcept;

// The tree of `arena` is made: changes from now on count (see NoteArenaChange).
void SealUnitArena(UnitArena* arena) noexcept;

// Frees `arena` and its blocks without destroying anything in them, for a tree whose objects
// are already destroyed (a failed build). Null does nothing.
void DeleteUnitArena(UnitArena* arena) noexcept;

// Releases the arena of the tree whose root lies at `root`: when the tree is as it was made,
// runs the cleanups and frees the recorded large blocks; else `destroy(root)` destroys it as
// any tree. Then frees the arena.
void ReleaseUnitArena(void* root, void (*destroy)(void*)) noexcept;

// For in-memory objects whose block lies in an arena, at `block`: something of the tree may
// change (ignored while the tree is made), or an object of it is deleted.
void NoteArenaChange(const void* block) noexcept;
void NoteArenaDrop(const void* block) noexcept;
// The calling thread's arena in scope, if any, gets an object that holds memory its one-step
// release would not free: the tree is then destroyed as any other.
void NoteArenaOutsideMemory() noexcept;

// Whether `block`, a block of an in-memory object that some arena's tree made, lies in `arena`.
bool InUnitArena(const void* block, const UnitArena* arena) noexcept;
// The tree of `arena` holds something its one-step release would not free, or lost something:
// it is destroyed as any other.
void MarkUnitArenaChanged(UnitArena* arena) noexcept;

// Chunks held by arenas that are not yet freed, on all threads; for tests and measurements.
std::size_t UnitArenaChunksHeld() noexcept;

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
