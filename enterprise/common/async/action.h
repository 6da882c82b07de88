// The vocabulary of asynchronous work: actions, their completion handlers and the jobs they
// yield.
//
//   std::shared_ptr<Async::Job> job = action.Perform(handler);  // handler.Completed runs once
//   if (job) job->Cancel();                                      // the handler still runs once
#pragma once
#include <cstdint>
#include <memory>

#include "core/common/error.h"
#include "enterprise/common/async/work_description.h"

namespace Async {

class Job;

// Receives the outcome of one performance: Completed is called exactly once per Perform, on
// any thread, possibly before Perform has returned. Nothing in the framework owns a handler;
// it must outlive the run.
class ActionHandler {
 public:
  ActionHandler() = default;
  ActionHandler(const ActionHandler&) = delete;
  ActionHandler& operator=(const ActionHandler&) = delete;
  virtual ~ActionHandler() = default;

  // `result` is empty for success.
  virtual void Completed(const Common::Error& result) = 0;
};

// A recipe of work. Perform starts it and returns the running job; an empty result means there
// is nothing to cancel, and the handler has already been told. May be performed again after
// its completion unless the action says otherwise; from any thread.
class Action {
 public:
  Action() = default;
  Action(const Action&) = delete;
  Action& operator=(const Action&) = delete;
  virtual ~Action() = default;

  virtual std::shared_ptr<Job> Perform(ActionHandler& handler) = 0;
};

class DescriptiveEntity {
 public:
  DescriptiveEntity() = default;
  DescriptiveEntity(const DescriptiveEntity&) = delete;
  DescriptiveEntity& operator=(const DescriptiveEntity&) = delete;
  virtual ~DescriptiveEntity() = default;

  virtual WorkDescription Describe() const = 0;
};

// The handle of running work.
class Job : public DescriptiveEntity {
 public:
  virtual uint64_t GetId() const = 0;
  // Asks the work to stop; the handler still receives its one completion, usually the
  // cancelled error 0xF90002. Any thread.
  virtual void Cancel() = 0;
};

}  // namespace Async
