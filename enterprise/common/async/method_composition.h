// Job templates whose steps are member functions of the job class, run by a step control.
//
//   class Fetch final : public Async::BaseMethodComposition<Fetch> {
//    public:
//     Fetch() { SetDescriptor({&Fetch::Connect, nullptr, &Fetch::AfterConnect, {}}); }
//     std::shared_ptr<Async::Job> Connect(Async::ActionHandler& handler);
//     StepDescriptor AfterConnect() { return {&Fetch::Read, nullptr, nullptr, {}}; }
//     std::shared_ptr<Async::Job> Read(Async::ActionHandler& handler);
//   };
//   auto fetch = std::make_shared<Fetch>();
//   fetch->Start(caller);  // caller's Completed runs once, after Read or the first failure
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "core/common/error.h"
#include "enterprise/common/async/adaptors.h"
#include "enterprise/common/async/base_job.h"
#include "enterprise/common/async/completion.h"
#include "enterprise/common/async/method_step_handler.h"
#include "enterprise/common/async/step_control.h"

namespace Async {

// A job made of the steps of a step control created with it; Cancel cancels the running step.
template <typename T>
class JobComposition : public BaseJob {
 public:
  JobComposition() : step_control_(std::make_shared<StepControl>()) {}
  void Cancel() override { step_control_->Cancel(); }
  StepControl& GetStepControl() { return *step_control_; }

 protected:
  std::shared_ptr<StepControl> step_control_;
};

namespace Detail {

// Adds a method handler bound to the job and an optional describe function.
template <typename T>
class ObjectMethodComposition : public JobComposition<T> {
 public:
  using DescribeFunction = std::function<WorkDescription()>;

  // The describe function's description, else "Undefined job".
  WorkDescription Describe() const override { return describe_ ? describe_() : WorkDescription(); }
  void SetDescribe(DescribeFunction describe) { describe_ = std::move(describe); }

 protected:
  ObjectMethodHandler<T> method_handler_;

 private:
  DescribeFunction describe_;
};

}  // namespace Detail

// Walks a chain of step descriptors: each names a step (a member function of T, or an action)
// and the getter of the descriptor after it. The job is owned by a shared pointer its caller
// holds until the handler has been called.
template <typename T>
class BaseMethodComposition : public Detail::ObjectMethodComposition<T> {
 public:
  using StepMethod = std::shared_ptr<Job> (T::*)(ActionHandler&);
  struct StepDescriptor;
  using DescriptorGetter = StepDescriptor (T::*)();
  struct StepDescriptor {
    StepMethod step = nullptr;
    // Performed as the step when no step method is set.
    std::shared_ptr<Action> action;
    DescriptorGetter next = nullptr;
    // A failure here ends the job with it when the descriptor is reached.
    Common::Error error;
  };

  // Runs the steps from the current descriptor; `handler` receives the job's result once,
  // possibly before this returns: success, or the first failed step's error.
  void Start(ActionHandler& handler) {
    this->method_handler_.Bind(static_cast<T*>(this));
    this->method_handler_.Set(static_cast<Common::Error (T::*)()>(&BaseMethodComposition::DriveSteps));
    this->step_control_->Setup(&handler, nullptr, this);
    ImmediateResultAction start(Common::Success);
    this->step_control_->PerformStep(start, &this->method_handler_);
  }

  // The default steps complete at once with success.
  virtual std::shared_ptr<Job> Step1(ActionHandler& handler) { return CompleteImmediatelyWithSuccess(handler); }
  virtual StepDescriptor GetStep1Descriptor() {
    return {&BaseMethodComposition::Step1, nullptr, &BaseMethodComposition::GetStep2Descriptor, {}};
  }
  virtual std::shared_ptr<Job> Step2(ActionHandler& handler) { return CompleteImmediatelyWithSuccess(handler); }
  virtual StepDescriptor GetStep2Descriptor() {
    return {&BaseMethodComposition::Step2, nullptr, &BaseMethodComposition::GetStep3Descriptor, {}};
  }
  virtual std::shared_ptr<Job> Step3(ActionHandler& handler) { return CompleteImmediatelyWithSuccess(handler); }
  virtual StepDescriptor GetStep3Descriptor() { return {&BaseMethodComposition::Step3, nullptr, nullptr, {}}; }

  // Steps started so far.
  uint64_t GetStepCount() const { return step_count_; }

 protected:
  // Before Start; the first descriptor by default leads to the three default steps.
  void SetDescriptor(StepDescriptor descriptor) { descriptor_ = std::move(descriptor); }

 private:
  // Runs at the start and after every successful step.
  Common::Error DriveSteps() {
    T* const self = static_cast<T*>(this);
    while (descriptor_.step == nullptr && !descriptor_.action && descriptor_.next != nullptr &&
           descriptor_.error.IsSuccess()) {
      descriptor_ = (self->*descriptor_.next)();
    }
    if (descriptor_.error.IsFailure()) return descriptor_.error;
    if (descriptor_.step == nullptr && !descriptor_.action) return Common::Success;
    ++step_count_;
    const StepMethod step = std::exchange(descriptor_.step, nullptr);
    const std::shared_ptr<Action> action = std::move(descriptor_.action);
    descriptor_.action.reset();
    descriptor_.error = Common::Success;
    if (step == nullptr) {
      this->step_control_->PerformStep(*action, &this->method_handler_);
      return Common::Success;
    }
    auto call = [self, step](ActionHandler& handler) { return (self->*step)(handler); };
    ActionRefAdaptor<decltype(call)> step_action(call);
    this->step_control_->PerformStep(step_action, &this->method_handler_);
    return Common::Success;
  }

  StepDescriptor descriptor_{nullptr, nullptr, &BaseMethodComposition::GetStep1Descriptor, {}};
  uint64_t step_count_ = 0;
};

}  // namespace Async
