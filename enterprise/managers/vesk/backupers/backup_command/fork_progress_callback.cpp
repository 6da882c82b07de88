// The per-item progress fork.
#include "enterprise/managers/vesk/backupers/backup_command/fork_progress_callback.h"

#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/log.h"
#include "core/common/trace.h"
#include "enterprise/common/async/waiting_handler.h"
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/pattern_constraints.h"
#include "enterprise/common/lyx/primary_key.h"
#include "enterprise/common/lyx/serialize/lyx_serializer.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_handle.h"
#include "enterprise/common/lyx/view_unit_factory.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/vum/command/activity.h"
#include "enterprise/common/vum/command/activity_context.h"
#include "enterprise/core/workers/progresses/progress_common.h"
#include "enterprise/managers/vesk/qeb/common/narrow_string_unit.h"
#include "enterprise/managers/vesk/qeb/common/translating_item_provider.h"
#include "enterprise/serialize/key.h"
#include "enterprise/serialize/serializer.h"

namespace Vesk::Qeb {
namespace {

// Keeps every item it is given.
class ItemCollector final : public ItemConsumer {
 public:
  explicit ItemCollector(std::vector<std::shared_ptr<Item>>& items) : items_(items) {}
  bool Consume(std::unique_ptr<Item>& item) override {
    items_.push_back(std::shared_ptr<Item>(std::move(item)));
    return false;
  }

 private:
  std::vector<std::shared_ptr<Item>>& items_;
};

}  // namespace

std::shared_ptr<Item> ResolveItemSynchronously(const ItemKey& key, const ItemProvider& provider) {
  std::vector<std::shared_ptr<Item>> items;
  ItemCollector collector(items);
  Async::WaitingHandler done(true);
  const std::shared_ptr<Async::Job> job = provider.ResolveItem(key, nullptr, collector, done);
  const Common::Error result = done.Wait(job.get());
  if (result.IsFailure()) throw result;
  return items.empty() ? nullptr : items.front();
}

}  // namespace Vesk::Qeb

namespace Vesk::Backup {
namespace {

const Lyx::StaticName kInstanceId("InstanceID");

// The host's view unit factory; the in-memory one when the host gives none.
const Lyx::Construction::UnitFactory& ViewUnitFactory() {
  const Lyx::Construction::UnitFactory* factory = Lyx::GetViewUnitFactory();
  return factory != nullptr ? *factory : Lyx::GetDefaultUnitFactory();
}

// The record under "Root", typed "Core::Progress"; null when the serializer ends without one.
// A failure to close the record is traced, not thrown.
std::unique_ptr<Lyx::Construction::Unit> ProgressToUnit(const Core::Progress& progress,
                                                        const Lyx::Construction::UnitFactory& factory) {
  std::unique_ptr<Lyx::Construction::Unit> result;
  {
    std::unique_ptr<Serialization::Serializer> serializer = Lyx::Serialization::CreateSerializer(factory, result);
    const Serialization::Key root("Root", 0, Core::Progress::GetMetaInfo(), Serialization::EmptyMetaInfo(), false);
    serializer->BeginObject(root);
    Core::Progress::Write(*serializer, progress);
    try {
      serializer->EndObject(root);
    } catch (const Common::Error& error) {
      Common::TraceError(Common::kLogError, error);
    }
  }
  return result;
}

// A copy of the element's unit, made by the array's factory, at the array's back. A unit that
// is no array throws the object model's error.
void AppendUnitToArray(const Lyx::Unit& array, const Lyx::Unit& element) {
  array.GetArrayValue().PushBackCopy(element.GetUnit());
}

}  // namespace

ForkProgressCallback::ForkProgressCallback(ContextGetter get_activity_context, ForkMaker fork_activity,
                                           FactoryGetter get_unit_factory)
    : get_activity_context_(std::move(get_activity_context)),
      fork_activity_(std::move(fork_activity)),
      get_unit_factory_(std::move(get_unit_factory)) {}

ForkProgressCallback::Entry& ForkProgressCallback::GetForkSlot(const Qeb::ItemKey& item) {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  return forks_.try_emplace(item).first->second;
}

void ForkProgressCallback::StartItem(const Qeb::ItemKey& item) {
  Entry& entry = GetForkSlot(item);
  std::lock_guard<std::mutex> hold(entry.guard);
  if (entry.fork != nullptr) return;
  std::shared_ptr<const Lyx::View::Unit> description;
  std::shared_ptr<const Lyx::View::Unit> environment;
  if (!PrepareItemFork(item, description, environment)) return;
  entry.fork = fork_activity_(std::move(description), std::move(environment));
  // A maker that answers without a fork leaves the item as if it had none.
  if (entry.fork != nullptr) entry.fork->Begin();
}

void ForkProgressCallback::ReportItemProgress(const Qeb::ItemKey& item, uint32_t percent) {
  if (percent == 0) return;
  Entry& entry = GetForkSlot(item);
  std::lock_guard<std::mutex> hold(entry.guard);
  if (entry.fork == nullptr) return;
  Core::Progress progress;
  progress.SetCurrent(percent);
  progress.SetTotal(100);
  const std::unique_ptr<Lyx::Construction::Unit> unit = ProgressToUnit(progress, get_unit_factory_());
  if (unit != nullptr) entry.fork->ReportProgress(*unit);
}

void ForkProgressCallback::FinishItem(const Qeb::ItemKey& item, Common::Error result) {
  Entry& entry = GetForkSlot(item);
  std::lock_guard<std::mutex> hold(entry.guard);
  if (entry.fork != nullptr) entry.fork->Finish(result);
}

bool ForkProgressCallback::PrepareItemFork(const Qeb::ItemKey& item,
                                           std::shared_ptr<const Lyx::View::Unit>& description,
                                           std::shared_ptr<const Lyx::View::Unit>& environment) {
  if (item == Qeb::ItemKey()) return false;
  Vum::ActivityContext& context = get_activity_context_();
  const Runtime::ServiceHolder services(&context.GetServices());
  const Lyx::Construction::UnitFactory& factory = ViewUnitFactory();
  // Made anew for every item: it holds no state of its own.
  const Qeb::TranslatingItemProvider provider(services.GetPostOffice(), factory);
  const std::shared_ptr<Qeb::Item> resolved = Qeb::ResolveItemSynchronously(item, provider);
  if (resolved == nullptr) return false;

  const Lyx::ConstUnit attributes(resolved->GetAttributes());
  if (!attributes.Has(kInstanceId)) return false;
  const Common::Guid instance = attributes[kInstanceId].GetGuid();
  // The run's own instance gets no child activity.
  const Lyx::ConstUnit run_environment(context.GetEnvironment());
  if (run_environment.Has(kInstanceId) && run_environment[kInstanceId].GetGuid() == instance) return false;

  const Common::String name = resolved->GetDisplayedName();
  Lyx::Unit instance_patch(Lyx::kNewCompositeRoot);
  instance_patch[kInstanceId].Set(factory.CreateGuid(instance));
  instance_patch["InstanceName"].Set(factory.CreateString(name));

  const Qeb::ItemKey key = resolved->GetKey();
  Lyx::Unit info;
  info.ApplyConstraint(MakeIsConstraint("Vesk::Backup::ItemInfo"));
  info["BackupType"].Set(factory.CreateString(Common::String()));
  Lyx::Unit key_unit = info["ItemKey"];
  key_unit.ApplyConstraint(MakeIsConstraint("Vesk::Qeb::ItemKey"));
  Lyx::MarkPrimaryKey(key_unit);
  key_unit.GetTrait("Version").Add(factory.CreateQWord(1));
  key_unit["ItemType"].Set(NarrowStringToUnit(key.GetItemType().c_str(), factory));
  // The key tag stays out of the item info.
  key_unit["LocalID"].Set(factory.CreateString(key.GetLocalID()));
  info["ItemPath"].Set(factory.CreateString(name));

  Lyx::Unit sources(Lyx::kNewArrayRoot);
  sources.GetTrait("IsContainer").Add("vector");
  AppendUnitToArray(sources, info);

  Lyx::Unit backup_patch(Lyx::kNewCompositeRoot);
  backup_patch["Persistent"].ApplyConstraint(MakeIsConstraint("Vesk::Backup::PersistentData"));
  backup_patch[".Persistent.Sources"].Set(sources.GetUnit());
  backup_patch["Sources"].Set(sources.GetUnit());

  description = backup_patch.GetShared();
  environment = instance_patch.GetShared();
  return true;
}

std::unique_ptr<ProgressCallback> MakeForkProgressCallback(ForkProgressCallback::ContextGetter get_activity_context,
                                                           ForkProgressCallback::ForkMaker fork_activity,
                                                           ForkProgressCallback::FactoryGetter get_unit_factory) {
  return std::make_unique<ForkProgressCallback>(std::move(get_activity_context), std::move(fork_activity),
                                                std::move(get_unit_factory));
}

}  // namespace Vesk::Backup
