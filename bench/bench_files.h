// The folders the backup cases back up, of a tree shape: its small files in "source/small" and
// its large ones in "source/large", of pseudo-random bytes, in a scratch folder under TMPDIR (or
// /tmp), which is removed with everything in it when the folder goes; and the file helpers of
// those cases.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

extern char** environ;

namespace Bench {

struct TreeShape {
  size_t small_files;
  size_t small_size;
  size_t large_files;
  size_t large_size;
};
// 10,000 files of 4 KiB and 10 of 32 MiB.
inline constexpr TreeShape kMixedTree{10000, 4096, 10, size_t{32} << 20};
// 100,000 files of 100 bytes.
inline constexpr TreeShape kSmallFilesTree{100000, 100, 0, 0};

// Pseudo-random bytes (xorshift64), so that no file is like another or compresses.
inline void Fill(std::vector<unsigned char>& bytes, uint64_t& state) {
  for (size_t i = 0; i < bytes.size(); i += 8) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    for (size_t b = 0; b < 8 && i + b < bytes.size(); ++b) bytes[i + b] = static_cast<unsigned char>(state >> (8 * b));
  }
}

// Writes `bytes` into a new file `path`.
inline bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put <= 0) break;
    done += static_cast<size_t>(put);
  }
  return close(fd) == 0 && done == bytes.size();
}

// Flushes the file system that holds `path`, so that no write-back of one run meets the next.
inline void SyncFileSystem(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  syncfs(fd);
  close(fd);
}

// The size of the regular file `path`, or 0.
inline uint64_t FileSize(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) ? static_cast<uint64_t>(status.st_size) : 0;
}

struct SourceFolder {
  std::string scratch;
  std::string source;
  std::vector<std::string> files;
  uint64_t written = 0;  // bytes of the files Make wrote
  std::string failure;

  SourceFolder() = default;
  SourceFolder(const SourceFolder&) = delete;
  SourceFolder& operator=(const SourceFolder&) = delete;

  ~SourceFolder() {
    if (scratch.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
  }

  // Makes the scratch folder NAME.XXXXXX, its "source" with the files of `shape`, and the empty
  // `beside` folders (paths in the scratch folder); the failure says what failed.
  bool Make(const std::string& name, const TreeShape& shape, std::initializer_list<const char*> beside) {
    const char* base = std::getenv("TMPDIR");
    std::string path = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/" + name + ".XXXXXX";
    if (mkdtemp(path.data()) == nullptr) return FailErrno(path);
    scratch = path;
    source = scratch + "/source";
    std::vector<std::string> folders = {source, source + "/small", source + "/large"};
    for (const char* folder : beside) folders.push_back(scratch + "/" + folder);
    for (const std::string& folder : folders) {
      if (mkdir(folder.c_str(), 0700) != 0) return FailErrno(folder);
    }
    uint64_t state = 0x9E3779B97F4A7C15u;
    for (size_t i = 0; i < shape.small_files; ++i) {
      char file_name[40];
      std::snprintf(file_name, sizeof file_name, "/small/f%05zu.bin", i);
      files.push_back(source + file_name);
    }
    for (size_t i = 0; i < shape.large_files; ++i) files.push_back(source + "/large/f" + std::to_string(i) + ".bin");
    std::vector<unsigned char> small(shape.small_size);
    std::vector<unsigned char> large(shape.large_size);
    for (size_t i = 0; i < files.size(); ++i) {
      std::vector<unsigned char>& content = i < shape.small_files ? small : large;
      Fill(content, state);
      if (!WriteFile(files[i], content)) return FailErrno(files[i]);
      written += content.size();
    }
    SyncFileSystem(scratch);
    return true;
  }

  bool FailErrno(const std::string& path) { return Fail(path + ": " + std::strerror(errno)); }
  bool Fail(const std::string& text) {
    failure = text;
    return false;
  }

  // Reads every file once, so that the runs find the folder in the page cache.
  void Warm() const {
    std::vector<unsigned char> buffer(1 << 20);
    for (const std::string& file : files) {
      const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      while (read(fd, buffer.data(), buffer.size()) > 0) {
      }
      close(fd);
    }
  }
};

// Runs PROGRAM ARGUMENTS... and waits for it; true when it exits with 0.
inline bool RunProgram(std::vector<std::string> words) {
  std::vector<char*> arguments;
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  pid_t child = 0;
  int status = -1;
  if (posix_spawnp(&child, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) return false;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// `strace -f -c -o SUMMARY` attached to this process (every thread, and the processes it starts)
// from Attach to Detach, for the system calls of what runs between them.
class SelfTrace {
 public:
  explicit SelfTrace(std::string summary) : summary_(std::move(summary)) {}
  ~SelfTrace() { Detach(); }
  SelfTrace(const SelfTrace&) = delete;
  SelfTrace& operator=(const SelfTrace&) = delete;

  // False when strace cannot be started.
  bool Attach() {
    std::vector<std::string> words = {"strace", "-f", "-c", "-o", summary_, "-p", std::to_string(getpid())};
    std::vector<char*> arguments;
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    attached_ = posix_spawnp(&tracer_, "strace", nullptr, nullptr, arguments.data(), environ) == 0;
    if (attached_) sleep(2);  // attached by then
    return attached_;
  }

  // Ends the trace; strace writes its summary as it ends.
  void Detach() {
    if (!attached_) return;
    attached_ = false;
    kill(tracer_, SIGINT);
    int status = 0;
    while (waitpid(tracer_, &status, 0) < 0 && errno == EINTR) {
    }
  }

 private:
  std::string summary_;
  pid_t tracer_ = 0;
  bool attached_ = false;
};

// The folder BENCH_STRACE names, or empty when it is not set.
inline std::string TraceFolder() {
  const char* folder = std::getenv("BENCH_STRACE");
  return folder == nullptr ? std::string() : std::string(folder);
}

}  // namespace Bench
