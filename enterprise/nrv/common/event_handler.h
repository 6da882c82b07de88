// The archive-event handler interface and the names of its five events.
//
//   class Counter : public NRV::EventHandler { ... };             // one operation per event
//   NRV::ReplayArchiveEvent(NRV::kSliceCreated, event, handler);  // by name
#pragma once
#include "core/common/non_copyable.h"
#include "core/common/string.h"
#include "enterprise/generated/archive_event_common.h"

namespace AppBackup {
class SelfCanceller;
}  // namespace AppBackup

namespace NRV {

// The event names, made when the module is loaded; compared exactly, letter case included.
extern const Common::String kArchiveCreated;
extern const Common::String kArchiveDeleted;
extern const Common::String kSliceCreated;
extern const Common::String kSliceDeleted;
extern const Common::String kSliceMetaUpdated;

// Receives the archive events of a run, one at a time, then Finalize once. An operation never
// changes the record it is given; a handler that passes an event on hands the same record or
// its own changed copy to the operation of the same name. Failures are thrown as
// Common::Error. Held through shared pointers; the slot order of the operations is shared
// with other modules.
class EventHandler : private Common::NonCopyable {
 public:
  virtual ~EventHandler() = default;

  virtual void ArchiveCreated(const ArchiveEventInfo& event) = 0;
  virtual void ArchiveDeleted(const ArchiveEventInfo& event) = 0;
  virtual void SliceCreated(const ArchiveEventInfo& event) = 0;
  virtual void SliceDeleted(const ArchiveEventInfo& event) = 0;
  virtual void SliceMetaUpdated(const ArchiveEventInfo& event) = 0;
  // After the last event, with the canceller registered in the activity's cancel scope; a
  // handler that wraps others finalizes each of them with the same canceller.
  virtual void Finalize(AppBackup::SelfCanceller& canceller) = 0;

 protected:
  EventHandler() = default;
};

}  // namespace NRV
