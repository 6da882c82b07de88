// Replaying and forwarding recorded archive events, and the cancel adapter.
#include "enterprise/nrv/common/result_events.h"

#include <utility>

#include "enterprise/common/vum/command/activity_context.h"
#include "enterprise/managers/vesk/workflow/backup_event_context.h"
#include "enterprise/nrv/common/errors.h"
#include "enterprise/nrv/common/event_handler_factory.h"
#include "enterprise/nrv/common/event_handler_lyx_converter.h"

namespace NRV {
namespace {

bool IsGiven(const Common::Credentials& credentials) {
  return !credentials.UserName.empty() || !credentials.Password.empty();
}

}  // namespace

CancelHandlerAdapter::CancelHandlerAdapter(std::unique_ptr<AppBackup::Canceller> canceller)
    : canceller_(std::move(canceller)) {
  if (canceller_ == nullptr) {
    throw Common::Error(kInternalErrorCode, "The canceller to adapt is null.", COMMON_ERROR_LOCATION());
  }
}

CancelHandlerAdapter::~CancelHandlerAdapter() = default;

Common::Error CancelHandlerAdapter::Cancel(const Common::Error&) {
  canceller_->Cancel();
  return Common::Success;
}

void ReplayResultEvents(EventHandler& handler, const ArchiveEvents& events, Vum::ActivityContext& context,
                        const Common::Credentials& archive_credentials,
                        const Common::Credentials& location_credentials) {
  for (const ArchiveEvent& recorded : events) {
    ArchiveEventInfo event = recorded.second;
    if (IsGiven(archive_credentials)) {
      event.ArchiveCredentials = {archive_credentials.UserName, archive_credentials.Password};
    }
    if (IsGiven(location_credentials)) {
      event.LocationCredentials = {location_credentials.UserName, location_credentials.Password};
    }
    ReplayArchiveEvent(recorded.first, event, handler);
  }
  CancelHandlerAdapter adapter(AppBackup::CreateStandardCanceller());
  const Vum::CancelHandlerScope scope(context, adapter);
  handler.Finalize(adapter.GetCanceller());
}

void ForwardResultEvents(const ArchiveEvents& events, const Vesk::Dto::BackupPlan& plan,
                         Vum::ActivityContext& context, const Common::Credentials& archive_credentials,
                         const Common::Credentials& location_credentials) {
  Runtime::ServiceProvider& services = context.GetServices();
  std::shared_ptr<EventHandler> addons = CreateEventHandlerFactoryOverAddons()->CreateEventHandler(services);
  const std::unique_ptr<EventHandler> stamped = Vesk::Workflow::MakeBackupEventHandler(plan, addons);
  ReplayResultEvents(*stamped, events, context, archive_credentials, location_credentials);
}

}  // namespace NRV
