// Safe assertions of a death-test child, collected through the event sink.
#include "tests/support/assertion_capture.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/common/safe_assert.h"

namespace TestSupport {
namespace {

// A local static is built on first use, so the sink can append no matter how early an assertion
// fires.
std::string& Messages() {
  static std::string messages;
  return messages;
}

void Collect(uint32_t, uint32_t, uint32_t, const char* text) { Messages().append(text).push_back('\n'); }

}  // namespace

void ExitAfterCapturingAssertions(const std::function<bool()>& body) {
  setenv("BRIMTEL_SAFE_ASSERT", "event", 1);
  Common::SetSafeAssertEventSink(&Collect);
  const bool passed = body();
  std::fputs(Messages().c_str(), stderr);
  std::fflush(stderr);
  // _Exit skips destructors, exit handlers and stream flushing, so the messages must be written
  // and flushed before it.
  std::_Exit(passed ? 0 : 1);
}

const std::string& CapturedAssertions() { return Messages(); }

}  // namespace TestSupport
