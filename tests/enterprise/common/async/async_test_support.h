// Helpers of the asynchronous framework's tests: a chain-code matcher and a plain failure, scripted
// actions and jobs, counting handlers, a trace recorder and the async service stand-in's modes.
#pragma once
#include <gmock/gmock.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/trace.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/base_job.h"
#include "enterprise/common/async/error.h"
#include "platform/async_service_control.h"
#include "tests/support/trace_recorder.h"

namespace AsyncTest {

// The code anywhere in the chain: a failure reported inside Perform arrives wrapped in
// 0xF90004 naming the job.
MATCHER_P(Holds, code, "holds code " + ::testing::PrintToString(code)) {
  return Async::ChainHoldsCode(arg, static_cast<uint32_t>(code));
}

inline Common::Error Failure(uint32_t code = 0x01490002) {
  return Common::Error(code, u"Backup failed", COMMON_ERROR_LOCATION());
}

// Counts its Cancel calls and runs `on_cancel` (may be empty) inside each.
class ScriptedJob final : public Async::BaseJob {
 public:
  void Cancel() override {
    cancels.fetch_add(1);
    if (on_cancel) on_cancel();
  }
  std::atomic<int> cancels{0};
  std::function<void()> on_cancel;
};

// Perform calls `body` with the handler and returns what it returns; counts performances.
class ScriptedAction final : public Async::Action {
 public:
  explicit ScriptedAction(std::function<std::shared_ptr<Async::Job>(Async::ActionHandler&)> body)
      : body_(std::move(body)) {}
  std::shared_ptr<Async::Job> Perform(Async::ActionHandler& handler) override {
    performs.fetch_add(1);
    return body_(handler);
  }
  std::atomic<int> performs{0};

 private:
  std::function<std::shared_ptr<Async::Job>(Async::ActionHandler&)> body_;
};

// Records every completion; `on_completed` (may be empty) runs inside each.
class RecordingHandler final : public Async::ActionHandler {
 public:
  void Completed(const Common::Error& result) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      results_.push_back(result);
    }
    calls.fetch_add(1);
    if (on_completed) on_completed(result);
  }
  std::vector<Common::Error> Results() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return results_;
  }
  Common::Error Last() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return results_.empty() ? Common::Error() : results_.back();
  }
  std::atomic<int> calls{0};
  std::function<void(const Common::Error&)> on_completed;

 private:
  mutable std::mutex mutex_;
  std::vector<Common::Error> results_;
};

// A description that names itself.
class NamedEntity final : public Async::DescriptiveEntity {
 public:
  Async::WorkDescription Describe() const override {
    return Async::MakeWorkDescription(u"named work", Common::ErrorLocation{77, "entity.cpp", "Describe", 7});
  }
};

using TestSupport::TracedError;
using TestSupport::TraceRecorder;

// Puts the async service stand-in in a mode for the scope, then back to the default (threaded,
// two workers, available).
class ScopedServiceMode {
 public:
  ScopedServiceMode(PlatformStandin::AsyncServiceMode mode, bool available, size_t workers = 2) {
    PlatformStandin::ConfigureAsyncService(mode, workers);
    PlatformStandin::SetAsyncServiceAvailable(available);
    PlatformStandin::ResetAsyncServiceCounts();
  }
  ~ScopedServiceMode() {
    PlatformStandin::SetAsyncServiceAvailable(true);
    PlatformStandin::ConfigureAsyncService(PlatformStandin::AsyncServiceMode::kThreaded, 2);
  }
  ScopedServiceMode(const ScopedServiceMode&) = delete;
  ScopedServiceMode& operator=(const ScopedServiceMode&) = delete;
};


}  // namespace AsyncTest
