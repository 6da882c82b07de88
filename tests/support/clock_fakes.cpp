// Replaced gettimeofday and time: each looks at the calling thread's fake first and hands any
// other call to the next definition, found with dlsym(RTLD_NEXT).
#include "tests/support/clock_fakes.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

struct timeval;

namespace {

thread_local bool clock_unreadable = false;

template <typename Function>
Function Next(const char* symbol) {
  void* next = dlsym(RTLD_NEXT, symbol);
  if (next == nullptr) std::abort();
  return reinterpret_cast<Function>(next);
}

}  // namespace

namespace TestSupport {

FailClockReads::FailClockReads() { clock_unreadable = true; }
FailClockReads::~FailClockReads() { clock_unreadable = false; }

}  // namespace TestSupport

extern "C" int gettimeofday(struct timeval* now, void* zone) noexcept {
  using Read = int (*)(struct timeval*, void*);
  static const Read next = Next<Read>("gettimeofday");
  if (clock_unreadable) {
    errno = EFAULT;
    return -1;
  }
  return next(now, zone);
}

extern "C" time_t time(time_t* out) noexcept {
  using Read = time_t (*)(time_t*);
  static const Read next = Next<Read>("time");
  if (clock_unreadable) {
    errno = EFAULT;
    return static_cast<time_t>(-1);
  }
  return next(out);
}
