// Counts heap allocations: through the sanitizer's allocation hooks when the build has one,
// otherwise through replaced global allocation functions. Failures are made in operator new:
// the replaced one, or with a sanitizer one that checks first and then calls the sanitizer's.
#include "tests/support/allocation_counter.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TEST_SUPPORT_SANITIZER_HOOKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Has the same replacement as the definition above, so a compiler that meets both conditions sees
// a permitted redefinition.
#define TEST_SUPPORT_SANITIZER_HOOKS 1
#endif

#if defined(TEST_SUPPORT_SANITIZER_HOOKS)
// The sanitizer runtime's hook registration; its header is not installed everywhere.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace {

// All four are per thread and constant-initialised, so the allocation functions can use them
// without locks and without allocating.
thread_local bool counting = false;
thread_local uint64_t allocations = 0;
thread_local uint64_t failure_countdown = 0;  // 0: no failure armed
thread_local bool failure_happened = false;

// Runs in the middle of an allocation, so it must neither allocate nor throw.
void Note() noexcept {
  if (counting) ++allocations;
}

// Throws std::bad_alloc when this is the armed allocation.
void FailIfArmed() {
  // With n = 2 the first call counts down to 1 and returns, the second reaches 0 and throws, and
  // later calls see 0 and pass. Testing for 0 first keeps the unsigned counter from wrapping
  // around.
  if (failure_countdown == 0 || --failure_countdown != 0) return;
  failure_happened = true;
  throw std::bad_alloc();
}

#if defined(TEST_SUPPORT_SANITIZER_HOOKS)
// Sees direct malloc calls too, whereas the build without a sanitizer counts only operator new.
void OnMalloc(const volatile void*, size_t) { Note(); }
void OnFree(const volatile void*) {}
// Exists for its initialiser, which registers the hooks during static initialisation; earlier
// allocations go unseen.
[[maybe_unused]] const bool hooks_installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
#endif

}  // namespace

namespace TestSupport {

// The state belongs to the thread, not to the object, so a counter must be created, read and
// destroyed on one thread. An inner counter would reset the outer one's total and then stop its
// counting.
AllocationCounter::AllocationCounter() {
  allocations = 0;
  counting = true;
}

AllocationCounter::~AllocationCounter() { counting = false; }

uint64_t AllocationCounter::Count() const { return allocations; }

// Passing 0 arms nothing, and Failed() then stays false.
FailNthAllocation::FailNthAllocation(uint64_t n) {
  failure_happened = false;
  failure_countdown = n;
}

// Without this an unreached countdown would strike later code: n = 5 with three allocations made
// leaves 2 to go.
FailNthAllocation::~FailNthAllocation() { failure_countdown = 0; }

bool FailNthAllocation::Failed() const { return failure_happened; }

}  // namespace TestSupport

#if defined(TEST_SUPPORT_SANITIZER_HOOKS)

namespace {

using PlainNew = void* (*)(size_t);

// The sanitizer runtime's operator new, found after this program's own.
PlainNew NextNew(const char* symbol) {
  // RTLD_NEXT skips the definitions below; looking the symbol up normally could find them and
  // recurse without end.
  auto next = reinterpret_cast<PlainNew>(dlsym(RTLD_NEXT, symbol));
  if (next == nullptr) std::abort();
  return next;
}

}  // namespace

// Does not call Note, since the sanitizer's allocation already reaches OnMalloc and would be
// counted twice. An armed failure throws before any memory is taken.
void* operator new(size_t size) {
  static const PlainNew next = NextNew("_Znwm");
  FailIfArmed();
  return next(size);
}

void* operator new[](size_t size) {
  static const PlainNew next = NextNew("_Znam");
  FailIfArmed();
  return next(size);
}

#endif

#if !defined(TEST_SUPPORT_SANITIZER_HOOKS)

namespace {

void* Allocate(size_t size) {
  Note();
  FailIfArmed();
  // malloc(0) may return null, which the loop would mistake for exhausted memory.
  if (size == 0) size = 1;
  for (;;) {
    if (void* p = std::malloc(size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    // The handler may free memory, after which malloc is tried again; it can also end the loop by
    // throwing.
    handler();
  }
}

void* AllocateAligned(size_t size, std::align_val_t alignment) {
  Note();
  FailIfArmed();
  const size_t align = static_cast<size_t>(alignment);
  // aligned_alloc is given a multiple of the alignment: size 20 at alignment 16 becomes 35 / 16 *
  // 16 = 32. Size 0 stays 0 and is raised to one alignment unit next.
  size = (size + align - 1) / align * align;
  if (size == 0) size = align;
  for (;;) {
    if (void* p = std::aligned_alloc(align, size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
// An armed failure appears here as a null result, while Failed() still reports it.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new[](size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(size, alignment);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(size, alignment);
  } catch (...) {
    return nullptr;
  }
}

// malloc and aligned_alloc memory are both returned with free, so every form of delete can ignore
// size and alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

#endif
