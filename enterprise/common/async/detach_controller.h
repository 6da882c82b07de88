// Starts an action that nobody waits for: its completion is handled by a controller that owns
// itself, and a genuine failure is only traced. The handle keeps the action's job, so the
// action can still be cancelled.
//
//   Async::DetachController detached(listen_action);   // the action need not outlive this
//   ...
//   detached.GetJob()->Cancel();
#pragma once
#include <memory>
#include <vector>

#include "enterprise/common/async/action.h"
#include "enterprise/common/async/base_job.h"
#include "enterprise/common/async/job_control.h"

namespace Async {

namespace Detail {

// Stands for the job of an action that completed before its start returned.
class NullJob final : public BaseJob {
 public:
  void Cancel() override {}
};

}  // namespace Detail

// Performs the inner action (borrowed) and keeps the last job its Perform returned.
class JobTracingAction final : public Action {
 public:
  explicit JobTracingAction(Action& inner) : inner_(inner) {}
  std::shared_ptr<Job> Perform(ActionHandler& handler) override;
  const std::shared_ptr<Job>& GetJob() const { return job_; }

 private:
  Action& inner_;
  std::shared_ptr<Job> job_;
};

class DetachController {
 public:
  class Controller;

  // Performs `action` (borrowed for the call). A genuine failure is traced at level 1 as
  // 0xF90009 with the failure as its reason, on the completing thread, possibly before this
  // returns; success and cancellation leave no trace.
  explicit DetachController(Action& action);

  // The action's job, or a NullJob when it completed inside the start; never empty.
  const std::shared_ptr<Job>& GetJob() const { return job_; }

 private:
  std::shared_ptr<Job> job_;
};

// Owns itself from its creation until the action's completion, which deletes it.
class DetachController::Controller final : public ActionHandler {
 public:
  // Performs `tracing` under a new controller; the job it keeps is the action's, or null.
  static void Start(JobTracingAction& tracing, std::vector<std::shared_ptr<Job>> keep_alive);
  void Completed(const Common::Error& result) override;

 private:
  explicit Controller(std::vector<std::shared_ptr<Job>> keep_alive) : keep_alive_(std::move(keep_alive)) {}
  static void TraceResult(const Common::Error& result);

  std::vector<std::shared_ptr<Job>> keep_alive_;
  JobControl control_;
  std::unique_ptr<Controller> self_;
};

}  // namespace Async
