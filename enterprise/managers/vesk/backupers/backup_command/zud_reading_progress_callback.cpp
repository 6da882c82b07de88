// The item-progress reader.
#include "enterprise/managers/vesk/backupers/backup_command/zud_reading_progress_callback.h"

#include <utility>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_handle.h"
#include "enterprise/common/lyx/view_unit_factory.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/zud/entry_point.h"
#include "enterprise/common/zud/view_options.h"
#include "enterprise/common/zud/view_spec.h"
#include "enterprise/managers/vesk/backupers/backup_command/item_progress.h"

namespace Vesk::Backup {
namespace {

const Lyx::Construction::UnitFactory& ViewUnitFactory() {
  const Lyx::Construction::UnitFactory* factory = Lyx::GetViewUnitFactory();
  return factory != nullptr ? *factory : Lyx::GetDefaultUnitFactory();
}

// The records of class "Vesk::Dto::ItemProgress" whose "Key"."ActivityID" is the activity's,
// news carrying whole objects.
Zud::ViewSpec BuildItemProgressViewSpec(const Common::Guid& activity_id,
                                        const Lyx::Construction::UnitFactory& factory) {
  Lyx::Unit pattern(factory.CreateComposite());
  pattern.GetTrait("Is").Add("Vesk::Dto::ItemProgress");
  pattern[".Key.ActivityID"].Set(factory.CreateGuid(activity_id));
  return Zud::SetFullObjectNotifications(Zud::ViewSpec(pattern.GetShared(), nullptr), factory);
}

// A record over a copy of `unit`, with the default error handler.
Dto::ItemProgress ViewRecord(const Lyx::View::Unit& unit, const Lyx::Construction::UnitFactory& factory) {
  return Dto::ItemProgress(Lyx::PlainObjectData(unit, factory));
}

}  // namespace

ZudReadingProgressCallback::ZudReadingProgressCallback(std::unique_ptr<ProgressCallback> fork,
                                                       const Runtime::ServiceHolder& services,
                                                       const Common::Guid& activity_id)
    : fork_(std::move(fork)), factory_(&ViewUnitFactory()), activity_id_(activity_id) {
  const Zud::ViewSpec view = BuildItemProgressViewSpec(activity_id_, *factory_);
  Zud::PostOffice& post_office = services.GetPostOffice();
  subscription_ = Zud::StartAutoSubscription(CORE_ENTRY_POINT(), post_office, view, *this);
}

void ZudReadingProgressCallback::StartItem(const Qeb::ItemKey& item) { fork_->StartItem(item); }

void ZudReadingProgressCallback::ReportItemProgress(const Qeb::ItemKey& item, uint32_t percent) {
  fork_->ReportItemProgress(item, percent);
}

void ZudReadingProgressCallback::FinishItem(const Qeb::ItemKey& item, Common::Error result) {
  fork_->FinishItem(item, std::move(result));
}

void ZudReadingProgressCallback::ObjectCreated(const Lyx::View::Unit& object) {
  const Dto::ItemProgress record = ViewRecord(object, *factory_);
  fork_->StartItem(record.GetKey().GetItemKey());
  // A record first seen finished (a fast item, or a failed one) would otherwise leave its child
  // open and its failure unseen. Its progress is not reported.
  if (record.HasCompletionResult()) fork_->FinishItem(record.GetKey().GetItemKey(), record.GetCompletionResult());
}

void ZudReadingProgressCallback::ObjectChanged(const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
  const Dto::ItemProgress before = ViewRecord(object, *factory_);
  const Dto::ItemProgress after = ViewRecord(change, *factory_);
  // Each Has is asked before the field's getter, which takes the absence mark away.
  if (after.HasProgress() && (!before.HasProgress() || before.GetProgress() != after.GetProgress())) {
    fork_->ReportItemProgress(after.GetKey().GetItemKey(), after.GetProgress());
  }
  if (after.HasCompletionResult() && (!before.HasCompletionResult() ||
                                      before.GetCompletionResult().GetCode() != after.GetCompletionResult().GetCode())) {
    fork_->FinishItem(after.GetKey().GetItemKey(), after.GetCompletionResult());
  }
}

void ZudReadingProgressCallback::ObjectDeleted(const Lyx::View::Unit& /*object*/) {}

std::unique_ptr<ZudReadingProgressCallback> CreateZudReadingProgressCallback(std::unique_ptr<ProgressCallback> fork,
                                                                             const Runtime::ServiceHolder& services,
                                                                             const Common::Guid& activity_id) {
  return std::make_unique<ZudReadingProgressCallback>(std::move(fork), services, activity_id);
}

}  // namespace Vesk::Backup
