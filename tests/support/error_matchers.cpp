// gmock matchers and helpers for Common::Error.
#include "tests/support/error_matchers.h"

#include <atomic>
#include <cstdio>

namespace Common {

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// Error.
void PrintTo(const Error& error, std::ostream* os) {
  if (error.GetHead() == nullptr) {
    *os << "Success";
    return;
  }
  const char* separator = "";
  // Walks from the outermost error to its reasons until one has no head: code 5 caused by code 7
  // prints as [0x5 ...] <- [0x7 ...].
  for (Error e = error; e.GetHead() != nullptr; e = e.GetReason()) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%x", e.GetCode());
    *os << separator << "[" << code << " \"" << ConvertToUtf8(e.GetText()) << "\"";
    const ErrorLocation location = e.GetLocation();
    if (location.function) *os << " in " << location.function;
    if (location.line) *os << " line " << location.line;
    *os << " params " << e.GetParameterNames() << "]";
    separator = " <- ";
  }
}

}  // namespace Common

namespace TestSupport {
namespace {

std::atomic<int> g_fail_at{0};
std::atomic<bool> g_from_then_on{false};
std::atomic<int> g_seen{0};

// Counts each call from 1, failing or not. With 2 and from_then_on, call 1 passes and calls 2, 3
// and later fail; with 0 alone none fails and the object only counts.
bool ShouldFail(size_t) {
  const int n = ++g_seen;
  return n == g_fail_at.load() || (g_from_then_on.load() && n > g_fail_at.load());
}

}  // namespace

// The state is global, so two live objects would share one counter. The hook goes in last, after
// the counters are set.
FailNthRecordAllocation::FailNthRecordAllocation(int n, bool from_then_on) {
  g_seen = 0;
  g_fail_at = n;
  g_from_then_on = from_then_on;
  Common::Detail::SetRecordAllocationFailureHook(&ShouldFail);
}

FailNthRecordAllocation::~FailNthRecordAllocation() { Common::Detail::SetRecordAllocationFailureHook(nullptr); }

int FailNthRecordAllocation::Seen() const { return g_seen.load(); }

}  // namespace TestSupport
