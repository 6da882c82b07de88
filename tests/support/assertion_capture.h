// Runs code in a death-test child whose safe assertions are captured, for tests of code that
// reports through the safe assertion.
#pragma once
#include <functional>
#include <string>

namespace TestSupport {

// For use inside EXPECT_EXIT with the "threadsafe" death-test style (the child's settings are
// then read fresh). Sets BRIMTEL_SAFE_ASSERT to "event", collects every assertion message,
// runs `body` and writes the messages, one a line, to standard error. Exits 0 when `body`
// returned true, 1 otherwise.
[[noreturn]] void ExitAfterCapturingAssertions(const std::function<bool()>& body);

// The messages collected so far in this child, each followed by a line feed.
const std::string& CapturedAssertions();

}  // namespace TestSupport
