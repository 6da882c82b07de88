/*
 * Passes a callback's pending work to the async service, or runs it on the calling thread when
 * there is no service instance. Trigger goes through Synchronize to Fork, whose ForkJob owns the
 * work until Completed.
 */
#include "enterprise/common/async/synchronization_fork.h"

#include "core/common/log.h"
#include "core/common/trace.h"
#include "enterprise/common/async/adaptors.h"
#include "enterprise/common/async/service.h"

namespace Async {

Common::Error SilentWorkAdaptor::Run() {
  function_();
  return Common::Success;
}

bool SynchronizationFork::Synchronize(Job* job) {
  if (!IsPending(job)) return false;
  std::unique_ptr<Work> work = CreateWork();
  if (!work) return false;
  if (!Fork(work)) {
    const Common::Error result = work->Run();
    if (result.IsFailure()) Common::TraceError(Common::kLogDetail, result);
    work.reset();
  }
  return false;
}

bool SynchronizationFork::Trigger() {
  // Counted even when shielded, so that a later drop of the level in AddLevel makes up for this
  // call.
  CountVisit();
  if (GetLevel() > 0) return true;
  return Synchronize(nullptr);
}

bool SynchronizationFork::Fork(std::unique_ptr<Work>& work) {
  Service* const service = GetServiceInstance();
  if (service == nullptr) return false;
  auto fork = std::make_shared<ForkJob>(std::move(work));
  // Set before Perform: a completion arriving inside it must find this hold to release, or the job
  // would own itself for good.
  fork->self_ = fork;
  auto execute = [service, &target = *fork->work_](ActionHandler& handler) {
    return service->Execute(target, handler);
  };
  ActionRefAdaptor<decltype(execute)> action(execute);
  fork->control_.Perform(action, *fork, nullptr);
  return true;
}

void SynchronizationFork::ForkJob::Completed(const Common::Error& result) {
  // The last owner may be this hold: the fork job, its work and job control go with it.
  const std::shared_ptr<ForkJob> keep = std::move(self_);
  if (result.IsFailure()) Common::TraceError(Common::kLogDetail, result);
}

}  // namespace Async
