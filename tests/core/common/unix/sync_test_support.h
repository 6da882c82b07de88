// Helpers of the synchronisation tests: recording safe assertions and waiting for a condition
// that another thread brings about.
#pragma once
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/common/safe_assert.h"

namespace TestSupport {

// Collects the messages of the safe assertions reported on any thread while alive.
class AssertionRecorder {
 public:
  AssertionRecorder() {
    Clear();
    Common::SetSafeAssertEventSink(&Record);
  }
  ~AssertionRecorder() { Common::SetSafeAssertEventSink(nullptr); }
  AssertionRecorder(const AssertionRecorder&) = delete;
  AssertionRecorder& operator=(const AssertionRecorder&) = delete;

  std::vector<std::string> Messages() const {
    std::lock_guard<std::mutex> lock(Mutex());
    return Store();
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::vector<std::string>& Store() {
    static std::vector<std::string> messages;
    return messages;
  }
  static void Clear() {
    std::lock_guard<std::mutex> lock(Mutex());
    Store().clear();
  }
  // The sink also receives stack texts; only the messages are kept.
  static void Record(uint32_t, uint32_t, uint32_t, const char* text) {
    constexpr std::string_view kPrefix = "Assertion failed: ";
    if (std::string_view(text).substr(0, kPrefix.size()) != kPrefix) return;
    std::lock_guard<std::mutex> lock(Mutex());
    Store().emplace_back(text);
  }
};

// Polls `condition` until it holds or `limit` passes; true when it held. Limits are generous:
// test machines may be loaded.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace TestSupport
