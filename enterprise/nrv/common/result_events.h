// Feeding a command result's recorded archive events into handlers: the replay into any
// handler, the forward to the handlers of the loaded addons, and the adapter through which an
// activity's cancel reaches the canceller given to Finalize.
//
//   NRV::ForwardResultEvents(result.GetOperationResult(), plan, context, archive, location);
#pragma once
#include <memory>

#include "core/common/error.h"
#include "enterprise/backup/archive/credentials.h"
#include "enterprise/common/async/canceller.h"
#include "enterprise/common/vum/command/cancel_handler.h"
#include "enterprise/nrv/common/event_handler.h"
#include "enterprise/nrv/common/operation_result.h"

namespace Vum {
class ActivityContext;
}  // namespace Vum
namespace Vesk::Dto {
struct BackupPlan;
}  // namespace Vesk::Dto

namespace NRV {

// A cancel handler that owns a canceller and cancels it. Cancel may come from any thread.
class CancelHandlerAdapter final : public Vum::CancelHandler {
 public:
  // A null canceller throws Common::Error kInternalErrorCode.
  explicit CancelHandlerAdapter(std::unique_ptr<AppBackup::Canceller> canceller);
  ~CancelHandlerAdapter() override;

  // Cancels the canceller (the reason is not passed on) and returns success.
  Common::Error Cancel(const Common::Error& reason) override;

  AppBackup::SelfCanceller& GetCanceller() const { return *canceller_; }

 private:
  const std::unique_ptr<AppBackup::Canceller> canceller_;
};

// Hands a copy of each event, in order, to the operation of `handler` its name gives (other
// names are skipped): credentials that are not both empty replace the copy's archive or
// location credentials. Then Finalize with a new standard canceller that a
// CancelHandlerAdapter, registered in `context` for the call, cancels. A Common::Error of a
// handler or of the registration passes through; an event's ends the replay there.
void ReplayResultEvents(EventHandler& handler, const ArchiveEvents& events, Vum::ActivityContext& context,
                        const Common::Credentials& archive_credentials,
                        const Common::Credentials& location_credentials);

// ReplayResultEvents into the group of the loaded addons' handlers for `context`'s services,
// each event stamped with the plan's context values. A new group on every call.
void ForwardResultEvents(const ArchiveEvents& events, const Vesk::Dto::BackupPlan& plan,
                         Vum::ActivityContext& context, const Common::Credentials& archive_credentials,
                         const Common::Credentials& location_credentials);

}  // namespace NRV
