// The C allocator wrapped with a per-thread call count. The real functions are found with
// dlsym(RTLD_NEXT); while dlsym itself allocates, blocks come from a small static buffer.
#include "bench/malloc_count.h"

#include <dlfcn.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using MallocFunction = void* (*)(size_t);
using CallocFunction = void* (*)(size_t, size_t);
using ReallocFunction = void* (*)(void*, size_t);
using FreeFunction = void (*)(void*);
using AlignedAllocFunction = void* (*)(size_t, size_t);
using PosixMemalignFunction = int (*)(void**, size_t, size_t);

// Null until Resolve fills them in. malloc, calloc and realloc test their own pointer, as they can
// be called while the lookup is still under way.
MallocFunction g_malloc = nullptr;
CallocFunction g_calloc = nullptr;
ReallocFunction g_realloc = nullptr;
FreeFunction g_free = nullptr;
AlignedAllocFunction g_aligned_alloc = nullptr;
AlignedAllocFunction g_memalign = nullptr;
PosixMemalignFunction g_posix_memalign = nullptr;

// Constant initialization lets the counters work in allocations made before any constructor of
// this file could run.
constinit thread_local uint64_t t_count = 0;
// Calls made by every thread while the count of all threads is on.
constinit std::atomic<bool> g_all_on{false};
constinit std::atomic<uint64_t> g_all_count{0};

// Relaxed order is enough: the additions must not get lost, but no other data is published through
// the counter.
void Count() noexcept {
  ++t_count;
  if (g_all_on.load(std::memory_order_relaxed)) g_all_count.fetch_add(1, std::memory_order_relaxed);
}

// Blocks for dlsym's own allocations before the real functions are known; never freed.
alignas(64) unsigned char g_bootstrap[64 * 1024];
size_t g_bootstrap_used = 0;
bool g_resolving = false;

bool FromBootstrap(const void* block) {
  const auto* byte = static_cast<const unsigned char*>(block);
  return byte >= g_bootstrap && byte < g_bootstrap + sizeof g_bootstrap;
}

// Rounds the start up to a multiple of 16; with 20 bytes used, the next block starts at 32. The
// buffer itself is aligned to 64, so each block is aligned to 16. Gives null when the rest is too
// small.
void* BootstrapBlock(size_t size) {
  const size_t start = (g_bootstrap_used + 15) & ~size_t{15};
  if (start + size > sizeof g_bootstrap) return nullptr;
  g_bootstrap_used = start + size;
  return g_bootstrap + start;
}

// dlsym may allocate and so re-enter the wrappers; g_resolving makes that inner call return at
// once instead of recursing. g_free is looked up last because it doubles as the sign that the
// lookup is complete.
void Resolve() {
  if (g_free != nullptr || g_resolving) return;
  g_resolving = true;
  g_malloc = reinterpret_cast<MallocFunction>(dlsym(RTLD_NEXT, "malloc"));
  g_calloc = reinterpret_cast<CallocFunction>(dlsym(RTLD_NEXT, "calloc"));
  g_realloc = reinterpret_cast<ReallocFunction>(dlsym(RTLD_NEXT, "realloc"));
  g_aligned_alloc = reinterpret_cast<AlignedAllocFunction>(dlsym(RTLD_NEXT, "aligned_alloc"));
  g_memalign = reinterpret_cast<AlignedAllocFunction>(dlsym(RTLD_NEXT, "memalign"));
  g_posix_memalign = reinterpret_cast<PosixMemalignFunction>(dlsym(RTLD_NEXT, "posix_memalign"));
  g_free = reinterpret_cast<FreeFunction>(dlsym(RTLD_NEXT, "free"));
  g_resolving = false;
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
  Resolve();
  // Reached when dlsym allocates before the real malloc is known. Such blocks are not counted.
  if (g_malloc == nullptr) return BootstrapBlock(size);
  Count();
  return g_malloc(size);
}

void* calloc(size_t count, size_t size) {
  Resolve();
  if (g_calloc == nullptr) {
    void* block = BootstrapBlock(count * size);
    if (block != nullptr) std::memset(block, 0, count * size);
    return block;
  }
  Count();
  return g_calloc(count, size);
}

void* realloc(void* block, size_t size) {
  Resolve();
  if (FromBootstrap(block) || g_realloc == nullptr) {
    void* moved = malloc(size);
    if (moved != nullptr && block != nullptr) {
      // A bootstrap block does not record its size, so the copy takes the new size, cut at the end
      // of the buffer: a block starting 48 bytes before the end gives at most 48 bytes.
      const size_t room = static_cast<size_t>(g_bootstrap + sizeof g_bootstrap - static_cast<unsigned char*>(block));
      std::memcpy(moved, block, size < room ? size : room);
    }
    return moved;
  }
  Count();
  return g_realloc(block, size);
}

void free(void* block) {
  // The real free must not see a bootstrap block, which it never handed out.
  if (block == nullptr || FromBootstrap(block)) return;
  Resolve();
  g_free(block);
}

void* aligned_alloc(size_t alignment, size_t size) {
  Resolve();
  Count();
  return g_aligned_alloc(alignment, size);
}

void* memalign(size_t alignment, size_t size) {
  Resolve();
  Count();
  return g_memalign(alignment, size);
}

int posix_memalign(void** block, size_t alignment, size_t size) {
  Resolve();
  Count();
  return g_posix_memalign(block, alignment, size);
}

}  // extern "C"

namespace Bench {

// A running total for the calling thread that is never reset; the cost of some work is the
// difference of two readings on the same thread.
uint64_t MallocCount() noexcept { return t_count; }

// Switching on does not clear the total, so callers compare readings taken before and after.
void CountAllThreads(bool on) noexcept { g_all_on.store(on, std::memory_order_relaxed); }

uint64_t AllThreadsMallocCount() noexcept { return g_all_count.load(std::memory_order_relaxed); }

}  // namespace Bench
