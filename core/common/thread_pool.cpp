// The thread accessor over one handle of the thread-pool library; the library's errors come
// back in the error byte form and are thrown.
#include "core/common/thread_pool.h"

#include <memory>

#include "core/common/error.h"
#include "core/common/localized_text.h"
#include "core/common/safe_assert.h"
#include "platform/thread_pool.h"

namespace Common {
namespace {

constexpr uint64_t kThreadPoolFile = 0x4FB1B094D6DFBF88 - 128;
constexpr uint32_t kThreadCreationFailed = 7;
// The library reported an error whose bytes read back as no error at all.
constexpr uint32_t kThreadErrorUnreadable = 0xFFF3;

class ThreadAccessorImpl final : public ThreadAccessor {
 public:
  // Made before its thread, so that nothing can fail once the thread runs; Adopt follows.
  ThreadAccessorImpl() = default;
  ~ThreadAccessorImpl() override {
    if (handle_ != nullptr) ThreadPoolCloseThread(handle_);
  }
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

  void Adopt(ThreadPoolThread* handle) { handle_ = handle; }

 private:
  // Throws the library's pending error, if it reported one and hands it over. Bytes that read
  // back as the empty error (success) throw kThreadErrorUnreadable instead.
  void ThrowPendingError(uint32_t error_size) {
    if (error_size == 0) return;
    const auto buffer = std::make_unique<uint8_t[]>(error_size);
    if (ThreadPoolReadError(handle_, buffer.get(), error_size) == 0) return;
    Error error = Error::Deserialize(buffer.get(), error_size);
    if (error.IsSuccess()) {
      throw Error(kThreadErrorUnreadable, LookupLocalizedText(Texts::kThreadPoolErrorUnreadable), COMMON_ERROR_LOCATION());
    }
    throw error;
  }

  ThreadPoolThread* handle_ = nullptr;  // owned; set by Adopt right after the thread starts
};

}  // namespace

std::unique_ptr<ThreadAccessor> CreateThread(ThreadFunction function, void* argument, uint32_t option) {
  // Once the thread runs with `argument` nothing may throw, or the caller would free what the
  // thread reads: the accessor is allocated first.
  auto accessor = std::make_unique<ThreadAccessorImpl>();
  ThreadPoolThread* handle = ThreadPoolCreateThread(function, argument, option);
  if (handle == nullptr) {
    throw Error(kThreadCreationFailed, COMMON_ERROR_LOCATION_AT(kThreadPoolFile, "CreateThread", 128));
  }
  accessor->Adopt(handle);
  return accessor;
}

}  // namespace Common
