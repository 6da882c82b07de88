// Actions and helpers that report a result at once, and the action over one prepared job.
#pragma once
#include <memory>
#include <utility>

#include "core/common/error.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/error.h"

namespace Async {

// Calls `handler.Completed` with a copy of `result` before returning; the job is empty.
std::shared_ptr<Job> CompleteImmediately(ActionHandler& handler, const Common::Error& result);
std::shared_ptr<Job> CompleteImmediatelyWithSuccess(ActionHandler& handler);

// Reports the same shared error each time it is performed, at once.
class ImmediateResultAction final : public Action {
 public:
  explicit ImmediateResultAction(Common::Error result) : result_(std::move(result)) {}
  std::shared_ptr<Job> Perform(ActionHandler& handler) override { return CompleteImmediately(handler, result_); }

 private:
  const Common::Error result_;
};

std::unique_ptr<Action> MakeImmediateResultAction(const Common::Error& result);
std::unique_ptr<Action> MakeSuccessAction();

// Holds one prepared job of T, which has `void Start(ActionHandler&)`. The first Perform takes
// the job out and starts it; later ones report "Pending job is empty" at once.
template <typename T>
class PendingJobAction final : public Action {
 public:
  explicit PendingJobAction(std::shared_ptr<T> job) : job_(std::move(job)) {}
  std::shared_ptr<Job> Perform(ActionHandler& handler) override {
    std::shared_ptr<T> job = std::move(job_);
    job_.reset();
    if (!job) return CompleteImmediately(handler, MakePendingJobEmptyError());
    job->Start(handler);
    return job;
  }

 private:
  std::shared_ptr<T> job_;
};

}  // namespace Async
