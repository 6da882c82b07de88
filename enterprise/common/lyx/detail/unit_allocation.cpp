// Allocation of the small objects of in-memory unit trees from per-thread chunks.
#include "enterprise/common/lyx/detail/unit_allocation.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define LYX_UNIT_CHUNKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LYX_UNIT_CHUNKS 0
#endif
#endif
#ifndef LYX_UNIT_CHUNKS
#define LYX_UNIT_CHUNKS 1
#endif

namespace Lyx::Detail {
namespace {

constexpr std::size_t kGranule = 16;
static_assert(kGranule >= alignof(std::max_align_t), "every block keeps the fundamental alignment");
static_assert((kUnitChunkSize & (kUnitChunkSize - 1)) == 0, "chunks are found by masking a block's address");

#if LYX_UNIT_CHUNKS

// Blocks of up to this size freed into their thread's current chunk are reused at once.
constexpr std::size_t kListedClasses = 16;  // 16, 32, ... 256 bytes
constexpr std::size_t kLargestListed = kGranule * kListedClasses;

// Added to a chunk's live count while it is some thread's current chunk, so that frees on
// other threads never bring it to 0 before its owner lets it go.
constexpr uint64_t kCurrentBias = uint64_t{1} << 62;

std::atomic<std::size_t> g_chunks_held{0};

std::atomic<std::size_t> g_arena_chunks_held{0};

// A freed block holds the link to the next one of its class.
struct FreeBlock {
  FreeBlock* next;
};

// The head of a chunk; its blocks follow. `live` is the only field other threads touch, so it
// has a cache line of its own.
struct Chunk {
  // kCurrentBias minus the frees on threads that did not own it at the time, while it is
  // current; the blocks not yet freed once its owner has let it go.
  alignas(64) std::atomic<uint64_t> live{kCurrentBias};
  // Set while the chunk belongs to an arena, which lets it go; such a chunk is never a thread's
  // current one. Read where `live` is, written only while one thread holds the chunk.
  UnitArena* arena = nullptr;
  // The owner's alone while the chunk is current: blocks handed out and blocks the owner freed.
  alignas(64) uint64_t allocated = 0;
  uint64_t owner_freed = 0;
  unsigned char* bump;
  FreeBlock* free_heads[kListedClasses] = {};
  Chunk* next_in_arena = nullptr;

  Chunk() : bump(reinterpret_cast<unsigned char*>(this) + kFirstBlock) {}

  static constexpr std::size_t kFirstBlock = 256;
  unsigned char* End() { return reinterpret_cast<unsigned char*>(this) + kUnitChunkSize; }
};
static_assert(sizeof(Chunk) <= Chunk::kFirstBlock, "the first block follows the chunk's head");

Chunk* ChunkOf(void* block) {
  return reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t{kUnitChunkSize - 1});
}

// Trivially destructible, so it stays usable while the thread's other thread-local objects
// are destroyed; the releaser below empties it.
struct ThreadState {
  Chunk* current;
  Chunk* pool[kPooledChunksPerThread];
  std::size_t pooled;
  bool releaser_armed;
  bool released;
  // The arena in scope, which serves every block while set.
  UnitArena* arena;
};

constinit thread_local ThreadState t_state{};

void DeleteChunk(Chunk* chunk) noexcept {
  chunk->~Chunk();
  ::operator delete(static_cast<void*>(chunk), std::align_val_t{kUnitChunkSize});
  g_chunks_held.fetch_sub(1, std::memory_order_relaxed);
}

// Lets the thread's pool and current chunk go when the thread ends; chunks emptied after that
// go back to ::operator delete.
struct ChunkReleaser {
  ~ChunkReleaser();
  void Arm() const noexcept {}
};

thread_local ChunkReleaser t_releaser;

void ArmReleaser(ThreadState& state) noexcept {
  if (state.releaser_armed) return;
  state.releaser_armed = true;
  t_releaser.Arm();  // constructs it, so that it runs when the thread ends
}

// A chunk every block of which is freed and which is no thread's current one, on the thread
// that freed its last block or let it go.
void Release(Chunk* chunk) noexcept {
  ThreadState& state = t_state;
  if (state.released || state.pooled == kPooledChunksPerThread) return DeleteChunk(chunk);
  ArmReleaser(state);
  state.pool[state.pooled++] = chunk;
}

// The owner lets its current chunk go: the blocks it handed out and did not free stay counted.
void Retire(Chunk* chunk) noexcept {
  const uint64_t unneeded = kCurrentBias - chunk->allocated + chunk->owner_freed;
  if (chunk->live.fetch_sub(unneeded, std::memory_order_acq_rel) == unneeded) Release(chunk);
}

// Whether every block of the owner's current chunk is freed, on any thread.
bool AllFreed(Chunk* chunk) {
  return chunk->live.load(std::memory_order_acquire) == kCurrentBias - chunk->allocated + chunk->owner_freed;
}

ChunkReleaser::~ChunkReleaser() {
  ThreadState& state = t_state;
  state.released = true;
  if (Chunk* chunk = state.current) {
    state.current = nullptr;
    Retire(chunk);
  }
  while (state.pooled != 0) DeleteChunk(state.pool[--state.pooled]);
}

// Throws std::bad_alloc with nothing changed.
Chunk* TakeChunk(ThreadState& state) {
  if (state.pooled != 0) return new (state.pool[--state.pooled]) Chunk();
  void* memory = ::operator new(kUnitChunkSize, std::align_val_t{kUnitChunkSize});
  g_chunks_held.fetch_add(1, std::memory_order_relaxed);
  return new (memory) Chunk();
}

void* Cut(Chunk* chunk, std::size_t bytes) {
  void* block = chunk->bump;
  chunk->bump += bytes;
  ++chunk->allocated;
  return block;
}

[[gnu::noinline]] void* AllocateFromNewChunk(ThreadState& state, std::size_t bytes) {
  if (Chunk* chunk = state.current) {
    if (AllFreed(chunk)) {
      chunk->~Chunk();
      return Cut(new (chunk) Chunk(), bytes);
    }
    state.current = nullptr;
    Retire(chunk);
  }
  Chunk* chunk = TakeChunk(state);
  void* block = Cut(chunk, bytes);
  if (state.released) {
    // After the thread's end has been handled, no chunk stays current: this one serves one block.
    Retire(chunk);
    return block;
  }
  ArmReleaser(state);
  state.current = chunk;
  return block;
}

#endif

}  // namespace

#if LYX_UNIT_CHUNKS

struct UnitArena {
  struct Cleanup {
    void* object;
    void (*destroy)(void*);
  };

  Chunk* first = nullptr;
  Chunk* current = nullptr;
  FreeBlock* free_heads[kListedClasses] = {};
  std::vector<void*> large;
  std::vector<Cleanup> cleanups;
  bool made = false;
  // Pushed by readers on any thread; read by the thread that releases the tree.
  std::atomic<ArenaExtra*> extras{nullptr};
  // Set at most once, maybe by readers on several threads that reach the tree through
  // mutable references.
  std::atomic<bool> changed{false};

  void Change() noexcept {
    if (!changed.load(std::memory_order_relaxed)) changed.store(true, std::memory_order_relaxed);
  }
};

namespace {

Chunk* TakeArenaChunk(ThreadState& state, UnitArena* arena) {
  Chunk* chunk = TakeChunk(state);
  chunk->arena = arena;
  g_arena_chunks_held.fetch_add(1, std::memory_order_relaxed);
  return chunk;
}

[[gnu::noinline]] void* AllocateInArena(UnitArena& arena, ThreadState& state, std::size_t bytes) {
  if (bytes <= kLargestListed) {
    FreeBlock*& head = arena.free_heads[bytes / kGranule - 1];
    if (FreeBlock* block = head) {
      head = block->next;
      return block;
    }
  }
  Chunk* chunk = arena.current;
  if (static_cast<std::size_t>(chunk->End() - chunk->bump) < bytes) {
    Chunk* next = TakeArenaChunk(state, &arena);
    chunk->next_in_arena = next;
    arena.current = next;
    chunk = next;
  }
  void* block = chunk->bump;
  chunk->bump += bytes;
  return block;
}

[[gnu::noinline]] void* AllocateLargeInArena(UnitArena& arena, std::size_t size) {
  void* block = ::operator new(size);
  try {
    arena.large.push_back(block);
  } catch (...) {
    ::operator delete(block);
    throw;
  }
  return block;
}

// A large block freed while its arena is in scope is no longer the arena's to free. The one
// freed is most often the storage a container just outgrew, near the end.
[[gnu::noinline]] void ForgetLargeBlock(UnitArena& arena, void* block) noexcept {
  for (std::size_t i = arena.large.size(); i-- > 0;) {
    if (arena.large[i] != block) continue;
    arena.large[i] = arena.large.back();
    arena.large.pop_back();
    return;
  }
}

UnitArena* ArenaOf(const void* block) {
  return ChunkOf(const_cast<void*>(block))->arena;
}

}  // namespace

UnitArena* NewUnitArena() {
  ThreadState& state = t_state;
  Chunk* chunk = TakeArenaChunk(state, nullptr);
  static_assert(sizeof(UnitArena) <= kLargestChunkBlock);
  void* block = Cut(chunk, (sizeof(UnitArena) + kGranule - 1) & ~(kGranule - 1));
  auto* arena = new (block) UnitArena();
  arena->first = chunk;
  arena->current = chunk;
  chunk->arena = arena;
  return arena;
}

UnitArenaScope::UnitArenaScope(UnitArena* arena) noexcept : previous_(t_state.arena) { t_state.arena = arena; }

UnitArenaScope::~UnitArenaScope() { t_state.arena = previous_; }

void AddArenaCleanup(UnitArena* arena, void* object, void (*destroy)(void*)) {
  arena->cleanups.push_back(UnitArena::Cleanup{object, destroy});
}

void AddArenaExtra(const void* block, ArenaExtra* extra) noexcept {
  UnitArena* arena = ArenaOf(block);
  if (arena == nullptr) return;
  std::atomic<ArenaExtra*>& extras = arena->extras;
  ArenaExtra* head = extras.load(std::memory_order_relaxed);
  do {
    extra->next = head;
  } while (!extras.compare_exchange_weak(head, extra, std::memory_order_release, std::memory_order_relaxed));
}

void SealUnitArena(UnitArena* arena) noexcept { arena->made = true; }

void DeleteUnitArena(UnitArena* arena) noexcept {
  if (arena == nullptr) return;
  Chunk* chunk = arena->first;
  arena->~UnitArena();  // it lies in the first chunk
  while (chunk != nullptr) {
    Chunk* next = chunk->next_in_arena;
    chunk->arena = nullptr;
    chunk->next_in_arena = nullptr;
    g_arena_chunks_held.fetch_sub(1, std::memory_order_relaxed);
    Release(chunk);
    chunk = next;
  }
}

void ReleaseUnitArena(void* root, void (*destroy)(void*)) noexcept {
  UnitArena* arena = ArenaOf(root);
  if (arena->changed.load(std::memory_order_acquire)) {
    destroy(root);
  } else {
    // In the order they were made, so in the order of their blocks, each asked for ahead.
    constexpr std::size_t kAhead = 8;
    const std::vector<UnitArena::Cleanup>& cleanups = arena->cleanups;
    for (std::size_t i = 0; i < cleanups.size(); ++i) {
      if (i + kAhead < cleanups.size()) __builtin_prefetch(cleanups[i + kAhead].object);
      cleanups[i].destroy(cleanups[i].object);
    }
    for (void* block : arena->large) ::operator delete(block);
    for (ArenaExtra* extra = arena->extras.load(std::memory_order_acquire); extra != nullptr;) {
      ArenaExtra* next = extra->next;
      extra->destroy(extra);
      extra = next;
    }
  }
  DeleteUnitArena(arena);
}

void NoteArenaChange(const void* block) noexcept {
  UnitArena* arena = ArenaOf(block);
  if (arena != nullptr && arena->made) arena->Change();
}

void NoteArenaDrop(const void* block) noexcept {
  if (UnitArena* arena = ArenaOf(block)) arena->Change();
}

void NoteArenaOutsideMemory() noexcept {
  if (UnitArena* arena = t_state.arena) arena->Change();
}

bool InUnitArena(const void* block, const UnitArena* arena) noexcept { return ArenaOf(block) == arena; }

void MarkUnitArenaChanged(UnitArena* arena) noexcept { arena->Change(); }

std::size_t UnitArenaChunksHeld() noexcept { return g_arena_chunks_held.load(std::memory_order_relaxed); }

void* AllocateUnitBlock(std::size_t size) {
  ThreadState& state = t_state;
  if (size > kLargestChunkBlock) {
    if (state.arena != nullptr) return AllocateLargeInArena(*state.arena, size);
    return ::operator new(size);
  }
  const std::size_t bytes = size == 0 ? kGranule : (size + kGranule - 1) & ~(kGranule - 1);
  if (UnitArena* arena = state.arena) {
    // Most blocks of a tree being made are cut from the arena's current chunk in order.
    Chunk* chunk = arena->current;
    if (bytes > kLargestListed || arena->free_heads[bytes / kGranule - 1] == nullptr) {
      if (static_cast<std::size_t>(chunk->End() - chunk->bump) >= bytes) {
        void* block = chunk->bump;
        chunk->bump += bytes;
        return block;
      }
    }
    return AllocateInArena(*arena, state, bytes);
  }
  if (Chunk* chunk = state.current) {
    if (bytes <= kLargestListed) {
      FreeBlock*& head = chunk->free_heads[bytes / kGranule - 1];
      if (FreeBlock* block = head) {
        head = block->next;
        ++chunk->allocated;
        return block;
      }
    }
    if (static_cast<std::size_t>(chunk->End() - chunk->bump) >= bytes) return Cut(chunk, bytes);
  }
  return AllocateFromNewChunk(state, bytes);
}

void FreeUnitBlock(void* block, std::size_t size) noexcept {
  if (block == nullptr) return;
  ThreadState& state = t_state;
  if (size > kLargestChunkBlock) {
    if (state.arena != nullptr) ForgetLargeBlock(*state.arena, block);
    return ::operator delete(block);
  }
  Chunk* chunk = ChunkOf(block);
  if (chunk == state.current) {
    ++chunk->owner_freed;
    const std::size_t bytes = size == 0 ? kGranule : (size + kGranule - 1) & ~(kGranule - 1);
    if (bytes <= kLargestListed) {
      FreeBlock*& head = chunk->free_heads[bytes / kGranule - 1];
      FreeBlock* freed = static_cast<FreeBlock*>(block);
      freed->next = head;
      head = freed;
    }
    return;
  }
  if (UnitArena* arena = chunk->arena) {
    // The arena frees its blocks at once; while it is in scope, a small one serves again.
    const std::size_t bytes = size == 0 ? kGranule : (size + kGranule - 1) & ~(kGranule - 1);
    if (arena == state.arena && bytes <= kLargestListed) {
      FreeBlock*& head = arena->free_heads[bytes / kGranule - 1];
      FreeBlock* freed = static_cast<FreeBlock*>(block);
      freed->next = head;
      head = freed;
    }
    return;
  }
  if (chunk->live.fetch_sub(1, std::memory_order_acq_rel) == 1) Release(chunk);
}

std::size_t UnitChunksHeld() noexcept { return g_chunks_held.load(std::memory_order_relaxed); }

#else

struct UnitArena {};

UnitArena* NewUnitArena() { return nullptr; }
UnitArenaScope::UnitArenaScope(UnitArena*) noexcept : previous_(nullptr) {}
UnitArenaScope::~UnitArenaScope() = default;
void AddArenaCleanup(UnitArena*, void*, void (*)(void*)) {}
void AddArenaExtra(const void*, ArenaExtra*) noexcept {}
void SealUnitArena(UnitArena*) noexcept {}
void DeleteUnitArena(UnitArena*) noexcept {}
void ReleaseUnitArena(void*, void (*)(void*)) noexcept {}
void NoteArenaChange(const void*) noexcept {}
void NoteArenaDrop(const void*) noexcept {}
void NoteArenaOutsideMemory() noexcept {}
bool InUnitArena(const void*, const UnitArena*) noexcept { return false; }
void MarkUnitArenaChanged(UnitArena*) noexcept {}
std::size_t UnitArenaChunksHeld() noexcept { return 0; }

void* AllocateUnitBlock(std::size_t size) { return ::operator new(size == 0 ? 1 : size); }

void FreeUnitBlock(void* block, std::size_t) noexcept { ::operator delete(block); }

std::size_t UnitChunksHeld() noexcept { return 0; }

#endif

}  // namespace Lyx::Detail
