// A forked child for file tests: it runs a function and ends with _exit, and the parent talks to
// it through two pipes and waits for it with a bound.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace FileTests {

class ChildProcess {
 public:
  // `body` runs in the child with the ends it reads from and writes to; its result is the
  // child's exit code.
  explicit ChildProcess(const std::function<int(int from_parent, int to_parent)>& body) {
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(down[1]);
      close(up[0]);
      _exit(body(down[0], up[1]));
    }
    close(down[0]);
    close(up[1]);
    to_child_ = down[1];
    from_child_ = up[0];
  }
  ~ChildProcess() {
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      Wait();
    }
    if (to_child_ >= 0) close(to_child_);
    if (from_child_ >= 0) close(from_child_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }

  // One byte to or from the child; false when the pipe closed.
  bool Send(char c = 'x') { return write(to_child_, &c, 1) == 1; }
  bool Receive() {
    char c;
    return read(from_child_, &c, 1) == 1;
  }

  // The child's exit code, or -1 when it did not end normally within 60 seconds (then killed).
  int Wait() {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    int status = 0;
    for (;;) {
      const pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) break;
      if (done < 0) return -1;
      if (Clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        waited_ = true;
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Helpers for the child's side.
  static bool SendFrom(int fd, char c = 'x') { return write(fd, &c, 1) == 1; }
  static bool ReceiveAt(int fd) {
    char c;
    return read(fd, &c, 1) == 1;
  }

 private:
  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  bool waited_ = false;
};

// A child that holds a lock of `type` (F_RDLCK or F_WRLCK) on the whole file at `path` until
// the parent sends a byte; null when it could not be started or could not take the lock.
inline std::unique_ptr<ChildProcess> HoldWholeFileLock(const std::string& path, short type) {
  auto child = std::make_unique<ChildProcess>([path, type](int from_parent, int to_parent) {
    const int fd = open(path.c_str(), type == F_RDLCK ? O_RDONLY : O_RDWR);
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    if (fd < 0 || fcntl(fd, F_SETLK, &lock) != 0) return 20;
    ChildProcess::SendFrom(to_parent);
    ChildProcess::ReceiveAt(from_parent);
    return 0;
  });
  if (!child->Started() || !child->Receive()) return nullptr;
  return child;
}

}  // namespace FileTests
