// Replaced ioctl and pthread_create: each looks at the calling thread's fakes first and hands
// any other call to the next definition, found with dlsym(RTLD_NEXT).
#include "tests/support/system_call_fakes.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sys/ioctl.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

// Top of a per-thread stack of fakes, linked through outer_. Other threads see their own empty
// stack, so their calls pass through.
thread_local TestSupport::FakeIoctl* innermost_fake = nullptr;
thread_local int thread_start_failure = 0;  // 0: not armed
thread_local int thread_starts_refused = 0;

template <typename Function>
Function Next(const char* symbol) {
  // RTLD_NEXT searches after the object holding this code; a plain lookup could find the
  // replacement itself and recurse forever.
  void* next = dlsym(RTLD_NEXT, symbol);
  if (next == nullptr) std::abort();
  return reinterpret_cast<Function>(next);
}

}  // namespace

namespace TestSupport {

// Searches from the newest fake outwards, so with two fakes of one request only the newer answers
// and counts. The caller's int is saved before the answer overwrites it, and argument must point
// to a readable and writable int.
bool AnswerFakeIoctl(unsigned long request, void* argument) {
  for (FakeIoctl* fake = innermost_fake; fake != nullptr; fake = fake->outer_) {
    if (fake->request_ != request) continue;
    std::memcpy(&fake->last_found_, argument, sizeof(int));
    std::memcpy(argument, &fake->answer_, sizeof(int));
    ++fake->calls_;
    return true;
  }
  return false;
}

FakeIoctl::FakeIoctl(unsigned long request, int answer) : request_(request), answer_(answer), outer_(innermost_fake) {
  innermost_fake = this;
}

// Puts back the fake that was on top when this one was made, which is right only if newer fakes
// are already gone.
FakeIoctl::~FakeIoctl() { innermost_fake = outer_; }

FailThreadStarts::FailThreadStarts(int error_number) {
  thread_starts_refused = 0;
  thread_start_failure = error_number;
}

// Only disarms; the count stays until the next object resets it.
FailThreadStarts::~FailThreadStarts() { thread_start_failure = 0; }

int FailThreadStarts::Calls() const { return thread_starts_refused; }

}  // namespace TestSupport

extern "C" int ioctl(int descriptor, unsigned long request, ...) noexcept {
  using Ioctl = int (*)(int, unsigned long, ...);
  static const Ioctl next = Next<Ioctl>("ioctl");
  va_list arguments;
  va_start(arguments, request);
  // The variable argument is taken as one pointer-wide value and forwarded as such; it is
  // dereferenced only when a fake matches the request.
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  if (innermost_fake != nullptr && TestSupport::AnswerFakeIoctl(request, argument)) return 0;
  return next(descriptor, request, argument);
}

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) noexcept {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Create next = Next<Create>("pthread_create");
  if (thread_start_failure != 0) {
    ++thread_starts_refused;
    // pthread_create reports errors by its return value, not through errno, and the caller's
    // thread handle is left unwritten.
    return thread_start_failure;
  }
  return next(thread, attributes, start, argument);
}
