// The progress callback the backup run hands to every backuper: direct calls go to the fork
// callback, and so do the news of the run's item progress records in the data-management store.
//
//   std::unique_ptr<Vesk::Backup::ZudReadingProgressCallback> progress =
//       Vesk::Backup::CreateZudReadingProgressCallback(std::move(fork), services, activity_id);
//   backuper.CreateProcess(plan, context, *progress, process);
#pragma once
#include <cstdint>
#include <memory>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/zud/auto_subscription.h"
#include "enterprise/common/zud/subscription_reader.h"
#include "enterprise/managers/vesk/backupers/backup_command/backuper.h"

namespace Runtime {
class ServiceHolder;
}  // namespace Runtime

namespace Vesk::Backup {

// Follows the records "Vesk::Dto::ItemProgress" of one activity: a record that appears starts
// its item (and finishes it when it already carries a result); a change reports a new
// progress, then finishes the item on a first result or one of another code. News arrive on
// the data-management threads, direct calls on the backupers'; neither is serialised here,
// the fork callback keeps each item's calls apart. Failures of the fork and of reading a record
// leave by exception.
class ZudReadingProgressCallback final : public ProgressCallback, public Zud::SubscriptionReader {
 public:
  // Subscribes through the post office of `services` (its absence throws the holder's error).
  ZudReadingProgressCallback(std::unique_ptr<ProgressCallback> fork, const Runtime::ServiceHolder& services,
                             const Common::Guid& activity_id);
  // Ends the subscription first, waiting for its end, then releases the fork callback. Never on
  // a data-management thread.
  ~ZudReadingProgressCallback() override = default;

  void StartItem(const Qeb::ItemKey& item) override;
  void ReportItemProgress(const Qeb::ItemKey& item, uint32_t percent) override;
  void FinishItem(const Qeb::ItemKey& item, Common::Error result) override;

  void ObjectCreated(const Lyx::View::Unit& object) override;
  // `object` is the record before the change and `change` the whole record after it.
  void ObjectChanged(const Lyx::View::Unit& object, const Lyx::View::Unit& change) override;
  void ObjectDeleted(const Lyx::View::Unit& object) override;

 private:
  std::unique_ptr<ProgressCallback> fork_;
  const Lyx::Construction::UnitFactory* factory_;
  Common::Guid activity_id_;
  // Last, so that it goes first.
  std::unique_ptr<Zud::AutoSubscription> subscription_;
};

// Takes `fork` over; on a failure it is destroyed with the unfinished reader.
std::unique_ptr<ZudReadingProgressCallback> CreateZudReadingProgressCallback(std::unique_ptr<ProgressCallback> fork,
                                                                             const Runtime::ServiceHolder& services,
                                                                             const Common::Guid& activity_id);

}  // namespace Vesk::Backup
