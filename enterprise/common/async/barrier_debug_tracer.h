// Collecting the results of a set of actions, and a collector that traces failures.
#pragma once
#include "core/common/error.h"
#include "enterprise/common/async/action.h"

namespace Async {

class ResultAccumulator {
 public:
  ResultAccumulator() = default;
  ResultAccumulator(const ResultAccumulator&) = delete;
  ResultAccumulator& operator=(const ResultAccumulator&) = delete;
  virtual ~ResultAccumulator() = default;

  // The result of one finished action; `action` identifies it and is not dereferenced.
  virtual void Accumulate(const Action* action, const Common::Error& result) = 0;
};

// Traces each failure at level 1 and ignores the rest. Any thread.
class BarrierDebugTracer final : public ResultAccumulator {
 public:
  void Accumulate(const Action* action, const Common::Error& result) override;
};

// The process's one instance, made on first use.
BarrierDebugTracer& GetBarrierDebugTracer();

}  // namespace Async
