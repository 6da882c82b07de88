// A trace logic that records every traced error, with its level, while alive.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/common/error.h"
#include "core/common/trace.h"

namespace TestSupport {

struct TracedError {
  uint32_t level;
  Common::Error error;
};

// Receives every traced error while alive.
class TraceRecorder final : public Common::TraceLogic {
 public:
  TraceRecorder() { Common::AddTraceLogic(this); }
  ~TraceRecorder() override { Common::RemoveTraceLogic(this); }
  void TraceError(uintptr_t, uint32_t level, const Common::Error& error) override {
    std::lock_guard<std::mutex> lock(mutex_);
    errors_.push_back({level, error});
  }
  bool ForceAll() const override { return true; }
  std::vector<TracedError> Errors() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return errors_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<TracedError> errors_;
};

}  // namespace TestSupport
