// A listener that passes every notification on to a target listener; the base of listeners
// that intercept a few notifications.
//
//   class Counting : public Runtime::DelegatingActivityListener {
//     using DelegatingActivityListener::DelegatingActivityListener;
//     void OnCompleted(const Common::Guid& id) override { ++seen; DelegatingActivityListener::OnCompleted(id); }
//   };
#pragma once
#include <memory>
#include <utility>

#include "enterprise/common/runtime/activity_listener.h"

namespace Runtime {

// Calls reach the target on the caller's thread with their arguments unchanged.
class DelegatingActivityListener : public ActivityListener {
 public:
  // Borrows `target`, which must outlive this listener.
  explicit DelegatingActivityListener(ActivityListener& target) : target_(&target) {}
  // Keeps a share of `target`, which must not be null.
  explicit DelegatingActivityListener(std::shared_ptr<ActivityListener> target)
      : owner_(std::move(target)), target_(owner_.get()) {}

  void OnActivity(const Vum::History::Plain::Activity& record) override { target_->OnActivity(record); }
  void OnStarted(const Common::Guid& activity_id) override { target_->OnStarted(activity_id); }
  void OnCompleted(const Common::Guid& activity_id) override { target_->OnCompleted(activity_id); }
  void OnProgress(const Common::Guid& activity_id, const Lyx::View::Unit& progress) override {
    target_->OnProgress(activity_id, progress);
  }
  void OnBottleneck(const Common::Guid& activity_id, const Lyx::View::Unit& bottleneck) override {
    target_->OnBottleneck(activity_id, bottleneck);
  }
  void OnResult(const Common::Guid& activity_id, const Lyx::View::Unit& result) override {
    target_->OnResult(activity_id, result);
  }
  void OnCompletionResult(const Common::Guid& activity_id, const Lyx::View::Unit& result) override {
    target_->OnCompletionResult(activity_id, result);
  }
  void OnEscalation(const Common::Guid& activity_id, const Lyx::View::Unit& issue) override {
    target_->OnEscalation(activity_id, issue);
  }
  void OnEscalationSolution(const Common::Guid& activity_id, const Lyx::View::Unit& solution) override {
    target_->OnEscalationSolution(activity_id, solution);
  }
  void OnError(const Common::Error& error) override { target_->OnError(error); }
  void OnDeleted(const Common::Guid& activity_id) override { target_->OnDeleted(activity_id); }

 private:
  std::shared_ptr<ActivityListener> owner_;  // empty when made from a reference
  ActivityListener* target_;
};

}  // namespace Runtime
