// Running a function in a child process that this process traces, as a debugger would.
#pragma once
#include <string>

namespace TestSupport {

struct TracedRun {
  bool traced = false;  // false: tracing is not permitted here, and `body` did not run
  int exit_code = -1;   // the body's result, or 128 + signal when a signal ended the child
  int traps = 0;        // breakpoint traps the tracer saw (and did not pass on)
};

// Forks; the child waits until this process traces it, then exits with `body()`. Call it only
// from a single-threaded process, such as a "threadsafe" death-test child.
TracedRun RunUnderTracer(int (*body)());

// "not traced", or "exit N, traps M".
std::string Describe(const TracedRun& run);

}  // namespace TestSupport
