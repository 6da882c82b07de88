// An event handler for tests that records each call by operation name, with the event it got.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "enterprise/common/async/canceller.h"
#include "enterprise/nrv/common/event_handler.h"

namespace TestSupport {

class RecordingEventHandler : public NRV::EventHandler {
 public:
  struct Call {
    std::string operation;
    NRV::ArchiveEventInfo event;
  };

  void ArchiveCreated(const NRV::ArchiveEventInfo& event) override { calls.push_back({"ArchiveCreated", event}); }
  void ArchiveDeleted(const NRV::ArchiveEventInfo& event) override { calls.push_back({"ArchiveDeleted", event}); }
  void SliceCreated(const NRV::ArchiveEventInfo& event) override { calls.push_back({"SliceCreated", event}); }
  void SliceDeleted(const NRV::ArchiveEventInfo& event) override { calls.push_back({"SliceDeleted", event}); }
  void SliceMetaUpdated(const NRV::ArchiveEventInfo& event) override { calls.push_back({"SliceMetaUpdated", event}); }
  void Finalize(AppBackup::SelfCanceller& canceller) override { finalized_with.push_back(&canceller); }

  std::vector<Call> calls;
  std::vector<const AppBackup::SelfCanceller*> finalized_with;
};

// Calls the operation called `operation` of `handler`.
inline void Deliver(NRV::EventHandler& handler, const std::string& operation, const NRV::ArchiveEventInfo& event) {
  if (operation == "ArchiveCreated") handler.ArchiveCreated(event);
  if (operation == "ArchiveDeleted") handler.ArchiveDeleted(event);
  if (operation == "SliceCreated") handler.SliceCreated(event);
  if (operation == "SliceDeleted") handler.SliceDeleted(event);
  if (operation == "SliceMetaUpdated") handler.SliceMetaUpdated(event);
}

inline const std::vector<std::string> kOperations = {"ArchiveCreated", "ArchiveDeleted", "SliceCreated", "SliceDeleted",
                                                     "SliceMetaUpdated"};

}  // namespace TestSupport
