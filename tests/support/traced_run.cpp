// A tracer for tests: seizes a forked child, counts its breakpoint traps and passes every other
// signal on.
#include "tests/support/traced_run.h"

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

TracedRun RunUnderTracer(int (*body)()) {
  TracedRun run;
  int go[2];
  if (pipe(go) != 0) return run;
  const pid_t child = fork();
  if (child < 0) return run;
  if (child == 0) {
    // Without its own copy of the write end, the child's read sees end of file if the parent dies,
    // instead of blocking forever.
    close(go[1]);
    char traced = 0;
    if (read(go[0], &traced, 1) != 1 || traced != '1') _exit(99);
    _exit(body());
  }
  close(go[0]);
  // PTRACE_SEIZE does not stop the child, so the pipe holds it back until the result is known. If
  // tracing is refused, the child gets '0' and leaves with 99.
  run.traced = ptrace(PTRACE_SEIZE, child, nullptr, nullptr) == 0;
  const char answer = run.traced ? '1' : '0';
  (void)!write(go[1], &answer, 1);
  close(go[1]);
  int status = 0;
  while (waitpid(child, &status, __WALL) == child) {
    if (WIFEXITED(status)) {
      run.exit_code = WEXITSTATUS(status);
      break;
    }
    if (WIFSIGNALED(status)) {
      // A child killed by signal 11 gives 139.
      run.exit_code = 128 + WTERMSIG(status);
      break;
    }
    if (!WIFSTOPPED(status)) continue;
    int pass_on = WSTOPSIG(status);
    if (pass_on == SIGTRAP) {
      ++run.traps;
      // A delivered SIGTRAP would end a child that has no handler for it, so it is counted and
      // dropped.
      pass_on = 0;
    }
    if (status >> 16 != 0) pass_on = 0;  // an event stop, not a signal
    // The last argument is the signal to deliver on resuming; 0 delivers none.
    ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(static_cast<long>(pass_on)));
  }
  return run;
}

std::string Describe(const TracedRun& run) {
  if (!run.traced) return "not traced";
  return "exit " + std::to_string(run.exit_code) + ", traps " + std::to_string(run.traps);
}

}  // namespace TestSupport
