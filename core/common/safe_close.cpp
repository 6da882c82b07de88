// Safe close: the C library's close functions looked up by name, and the double-close policy.
#include "core/common/safe_close.h"

#include <dlfcn.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace Common {
namespace {

using Detail::SafeClosePolicy;
using CloseFunction = int (*)(int);
using FCloseFunction = int (*)(FILE*);

// Looked up on first use by whichever thread closes first; every thread finds the same
// function, and the atomics make the publication itself race-free.
std::atomic<CloseFunction> g_close{nullptr};
std::atomic<FCloseFunction> g_fclose{nullptr};

SafeClosePolicy ReadPolicy() noexcept {
  static const SafeClosePolicy policy = Detail::ParseSafeClosePolicy(std::getenv("BRIMTEL_SAFE_CLOSE"));
  return policy;
}

// The policy is read by start-up code, before anything is closed.
[[maybe_unused]] const SafeClosePolicy g_policy_at_start_up = ReadPolicy();

void ActOnPolicy() noexcept {
  switch (ReadPolicy()) {
    case SafeClosePolicy::kIgnore:
      return;
    case SafeClosePolicy::kAbort:
      std::abort();
    case SafeClosePolicy::kBreak:
      raise(SIGTRAP);
      return;
  }
}

void* LookUpInLibc(const char* name) noexcept {
  void* library = dlopen("libc.so.6", RTLD_NOW);
  if (library == nullptr) return nullptr;
  return dlsym(library, name);  // the library stays open for the life of the process
}

template <typename Function>
Function Resolve(std::atomic<Function>& slot, const char* name) noexcept {
  Function function = slot.load(std::memory_order_acquire);
  if (function != nullptr) return function;
  function = reinterpret_cast<Function>(LookUpInLibc(name));
  if (function == nullptr) {
    // Without the C library's function nothing can be closed.
    ActOnPolicy();
    std::abort();
  }
  slot.store(function, std::memory_order_release);
  return function;
}

}  // namespace

int SafeClose(int descriptor) noexcept {
  const int result = Resolve(g_close, "close")(descriptor);
  if (result != 0 && errno == EBADF) {
    const int saved_errno = errno;
    ActOnPolicy();
    errno = saved_errno;
  }
  return result;
}

int SafeFClose(FILE* stream) noexcept {
  const int result = Resolve(g_fclose, "fclose")(stream);
  if (result != 0) {
    const int saved_errno = errno;
    ActOnPolicy();
    errno = saved_errno;
  }
  return result;
}

namespace Detail {

SafeClosePolicy ParseSafeClosePolicy(const char* value) noexcept {
  if (value == nullptr) return SafeClosePolicy::kAbort;
  if (std::strstr(value, "break") != nullptr) return SafeClosePolicy::kBreak;
  if (std::strstr(value, "abort") != nullptr) return SafeClosePolicy::kAbort;
  return SafeClosePolicy::kIgnore;
}

}  // namespace Detail
}  // namespace Common
