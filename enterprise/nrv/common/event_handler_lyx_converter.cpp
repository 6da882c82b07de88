// Recording archive events for the command's result and replaying them by name.
#include "enterprise/nrv/common/event_handler_lyx_converter.h"

#include <utility>

#include "enterprise/common/lyx/unit.h"

namespace NRV {

EventHandlerLyxConverter::EventHandlerLyxConverter(const Lyx::Construction::UnitFactory& factory) : factory_(factory) {}

void EventHandlerLyxConverter::ArchiveCreated(const ArchiveEventInfo& event) { RecordEvent(kArchiveCreated, event); }
void EventHandlerLyxConverter::ArchiveDeleted(const ArchiveEventInfo& event) { RecordEvent(kArchiveDeleted, event); }
void EventHandlerLyxConverter::SliceCreated(const ArchiveEventInfo& event) { RecordEvent(kSliceCreated, event); }
void EventHandlerLyxConverter::SliceDeleted(const ArchiveEventInfo& event) { RecordEvent(kSliceDeleted, event); }
void EventHandlerLyxConverter::SliceMetaUpdated(const ArchiveEventInfo& event) {
  RecordEvent(kSliceMetaUpdated, event);
}

void EventHandlerLyxConverter::Finalize(AppBackup::SelfCanceller&) {}

void EventHandlerLyxConverter::PrepareEvent(ArchiveEventInfo&) {}

void EventHandlerLyxConverter::RecordEvent(const Common::String& name, const ArchiveEventInfo& event) {
  ArchiveEvent pair(name, event);
  PrepareEvent(pair.second);
  events_.push_back(std::move(pair));
}

std::unique_ptr<Lyx::Construction::Unit> EventHandlerLyxConverter::MakeResultUnit() const {
  OperationResult result(factory_);
  result.SetOperationResult(events_);
  return result.Copy();
}

void ReplayArchiveEvent(const Common::String& name, const ArchiveEventInfo& event, EventHandler& handler) {
  const ArchiveEventInfo copy = event;
  if (name == kArchiveCreated) return handler.ArchiveCreated(copy);
  if (name == kArchiveDeleted) return handler.ArchiveDeleted(copy);
  if (name == kSliceCreated) return handler.SliceCreated(copy);
  if (name == kSliceDeleted) return handler.SliceDeleted(copy);
  if (name == kSliceMetaUpdated) return handler.SliceMetaUpdated(copy);
}

}  // namespace NRV
