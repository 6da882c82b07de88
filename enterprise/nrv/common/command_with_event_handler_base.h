// The base of the command-service commands that report archive events: the command's handler
// chain, whose end records at most 50 events a command, and the result composed from them.
//
//   std::shared_ptr<NRV::EventHandler> handler = GetEventHandler();  // before the work
//   process.Run(*handler);
//   return ComposeCommandResult();                                   // after it
#pragma once
#include <cstdint>
#include <memory>

#include "enterprise/common/lyx/forward.h"
#include "enterprise/nrv/common/command_base.h"
#include "enterprise/nrv/common/event_handler_lyx_converter.h"

namespace NRV {

// The most events a command records.
inline constexpr int32_t kMaxRecordedEvents = 50;

// Used by the thread that runs the command; a cancel of the activity may come from another
// thread while ComposeCommandResult finalizes the chain.
class CommandWithEventHandlerBase : public CommonCommandBase {
 public:
  class ResultEventsMonitor;

  // With `with_addon_handlers` the chain also stamps the activity's backup context on each
  // event, resolves its URI, and passes it on to the handlers of the loaded addons after
  // recording it; without, the monitor alone receives the events as reported.
  explicit CommandWithEventHandlerBase(bool with_addon_handlers);
  ~CommandWithEventHandlerBase() override;

  // Builds the monitor and the chain once. Throws the service holder's Common::Error when the
  // run's service 154 is missing or is no location manager, whatever the flag, before building
  // anything. When building the addon part fails its error passes and the monitor stays; the
  // next call builds that part again.
  void EnsureEventHandler();
  // EnsureEventHandler, then the chain.
  std::shared_ptr<EventHandler> GetEventHandler();
  // EnsureEventHandler, then Finalize of the chain with a new standard canceller that the
  // activity's cancel reaches through a cancel scope; a Common::Error of the scope or of the
  // finalization is logged at level 3 on "nrv". Returns a new unit of an NRV::OperationResult
  // holding the recorded events, owned by the caller; the recording stays for a second call.
  std::unique_ptr<Lyx::Construction::Unit> ComposeCommandResult();

 private:
  const bool with_addon_handlers_;
  std::shared_ptr<ResultEventsMonitor> monitor_;
  std::shared_ptr<EventHandler> chain_;
};

// Records the first 50 events offered to it, whatever their kind, without their credential
// texts; each later one is dropped with a level-2 line on "nrv".
class CommandWithEventHandlerBase::ResultEventsMonitor final : public EventHandlerLyxConverter {
 public:
  // `factory` is borrowed and must outlive the monitor.
  explicit ResultEventsMonitor(const Lyx::Construction::UnitFactory& factory);

  void ArchiveCreated(const ArchiveEventInfo& event) override;
  void ArchiveDeleted(const ArchiveEventInfo& event) override;
  void SliceCreated(const ArchiveEventInfo& event) override;
  void SliceDeleted(const ArchiveEventInfo& event) override;
  void SliceMetaUpdated(const ArchiveEventInfo& event) override;
  // Nothing.
  void Finalize(AppBackup::SelfCanceller& canceller) override;
  // Empties the user names and passwords of both credentials of the recorded copy.
  void PrepareEvent(ArchiveEventInfo& event) override;

  // Events offered so far, dropped ones included.
  int32_t EventCount() const { return event_count_; }

 private:
  // Counts the event; true, after the log line, when it is over the limit.
  bool TooMuchEvents();

  int32_t event_count_ = 0;
};

}  // namespace NRV
