// The thread accessor over one handle of the thread-pool library; the library's errors come
// back in the error byte form and are thrown.
#include "core/common/thread_pool.h"

#include <memory>

#include "core/common/error.h"
#include "core/common/safe_assert.h"
#include "platform/thread_pool.h"

namespace Common {
namespace {

constexpr uint64_t kThreadPoolFile = 0x4FB1B094D6DFBF88 - 128;
constexpr uint32_t kThreadCreationFailed = 7;

class ThreadAccessorImpl final : public ThreadAccessor {
 public:
  explicit ThreadAccessorImpl(ThreadPoolThread* handle) : handle_(handle) {}
  ~ThreadAccessorImpl() override { ThreadPoolCloseThread(handle_); }
  ThreadAccessorImpl(const ThreadAccessorImpl&) = delete;
  ThreadAccessorImpl& operator=(const ThreadAccessorImpl&) = delete;

  void Join() override {
    uint32_t error_size = 0;
    ThreadPoolInfiniteWaitForThreadExit(handle_, &error_size);
    ThrowPendingError(error_size);
  }

  bool Wait(uint32_t milliseconds) override {
    uint32_t error_size = 0;
    const bool ended = ThreadPoolWaitForThreadExit(handle_, milliseconds, &error_size) != 0;
    ThrowPendingError(error_size);
    return ended;
  }

  void Terminate() override { SafeAssert("!\"not supported for a pool thread\"", __FILE__, 51); }

  uint64_t GetThreadId() override {
    uint32_t error_size = 0;
    const uint64_t id = ThreadPoolGetThreadId(handle_, &error_size);
    ThrowPendingError(error_size);
    return id;
  }

  void SetPriority(int32_t /*priority*/) override {
    SafeAssert("!\"not supported for a pool thread\"", __FILE__, 64);
  }

  int32_t GetPriority() override {
    uint32_t error_size = 0;
    const int32_t priority = ThreadPoolGetPriority(handle_, &error_size);
    ThrowPendingError(error_size);
    return priority;
  }

  uint32_t GetExitCode() override {
    uint32_t error_size = 0;
    const uint32_t exit_code = ThreadPoolGetExitCode(handle_, &error_size);
    ThrowPendingError(error_size);
    return exit_code;
  }

 private:
  // Throws the library's pending error, if it reported one and hands it over.
  void ThrowPendingError(uint32_t error_size) {
    if (error_size == 0) return;
    const auto buffer = std::make_unique<uint8_t[]>(error_size);
    if (ThreadPoolReadError(handle_, buffer.get(), error_size) == 0) return;
    throw Error::Deserialize(buffer.get(), error_size);
  }

  ThreadPoolThread* const handle_;  // owned; never null
};

}  // namespace

std::unique_ptr<ThreadAccessor> CreateThread(ThreadFunction function, void* argument, uint32_t option) {
  ThreadPoolThread* handle = ThreadPoolCreateThread(function, argument, option);
  if (handle == nullptr) {
    throw Error(kThreadCreationFailed, COMMON_ERROR_LOCATION_AT(kThreadPoolFile, "CreateThread", 128));
  }
  // Closes the handle when the accessor cannot be made.
  std::unique_ptr<ThreadPoolThread, void (*)(ThreadPoolThread*)> guard(handle, &ThreadPoolCloseThread);
  auto accessor = std::make_unique<ThreadAccessorImpl>(handle);
  guard.release();
  return accessor;
}

}  // namespace Common
