// The progress callback that makes each backed-up item a child activity of the command's own:
// a started item is resolved in the item tree and forked with its instance and its item info,
// percentages become progress units on the child, the item's result finishes it.
//
//   std::unique_ptr<Vesk::Backup::ProgressCallback> progress = Vesk::Backup::MakeForkProgressCallback(
//       [this]() -> Vum::ActivityContext& { return *GetActivityContext(); },
//       [this](auto description, auto environment) { return CreateFork(description, environment); },
//       [this]() -> const Lyx::Construction::UnitFactory& { return GetUnitFactory(); });
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "enterprise/common/lyx/forward.h"
#include "enterprise/managers/vesk/backupers/backup_command/backuper.h"
#include "enterprise/managers/vesk/qeb/common/item_key.h"
#include "enterprise/managers/vesk/qeb/common/item_provider.h"

namespace Vum {
class ActivityContext;
class ActivityFork;
}  // namespace Vum

namespace Vesk::Qeb {

// The first item the provider delivers for `key`, or null when it delivers none; blocks the
// calling thread until the resolution has completed. Its failure is thrown as Common::Error.
std::shared_ptr<Item> ResolveItemSynchronously(const ItemKey& key, const ItemProvider& provider);

}  // namespace Vesk::Qeb

namespace Vesk::Backup {

// Calls for different items may come from any threads at once; calls for one item are taken
// one at a time, in the order they take the item's guard. Entries are made for every item an
// operation names (a zero percentage aside) and kept while the callback lives; destroying it
// releases every fork without finishing it. Failures leave by exception.
class ForkProgressCallback final : public ProgressCallback {
 public:
  using ContextGetter = std::function<Vum::ActivityContext&()>;
  // (description patch, environment patch) -> the child activity's fork; throws Common::Error.
  using ForkMaker = std::function<std::shared_ptr<Vum::ActivityFork>(std::shared_ptr<const Lyx::View::Unit>,
                                                                     std::shared_ptr<const Lyx::View::Unit>)>;
  using FactoryGetter = std::function<const Lyx::Construction::UnitFactory&()>;

  // An empty callable throws std::bad_function_call when it is needed.
  ForkProgressCallback(ContextGetter get_activity_context, ForkMaker fork_activity, FactoryGetter get_unit_factory);

  // Forks the item's child activity, once, and begins it. An item that is not resolved, has no
  // "InstanceID" attribute or is the run's own instance gets none; a later start tries again.
  void StartItem(const Qeb::ItemKey& item) override;
  // Progress `percent` of 100 on the item's child; 0 and an item without a child are ignored.
  void ReportItemProgress(const Qeb::ItemKey& item, uint32_t percent) override;
  // Finishes the item's child with `result`; nothing for an item without a child.
  void FinishItem(const Qeb::ItemKey& item, Common::Error result) override;

  // True when the item deserves a child activity; then `description` and `environment` hold
  // the patches for its fork (both new trees), and are left alone otherwise. Resolves the item
  // through the activity context's post office; its failures are thrown.
  bool PrepareItemFork(const Qeb::ItemKey& item, std::shared_ptr<const Lyx::View::Unit>& description,
                       std::shared_ptr<const Lyx::View::Unit>& environment);

 private:
  struct Entry {
    // Held for the whole of one operation on the item.
    std::mutex guard;
    std::shared_ptr<Vum::ActivityFork> fork;
  };

  // The item's entry, made when there is none. Only this lookup runs under `mutex_`.
  Entry& GetForkSlot(const Qeb::ItemKey& item);

  ContextGetter get_activity_context_;
  ForkMaker fork_activity_;
  FactoryGetter get_unit_factory_;
  std::recursive_mutex mutex_;
  // Nodes of a map never move, so an entry found under the lock stays valid after it.
  std::map<Qeb::ItemKey, Entry> forks_;
};

std::unique_ptr<ProgressCallback> MakeForkProgressCallback(ForkProgressCallback::ContextGetter get_activity_context,
                                                           ForkProgressCallback::ForkMaker fork_activity,
                                                           ForkProgressCallback::FactoryGetter get_unit_factory);

}  // namespace Vesk::Backup
