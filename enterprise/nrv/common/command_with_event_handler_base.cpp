// The command's archive-event chain, its recording monitor and the result composition.
#include "enterprise/nrv/common/command_with_event_handler_base.h"

#include <string>
#include <utility>

#include "core/common/error.h"
#include "core/common/log.h"
#include "enterprise/common/async/canceller.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/vum/command/activity_context.h"
#include "enterprise/common/vum/command/cancel_handler.h"
#include "enterprise/managers/vesk/workflow/backup_event_context.h"
#include "enterprise/nrv/common/event_handler_factory.h"
#include "enterprise/nrv/common/event_handler_group.h"
#include "enterprise/nrv/common/result_events.h"
#include "enterprise/nrv/common/uri_resolving_event_handler.h"
#include "platform/location_manager.h"
#include "platform/logging.h"

namespace NRV {

CommandWithEventHandlerBase::ResultEventsMonitor::ResultEventsMonitor(const Lyx::Construction::UnitFactory& factory)
    : EventHandlerLyxConverter(factory) {}

bool CommandWithEventHandlerBase::ResultEventsMonitor::TooMuchEvents() {
  ++event_count_;
  if (event_count_ <= kMaxRecordedEvents) return false;
  COMMON_LOG_ON(Logging_GetTracer("nrv"), Common::kLogInformation,
                "Too much nrv events (50) for one command!!! Command result will be cropped!");
  return true;
}

void CommandWithEventHandlerBase::ResultEventsMonitor::ArchiveCreated(const ArchiveEventInfo& event) {
  if (!TooMuchEvents()) EventHandlerLyxConverter::ArchiveCreated(event);
}
void CommandWithEventHandlerBase::ResultEventsMonitor::ArchiveDeleted(const ArchiveEventInfo& event) {
  if (!TooMuchEvents()) EventHandlerLyxConverter::ArchiveDeleted(event);
}
void CommandWithEventHandlerBase::ResultEventsMonitor::SliceCreated(const ArchiveEventInfo& event) {
  if (!TooMuchEvents()) EventHandlerLyxConverter::SliceCreated(event);
}
void CommandWithEventHandlerBase::ResultEventsMonitor::SliceDeleted(const ArchiveEventInfo& event) {
  if (!TooMuchEvents()) EventHandlerLyxConverter::SliceDeleted(event);
}
void CommandWithEventHandlerBase::ResultEventsMonitor::SliceMetaUpdated(const ArchiveEventInfo& event) {
  if (!TooMuchEvents()) EventHandlerLyxConverter::SliceMetaUpdated(event);
}

void CommandWithEventHandlerBase::ResultEventsMonitor::Finalize(AppBackup::SelfCanceller&) {}

void CommandWithEventHandlerBase::ResultEventsMonitor::PrepareEvent(ArchiveEventInfo& event) {
  event.ArchiveCredentials.UserName.clear();
  event.ArchiveCredentials.Password.clear();
  event.LocationCredentials.UserName.clear();
  event.LocationCredentials.Password.clear();
}

CommandWithEventHandlerBase::CommandWithEventHandlerBase(bool with_addon_handlers)
    : with_addon_handlers_(with_addon_handlers) {}

CommandWithEventHandlerBase::~CommandWithEventHandlerBase() = default;

void CommandWithEventHandlerBase::EnsureEventHandler() {
  if (chain_ != nullptr) return;
  Runtime::ServiceProvider& provider = GetServices();
  const Runtime::ServiceHolder services(&provider);
  auto* locations = services.GetService<LocationManagement::LocationManager>(154);
  if (monitor_ == nullptr) monitor_ = std::make_shared<ResultEventsMonitor>(GetUnitFactory());
  if (!with_addon_handlers_) {
    chain_ = monitor_;
    return;
  }
  // Built whole before it is kept, so a failure leaves no chain that misses a part.
  std::shared_ptr<EventHandler> addons = CreateEventHandlerFactoryOverAddons()->CreateEventHandler(provider);
  std::shared_ptr<EventHandler> pair(MakeEventHandlerPair(monitor_, addons));
  auto resolving = std::make_shared<UriResolvingEventHandler>(pair, locations);
  const std::shared_ptr<const Lyx::View::Unit> environment = GetActivityContext()->GetEnvironment();
  const Lyx::Construction::UnitFactory& factory = GetUnitFactory();
  std::unique_ptr<EventHandler> stamped;
  if (environment != nullptr) {
    stamped = Vesk::Workflow::MakeContextEventHandler(*environment, factory, resolving);
  } else {
    const std::unique_ptr<Lyx::Construction::Unit> empty = factory.CreateComposite();
    stamped = Vesk::Workflow::MakeContextEventHandler(*empty, factory, resolving);
  }
  chain_ = std::move(stamped);
}

std::shared_ptr<EventHandler> CommandWithEventHandlerBase::GetEventHandler() {
  EnsureEventHandler();
  return chain_;
}

std::unique_ptr<Lyx::Construction::Unit> CommandWithEventHandlerBase::ComposeCommandResult() {
  EnsureEventHandler();
  try {
    CancelHandlerAdapter adapter(AppBackup::CreateStandardCanceller());
    const Vum::CancelHandlerScope scope(*GetActivityContext(), adapter);
    chain_->Finalize(adapter.GetCanceller());
  } catch (const Common::Error& error) {
    COMMON_LOG_ON(Logging_GetTracer("nrv"), Common::kLogFailure, "EventHandler finalization failed: %s",
                  Common::Error::GetDescriptionUtf8(error).c_str());
  }
  return monitor_->MakeResultUnit();
}

}  // namespace NRV
