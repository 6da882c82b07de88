// One program run without a shell: the program (looked up in PATH when its name has no "/")
// with its words as arguments, in its own process group, in a working directory, its standard
// input from /dev/null and its output to a given file or /dev/null. A stop request ends the
// group: SIGTERM, then SIGKILL once the grace has passed. The child is always reaped.
//
//   PlatformStandin::StopSignal stop;
//   PlatformStandin::ProgramOutcome end = PlatformStandin::RunProgram({"/bin/echo", {"a"}, "/tmp", ""}, stop);
#pragma once
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/common/error.h"

namespace PlatformStandin {

inline constexpr uint32_t kProgramExitCode = 0x0FFF0311;         // "ExitCode": the status
inline constexpr uint32_t kProgramSignalCode = 0x0FFF0312;       // "Signal": the signal
inline constexpr uint32_t kProgramStartCode = 0x0FFF0313;        // the POSIX reason inside
inline constexpr uint32_t kProgramDirectoryCode = 0x0FFF0314;    // the POSIX reason inside
inline constexpr uint32_t kProgramCommandLineCode = 0x0FFF0315;  // no program, or bad words
inline constexpr uint32_t kProgramOutputCode = 0x0FFF0316;       // the POSIX reason inside
inline constexpr uint32_t kProgramWaitCode = 0x0FFF0317;         // the POSIX reason inside

// Raised from any thread; wakes the run's waiting.
class StopSignal {
 public:
  void Raise() {
    std::lock_guard<std::mutex> hold(lock_);
    raised_ = true;
    changed_.notify_all();
  }
  bool Raised() const {
    std::lock_guard<std::mutex> hold(lock_);
    return raised_;
  }
  // Waits at most `timeout`; true when raised.
  bool WaitFor(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, timeout, [this] { return raised_; });
  }

 private:
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  bool raised_ = false;
};

struct ProgramRun {
  std::string program;
  // The arguments after the program's own name.
  std::vector<std::string> arguments;
  // Empty: the caller's working directory.
  std::string working_directory;
  // An existing file that the program's output and errors are appended to (a symbolic link is
  // refused); empty: /dev/null.
  std::string output_path;
};

struct ProgramOutcome {
  // Success when the program exited with 0; otherwise why the run failed.
  Common::Error error;
  // The run was stopped: no program was started, or its group was ended.
  bool stopped = false;
  // The child's process ID (also its group's); 0 when none was started.
  pid_t pid = 0;
};

// Blocks until the program has ended and is reaped, or until a stop that came before the start.
// `grace` is the time between SIGTERM and SIGKILL. Never throws a Common::Error.
ProgramOutcome RunProgram(const ProgramRun& run, const StopSignal& stop,
                          std::chrono::milliseconds grace = std::chrono::seconds(5));

}  // namespace PlatformStandin
