#include "platform/peer_commands/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "core/common/error_location.h"
#include "core/common/parameterized_error.h"

extern char** environ;

namespace PlatformStandin {
namespace {

constexpr Common::ErrorParameterSpec kExitParameters[] = {{"ExitCode", Common::ErrorParameterType::kNumber}};
constinit const Common::ParameterizedErrorKind kExitKind("ExitCode,$module", kExitParameters);
constexpr Common::ErrorParameterSpec kSignalParameters[] = {{"Signal", Common::ErrorParameterType::kNumber}};
constinit const Common::ParameterizedErrorKind kSignalKind("Signal,$module", kSignalParameters);

// How often the wait looks at the child while no stop comes.
constexpr std::chrono::milliseconds kPoll(20);

Common::Error PosixFailure(uint32_t code, const std::string& text, int errno_value) {
  Common::Error error(code, text.c_str(), COMMON_ERROR_LOCATION());
  error.AddPosixError(errno_value);
  return error;
}

// Closes on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) (void)close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

class SpawnSetup {
 public:
  SpawnSetup() {
    actions_ok_ = posix_spawn_file_actions_init(&actions_) == 0;
    attributes_ok_ = posix_spawnattr_init(&attributes_) == 0;
  }
  ~SpawnSetup() {
    if (actions_ok_) posix_spawn_file_actions_destroy(&actions_);
    if (attributes_ok_) posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // 0, or the errno value of the first step that failed. The descriptors are the parent's,
  // close-on-exec; the child gets copies as 0, 1 and 2 and nothing else above 2.
  int Prepare(int input_fd, int output_fd, int directory_fd) {
    if (!actions_ok_ || !attributes_ok_) return ENOMEM;
    sigset_t empty;
    sigset_t all;
    sigemptyset(&empty);
    sigfillset(&all);
    int result = posix_spawn_file_actions_adddup2(&actions_, input_fd, 0);
    if (result == 0) result = posix_spawn_file_actions_adddup2(&actions_, output_fd, 1);
    if (result == 0) result = posix_spawn_file_actions_adddup2(&actions_, output_fd, 2);
    if (result == 0 && directory_fd >= 0) result = posix_spawn_file_actions_addfchdir_np(&actions_, directory_fd);
    if (result == 0) result = posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
    // Its own group, so that a stop reaches whatever it starts; default signal handling.
    if (result == 0) {
      result = posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                          POSIX_SPAWN_SETSIGDEF);
    }
    if (result == 0) result = posix_spawnattr_setpgroup(&attributes_, 0);
    if (result == 0) result = posix_spawnattr_setsigmask(&attributes_, &empty);
    if (result == 0) result = posix_spawnattr_setsigdefault(&attributes_, &all);
    return result;
  }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
  bool actions_ok_ = false;
  bool attributes_ok_ = false;
};

// Waits for the child's end without reaping it, so that its process ID, and with it the
// group's, stays taken; ends the group on a stop. 0, or the errno value of a failed wait.
int WaitForEnd(pid_t pid, const StopSignal& stop, std::chrono::milliseconds grace, bool& stopped) {
  bool terminated = false;
  bool killed = false;
  std::chrono::steady_clock::time_point terminated_at;
  for (;;) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (info.si_pid == pid) break;
    if (stop.Raised()) {
      stopped = true;
      const auto now = std::chrono::steady_clock::now();
      if (!terminated) {
        (void)kill(-pid, SIGTERM);
        terminated = true;
        terminated_at = now;
      } else if (!killed && now - terminated_at >= grace) {
        (void)kill(-pid, SIGKILL);
        killed = true;
      }
      // The signal stays raised: WaitFor would not wait any more.
      std::this_thread::sleep_for(kPoll);
    } else {
      (void)stop.WaitFor(kPoll);
    }
  }
  // What the group still holds after a stop goes too.
  if (stopped) (void)kill(-pid, SIGKILL);
  return 0;
}

}  // namespace

ProgramOutcome RunProgram(const ProgramRun& run, const StopSignal& stop, std::chrono::milliseconds grace) {
  ProgramOutcome outcome;
  if (run.program.empty() || run.program.find('\0') != std::string::npos) {
    outcome.error = Common::Error(kProgramCommandLineCode, u"The command names no program.", COMMON_ERROR_LOCATION());
    return outcome;
  }
  Descriptor input(open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (input.get() < 0) {
    outcome.error = PosixFailure(kProgramOutputCode, "/dev/null cannot be opened.", errno);
    return outcome;
  }
  Descriptor output(run.output_path.empty() ? open("/dev/null", O_WRONLY | O_CLOEXEC)
                                            : open(run.output_path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
  if (output.get() < 0) {
    outcome.error = PosixFailure(kProgramOutputCode, "The program's output file cannot be opened.", errno);
    return outcome;
  }
  Descriptor directory(run.working_directory.empty()
                           ? -1
                           : open(run.working_directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!run.working_directory.empty() && directory.get() < 0) {
    outcome.error = PosixFailure(kProgramDirectoryCode,
                                 "The working directory \"" + run.working_directory + "\" cannot be entered.", errno);
    return outcome;
  }
  SpawnSetup setup;
  if (const int result = setup.Prepare(input.get(), output.get(), directory.get()); result != 0) {
    outcome.error = PosixFailure(kProgramStartCode, "The program \"" + run.program + "\" cannot be started.", result);
    return outcome;
  }

  std::vector<char*> argv;
  argv.reserve(run.arguments.size() + 2);
  argv.push_back(const_cast<char*>(run.program.c_str()));
  for (const std::string& argument : run.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  if (stop.Raised()) {
    outcome.stopped = true;
    return outcome;
  }
  pid_t pid = 0;
  const bool has_slash = run.program.find('/') != std::string::npos;
  const int spawned = has_slash ? posix_spawn(&pid, run.program.c_str(), setup.actions(), setup.attributes(),
                                              argv.data(), environ)
                                : posix_spawnp(&pid, run.program.c_str(), setup.actions(), setup.attributes(),
                                               argv.data(), environ);
  if (spawned != 0) {
    outcome.error = PosixFailure(kProgramStartCode, "The program \"" + run.program + "\" cannot be started.", spawned);
    return outcome;
  }
  outcome.pid = pid;

  const int waited = WaitForEnd(pid, stop, grace, outcome.stopped);
  int status = 0;
  pid_t reaped = -1;
  do {
    reaped = waitpid(pid, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  if (waited != 0 || reaped != pid) {
    outcome.error = PosixFailure(kProgramWaitCode, "The end of the program \"" + run.program + "\" is not known.",
                                 waited != 0 ? waited : errno);
    return outcome;
  }
  if (outcome.stopped) return outcome;
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    outcome.error = kExitKind.Make(kProgramExitCode, u"The program ended with a non-zero exit status.",
                                   {static_cast<uint64_t>(WEXITSTATUS(status))}, COMMON_ERROR_LOCATION());
  } else if (WIFSIGNALED(status)) {
    outcome.error = kSignalKind.Make(kProgramSignalCode, u"The program was ended by a signal.",
                                     {static_cast<uint64_t>(WTERMSIG(status))}, COMMON_ERROR_LOCATION());
  }
  return outcome;
}

}  // namespace PlatformStandin
