// The client of a started activity, and the handle that keeps a following of it alive.
#pragma once
#include <cstdint>
#include <memory>

#include "core/common/guid.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/lyx/forward.h"

namespace Runtime {

class ActivityListener;

// An activity that can be asked to stop.
class CancelableActivity {
 public:
  CancelableActivity() = default;
  CancelableActivity(const CancelableActivity&) = delete;
  CancelableActivity& operator=(const CancelableActivity&) = delete;
  virtual ~CancelableActivity() = default;
};

// Holds the job that follows an activity; destroying it cancels that job.
class AsyncHandle {
 public:
  // `job` may be empty: nothing to cancel.
  explicit AsyncHandle(std::shared_ptr<Async::Job> job) : job_(std::move(job)) {}
  AsyncHandle(const AsyncHandle&) = delete;
  AsyncHandle& operator=(const AsyncHandle&) = delete;
  ~AsyncHandle();

 private:
  std::shared_ptr<Async::Job> job_;
};

class ActivityClient : public CancelableActivity {
 public:
  // The activity's result unit, valid while the client lives; throws the activity's failure
  // as Common::Error.
  virtual const Lyx::View::Unit& GetResult() = 0;
  // Asks the activity to stop; may throw Common::Error.
  virtual void Cancel() = 0;
  virtual Common::Guid GetActivityId() = 0;
  // Calls `listener`, on the host's threads, with the notifications `flags` select (1: state,
  // result, completion result, bottleneck; 2: escalations; 4: progress) while the handle is
  // held; an empty handle when the activity has already completed.
  virtual std::shared_ptr<AsyncHandle> Listen(std::shared_ptr<ActivityListener> listener, uint32_t flags) = 0;
};

}  // namespace Runtime
