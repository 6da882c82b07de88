// The listener that host-side notifications reach: it turns each into an activity event and
// pushes it into the replica's queue.
#pragma once
#include <memory>

#include "enterprise/common/runtime/activity_listener.h"
#include "enterprise/common/vum/replica/activity_event.h"

namespace Vum {

// Units are deep-copied with the factory (borrowed; it must outlive the provider), the
// record shallowly. Deletion notices are dropped. Any number of threads at once; a failing
// copy throws Common::Error to the notifying thread and pushes nothing.
class EventProvider : public Runtime::NullActivityListener {
 public:
  EventProvider(std::shared_ptr<EventConsumer> consumer, const Lyx::Construction::UnitFactory& factory);

  void OnActivity(const Vum::History::Plain::Activity& record) override;
  void OnStarted(const Common::Guid& activity_id) override;
  void OnCompleted(const Common::Guid& activity_id) override;
  void OnProgress(const Common::Guid& activity_id, const Lyx::View::Unit& progress) override;
  void OnBottleneck(const Common::Guid& activity_id, const Lyx::View::Unit& bottleneck) override;
  void OnResult(const Common::Guid& activity_id, const Lyx::View::Unit& result) override;
  void OnCompletionResult(const Common::Guid& activity_id, const Lyx::View::Unit& result) override;
  void OnEscalation(const Common::Guid& activity_id, const Lyx::View::Unit& issue) override;
  void OnEscalationSolution(const Common::Guid& activity_id, const Lyx::View::Unit& solution) override;
  void OnError(const Common::Error& error) override;

 private:
  using UnitOperation = void (Runtime::ActivityListener::*)(const Common::Guid&, const Lyx::View::Unit&);
  using IdOperation = void (Runtime::ActivityListener::*)(const Common::Guid&);

  void PushUnitEvent(UnitOperation operation, const Common::Guid& activity_id, const Lyx::View::Unit& unit);
  void PushIdEvent(IdOperation operation, const Common::Guid& activity_id);
  void Push(std::unique_ptr<ActivityEvent> event);

  std::shared_ptr<EventConsumer> consumer_;
  const Lyx::Construction::UnitFactory* factory_;
};

}  // namespace Vum
