/*
 * Turns listener notices into event objects that hold their own arguments and pushes them to a
 * consumer, so that they can be replayed into another listener later and on another thread.
 * Notices with a unit share one path and those with only an id another, while records and errors
 * have events of their own. A call returns when the push is done, which does not mean that a
 * listener has seen the notice.
 */
#include "enterprise/common/vum/replica/event_provider.h"

#include <utility>

#include "core/common/error.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/vum/history/activity.h"

namespace Vum {
namespace {

// A bound call of one listener operation with stored arguments.
template <typename Call>
class FunctionalEvent final : public ActivityEvent {
 public:
  explicit FunctionalEvent(Call call) : call_(std::move(call)) {}
  void Deliver(Runtime::ActivityListener& listener) override { call_(listener); }

 private:
  Call call_;
};

// Deduces the type of the closure, which a call site cannot spell out. The closure is stored
// directly, not in a std::function, so it only has to be movable.
template <typename Call>
std::unique_ptr<ActivityEvent> MakeFunctionalEvent(Call call) {
  return std::make_unique<FunctionalEvent<Call>>(std::move(call));
}

// An error notice has no activity id, so it fits neither PushUnitEvent nor PushIdEvent.
class ErrorOccurredEvent final : public ActivityEvent {
 public:
  explicit ErrorOccurredEvent(Common::Error error) : error_(std::move(error)) {}
  void Deliver(Runtime::ActivityListener& listener) override { listener.OnError(error_); }

 private:
  Common::Error error_;
};

}  // namespace

EventProvider::EventProvider(std::shared_ptr<EventConsumer> consumer, const Lyx::Construction::UnitFactory& factory)
    : consumer_(std::move(consumer)), factory_(&factory) {}

void EventProvider::OnActivity(const Vum::History::Plain::Activity& record) {
  // The closure holds an Activity of its own instead of a reference to `record`, because the
  // delivery may come after this call has returned.
  Push(MakeFunctionalEvent([copy = Vum::History::Plain::Activity(record)](Runtime::ActivityListener& listener) {
    listener.OnActivity(copy);
  }));
}

void EventProvider::OnStarted(const Common::Guid& activity_id) {
  PushIdEvent(&Runtime::ActivityListener::OnStarted, activity_id);
}

void EventProvider::OnCompleted(const Common::Guid& activity_id) {
  PushIdEvent(&Runtime::ActivityListener::OnCompleted, activity_id);
}

void EventProvider::OnProgress(const Common::Guid& activity_id, const Lyx::View::Unit& progress) {
  PushUnitEvent(&Runtime::ActivityListener::OnProgress, activity_id, progress);
}

void EventProvider::OnBottleneck(const Common::Guid& activity_id, const Lyx::View::Unit& bottleneck) {
  PushUnitEvent(&Runtime::ActivityListener::OnBottleneck, activity_id, bottleneck);
}

void EventProvider::OnResult(const Common::Guid& activity_id, const Lyx::View::Unit& result) {
  PushUnitEvent(&Runtime::ActivityListener::OnResult, activity_id, result);
}

void EventProvider::OnCompletionResult(const Common::Guid& activity_id, const Lyx::View::Unit& result) {
  PushUnitEvent(&Runtime::ActivityListener::OnCompletionResult, activity_id, result);
}

void EventProvider::OnEscalation(const Common::Guid& activity_id, const Lyx::View::Unit& issue) {
  PushUnitEvent(&Runtime::ActivityListener::OnEscalation, activity_id, issue);
}

void EventProvider::OnEscalationSolution(const Common::Guid& activity_id, const Lyx::View::Unit& solution) {
  PushUnitEvent(&Runtime::ActivityListener::OnEscalationSolution, activity_id, solution);
}

void EventProvider::OnError(const Common::Error& error) { Push(std::make_unique<ErrorOccurredEvent>(error)); }

void EventProvider::PushUnitEvent(UnitOperation operation, const Common::Guid& activity_id,
                                  const Lyx::View::Unit& unit) {
  // Copied on the notifying thread before anything is pushed: if the copy throws, the caller gets
  // the exception and no event is queued.
  std::shared_ptr<const Lyx::View::Unit> copy = Lyx::Util::Copy(unit, *factory_);
  // The call through the member pointer is dispatched virtually, so it reaches the receiving
  // listener's override, even one that is private there as in EventProcessor.
  Push(MakeFunctionalEvent([operation, activity_id, copy = std::move(copy)](Runtime::ActivityListener& listener) {
    (listener.*operation)(activity_id, *copy);
  }));
}

void EventProvider::PushIdEvent(IdOperation operation, const Common::Guid& activity_id) {
  Push(MakeFunctionalEvent(
      [operation, activity_id](Runtime::ActivityListener& listener) { (listener.*operation)(activity_id); }));
}

// The consumer takes the pointer by reference; whatever it leaves in `event` is destroyed when
// this returns.
void EventProvider::Push(std::unique_ptr<ActivityEvent> event) { consumer_->Push(event); }

}  // namespace Vum
