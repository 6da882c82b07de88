// Stand-in thread-pool library: one detached POSIX thread per handle, waits on a condition
// variable of the monotonic clock, and errors kept in the error byte form for the caller.
#include "platform/thread_pool.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/thread_pool_control.h"

namespace {

std::atomic<bool> g_creation_fails{false};
std::atomic<bool> g_errors_readable{true};
std::atomic<bool> g_errors_malformed{false};
std::atomic<size_t> g_live_threads{0};
std::atomic<size_t> g_created_threads{0};

constexpr uint32_t kPosixErrorCode = 0xFFF1;

// FNV-1a of this file's project-relative path: the base of its location ids.
constexpr uint64_t FileConstant(const char* path) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (; *path != 0; ++path) {
    h ^= static_cast<unsigned char>(*path);
    h *= 0x100000001b3ull;
  }
  return h;
}

// Writes one error in the byte form: the version byte, then records of code, location id,
// text, parameters and the "$file", "$func" and "$line" entries, each closed by a NUL.
class ErrorWriter {
 public:
  ErrorWriter() { bytes_.push_back(0x01); }

  void BeginRecord(uint32_t code, uint64_t location_id, const char* text) {
    PutNumber(code, 4);
    PutNumber(location_id, 8);
    PutText(text);
  }
  void AddNumber(const char* name, uint64_t value) {
    PutText(name);
    bytes_.push_back('N');
    PutNumber(value, 8);
  }
  void AddText(const char* name, const char* value) {
    PutText(name);
    bytes_.push_back('A');
    PutText(value);
  }
  void EndRecord(const char* file, const char* function, uint32_t line) {
    if (file != nullptr) AddText("$file", file);
    if (function != nullptr) AddText("$func", function);
    if (line != 0) AddNumber("$line", line);
    bytes_.push_back(0);
  }

  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  void PutNumber(uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  void PutText(const char* text) {
    bytes_.insert(bytes_.end(), text, text + std::strlen(text));
    bytes_.push_back(0);
  }

  std::vector<uint8_t> bytes_;
};

}  // namespace

// Shared by the handle and the running thread; the last of the two to let go deletes it.
struct ThreadPoolThread {
  ThreadPoolThreadFunction function = nullptr;
  void* argument = nullptr;
  std::atomic<int> references{2};

  std::mutex mutex;
  std::condition_variable ended_changed;
  pthread_t id{};      // guarded by mutex
  bool ended = false;  // guarded by mutex
  uint32_t exit_code = 0;
  int32_t priority = 0;
  std::vector<uint8_t> pending_error;  // guarded by mutex
};

namespace {

void Release(ThreadPoolThread* thread) {
  if (thread->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete thread;
}

// The caller holds thread->mutex.
bool IsCallingThread(const ThreadPoolThread* thread) { return pthread_equal(thread->id, pthread_self()) != 0; }

// Keeps an error for ThreadPoolReadError and reports its size. The caller holds thread->mutex.
void KeepError(ThreadPoolThread* thread, uint32_t code, const char* text, const char* function, uint32_t line,
               bool deadlock_reason, uint32_t* error_size) {
  static constexpr const char* kFile = __FILE__;
  ErrorWriter writer;
  writer.BeginRecord(code, FileConstant(kFile) + line, text);
  writer.AddNumber("ThreadId", static_cast<uint64_t>(thread->id));
  writer.EndRecord(kFile, function, line);
  if (deadlock_reason) {
    writer.BeginRecord(kPosixErrorCode, 0, "");
    writer.AddNumber("code", EDEADLK);
    writer.EndRecord(nullptr, nullptr, 0);
  }
  thread->pending_error = writer.Take();
  *error_size = static_cast<uint32_t>(thread->pending_error.size());
}

void* RunThread(void* raw) {
  auto* thread = static_cast<ThreadPoolThread*>(raw);
  {
    // The creator stores the same value once pthread_create returns; this covers the thread
    // asking for its own id before that.
    std::lock_guard lock(thread->mutex);
    thread->id = pthread_self();
  }
  const uint32_t exit_code = thread->function(thread->argument);
  {
    std::lock_guard lock(thread->mutex);
    thread->exit_code = exit_code;
    thread->ended = true;
    g_live_threads.fetch_sub(1);
    thread->ended_changed.notify_all();
  }
  Release(thread);
  return nullptr;
}

}  // namespace

extern "C" {

ThreadPoolThread* ThreadPoolCreateThread(ThreadPoolThreadFunction function, void* argument, uint32_t /*option*/) {
  if (function == nullptr || g_creation_fails.load()) return nullptr;
  auto* thread = new ThreadPoolThread;
  thread->function = function;
  thread->argument = argument;
  sched_param param{};
  int policy = 0;
  if (pthread_getschedparam(pthread_self(), &policy, &param) == 0) thread->priority = param.sched_priority;

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  g_live_threads.fetch_add(1);
  pthread_t id{};
  std::unique_lock lock(thread->mutex);
  const int created = pthread_create(&id, &attributes, &RunThread, thread);
  pthread_attr_destroy(&attributes);
  if (created != 0) {
    lock.unlock();
    g_live_threads.fetch_sub(1);
    delete thread;
    return nullptr;
  }
  thread->id = id;
  g_created_threads.fetch_add(1);
  return thread;
}

void ThreadPoolCloseThread(ThreadPoolThread* thread) {
  if (thread != nullptr) Release(thread);
}

void ThreadPoolInfiniteWaitForThreadExit(ThreadPoolThread* thread, uint32_t* error_size) {
  std::unique_lock lock(thread->mutex);
  if (IsCallingThread(thread)) {
    KeepError(thread, PlatformStandin::kThreadPoolWaitForSelfError, "A thread cannot wait for its own exit.",
              __func__, __LINE__, true, error_size);
    return;
  }
  thread->ended_changed.wait(lock, [thread] { return thread->ended; });
}

int32_t ThreadPoolWaitForThreadExit(ThreadPoolThread* thread, uint32_t milliseconds, uint32_t* error_size) {
  std::unique_lock lock(thread->mutex);
  if (IsCallingThread(thread)) {
    KeepError(thread, PlatformStandin::kThreadPoolWaitForSelfError, "A thread cannot wait for its own exit.",
              __func__, __LINE__, true, error_size);
    return 0;
  }
  if (milliseconds == THREAD_POOL_INFINITE) {
    thread->ended_changed.wait(lock, [thread] { return thread->ended; });
    return 1;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  return thread->ended_changed.wait_until(lock, deadline, [thread] { return thread->ended; }) ? 1 : 0;
}

uint64_t ThreadPoolGetThreadId(ThreadPoolThread* thread, uint32_t* /*error_size*/) {
  std::lock_guard lock(thread->mutex);
  return static_cast<uint64_t>(thread->id);
}

int32_t ThreadPoolGetPriority(ThreadPoolThread* thread, uint32_t* /*error_size*/) { return thread->priority; }

uint32_t ThreadPoolGetExitCode(ThreadPoolThread* thread, uint32_t* error_size) {
  std::lock_guard lock(thread->mutex);
  if (!thread->ended) {
    KeepError(thread, PlatformStandin::kThreadPoolStillRunningError, "The thread has not ended yet.", __func__,
              __LINE__, false, error_size);
    return 0;
  }
  return thread->exit_code;
}

int32_t ThreadPoolReadError(ThreadPoolThread* thread, void* buffer, uint32_t size) {
  if (!g_errors_readable.load()) return 0;
  std::lock_guard lock(thread->mutex);
  if (thread->pending_error.empty() || size < thread->pending_error.size() || buffer == nullptr) return 0;
  std::memcpy(buffer, thread->pending_error.data(), thread->pending_error.size());
  if (g_errors_malformed.load()) static_cast<uint8_t*>(buffer)[0] = 0x02;  // another version byte
  thread->pending_error.clear();
  return 1;
}

}  // extern "C"

namespace PlatformStandin {

void SetThreadCreationFails(bool fails) { g_creation_fails.store(fails); }

void SetThreadErrorReadable(bool readable) { g_errors_readable.store(readable); }

void SetThreadErrorMalformed(bool malformed) { g_errors_malformed.store(malformed); }

size_t LiveThreadCount() { return g_live_threads.load(); }

size_t CreatedThreadCount() { return g_created_threads.load(); }

}  // namespace PlatformStandin
