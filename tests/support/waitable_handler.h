// An action handler that records completions, for tests that wait for a job's end on another
// thread.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/async/action.h"

namespace TestSupport {

class WaitableHandler final : public Async::ActionHandler {
 public:
  void Completed(const Common::Error& result) override {
    std::lock_guard<std::mutex> hold(mutex_);
    results_.push_back(result);
    done_.notify_all();
  }
  // The first result once it has come; an error 0xdead when none came within `patience`.
  Common::Error Wait(std::chrono::milliseconds patience = std::chrono::seconds(20)) {
    std::unique_lock<std::mutex> hold(mutex_);
    if (!done_.wait_for(hold, patience, [this] { return !results_.empty(); })) {
      return Common::Error(0xdead, COMMON_ERROR_LOCATION());
    }
    return results_.front();
  }
  size_t Calls() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return results_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable done_;
  std::vector<Common::Error> results_;
};

}  // namespace TestSupport
