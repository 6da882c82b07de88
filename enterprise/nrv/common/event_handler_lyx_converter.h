// The handler that records archive events and makes the command's result unit of them, and the
// replay of one recorded event into any handler.
//
//   NRV::EventHandlerLyxConverter converter(factory);
//   converter.SliceCreated(event);
//   std::unique_ptr<Lyx::Construction::Unit> result = converter.MakeResultUnit();
#pragma once
#include <memory>

#include "enterprise/common/lyx/forward.h"
#include "enterprise/nrv/common/event_handler.h"
#include "enterprise/nrv/common/operation_result.h"

namespace NRV {

// Records every event under its name, in arrival order, and forwards nothing. One thread at a
// time: events and MakeResultUnit must not run concurrently.
class EventHandlerLyxConverter : public EventHandler {
 public:
  // `factory` is borrowed and must outlive the converter; it builds only the result.
  explicit EventHandlerLyxConverter(const Lyx::Construction::UnitFactory& factory);
  ~EventHandlerLyxConverter() override = default;

  void ArchiveCreated(const ArchiveEventInfo& event) override;
  void ArchiveDeleted(const ArchiveEventInfo& event) override;
  void SliceCreated(const ArchiveEventInfo& event) override;
  void SliceDeleted(const ArchiveEventInfo& event) override;
  void SliceMetaUpdated(const ArchiveEventInfo& event) override;
  // Nothing.
  void Finalize(AppBackup::SelfCanceller& canceller) override;

  // Called with the copy that is about to be recorded; does nothing here.
  virtual void PrepareEvent(ArchiveEventInfo& event);

  // A new unit of an NRV::OperationResult whose "OperationResult" holds the recorded events,
  // owned by the caller; the recording stays, so a second call gives an equal unit. Failures
  // of the factory and the result's setter pass through.
  std::unique_ptr<Lyx::Construction::Unit> MakeResultUnit() const;

  // The events recorded so far, oldest first.
  const ArchiveEvents& RecordedEvents() const { return events_; }

 protected:
  // Appends (name, a prepared copy of `event`); a failure leaves the list as it was.
  void RecordEvent(const Common::String& name, const ArchiveEventInfo& event);

 private:
  const Lyx::Construction::UnitFactory& factory_;
  ArchiveEvents events_;
};

// Hands a copy of `event` to the operation of `handler` named `name` (one of the five names,
// compared exactly); any other name is ignored without a call.
void ReplayArchiveEvent(const Common::String& name, const ArchiveEventInfo& event, EventHandler& handler);

}  // namespace NRV
