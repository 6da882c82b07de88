// The command's activity fork: a patched clone of its current activity, added to the host's
// activity storage for the fork's lifetime.
#include <utility>
#include <vector>

#include "enterprise/common/async/waiting_handler.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/kind_checks.h"
#include "enterprise/common/lyx/path_removal.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_overlay.h"
#include "enterprise/common/lyx/unit_path.h"
#include "enterprise/common/lyx/unit_path_text.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/vum/command/activity.h"
#include "enterprise/common/vum/command/command.h"
#include "enterprise/common/vum/utils/not_supported_yet.h"

namespace Vum {
namespace {

// The paths (".a", ".b.c", ...) of the patch's arrays, reached through composites only. An
// explicit stack: the patch is outside input.
std::vector<Common::String> CollectArrayPaths(const Lyx::View::Unit& patch) {
  struct Pending {
    const Lyx::View::Unit* composite;
    Common::String prefix;
  };
  class Collector final : public Lyx::ItemProcessor<const Lyx::View::Property> {
   public:
    Collector(std::vector<Common::String>& paths, const Common::String& prefix) : paths_(paths), prefix_(prefix) {}
    bool Process(const Lyx::View::Property& property) override {
      const Lyx::View::Unit& value = property.GetValue();
      if (Lyx::Util::IsArray(value)) {
        paths_.push_back(Lyx::Util::MakeChildPath(prefix_, property.GetName()));
      } else if (Lyx::Util::IsComposite(value)) {
        children_.push_back(Pending{&value, Lyx::Util::MakeChildPath(prefix_, property.GetName())});
      }
      return false;
    }
    // Composites found, in property order.
    std::vector<Pending> children_;

   private:
    std::vector<Common::String>& paths_;
    const Common::String& prefix_;
  };

  std::vector<Common::String> paths;
  std::vector<Pending> pending{Pending{&patch, Common::String()}};
  while (!pending.empty()) {
    Pending next = std::move(pending.back());
    pending.pop_back();
    Collector collector(paths, next.prefix);
    Lyx::Util::EnumerateProperties(*next.composite, collector);
    // Reversed onto the stack, so the walk keeps property order.
    for (auto it = collector.children_.rbegin(); it != collector.children_.rend(); ++it) {
      pending.push_back(std::move(*it));
    }
  }
  return paths;
}

class PatchedActivity final : public ActivityDelegate {
 public:
  PatchedActivity(std::unique_ptr<Activity> activity, std::shared_ptr<const Lyx::View::Unit> first_patch,
                  std::shared_ptr<const Lyx::View::Unit> second_patch, const Lyx::Construction::UnitFactory& factory)
      : ActivityDelegate(std::move(activity)),
        first_patch_(std::move(first_patch)),
        second_patch_(std::move(second_patch)),
        factory_(&factory) {}
  ~PatchedActivity() override {
    first_patch_.reset();
    second_patch_.reset();
  }

  ActivityRecord GetRecord() override {
    ActivityRecord record = Target().GetRecord();
    if (first_patch_ == nullptr) return record;
    std::shared_ptr<const Lyx::View::Unit> base = record.Unit;
    if (base != nullptr && Lyx::Util::IsComposite(*first_patch_) && Lyx::Util::HasProperties(*first_patch_)) {
      const std::vector<Common::String> paths = CollectArrayPaths(*first_patch_);
      if (!paths.empty()) {
        std::unique_ptr<Lyx::Construction::Unit> copy = Lyx::Util::Copy(*base, *factory_);
        for (const Common::String& path : paths) {
          const Lyx::View::Unit* found = Lyx::Util::FindUnitByPath(path, base.get());
          if (found == nullptr || !Lyx::Util::IsArray(*found)) continue;
          Common::String removed = path;
          Lyx::Util::RemovePropertyAtPath(*copy, removed);
        }
        base = std::move(copy);
      }
    }
    record.Unit = Overlay(base);
    return record;
  }

  std::shared_ptr<const Lyx::View::Unit> GetUnit() override {
    std::shared_ptr<const Lyx::View::Unit> unit = Target().GetUnit();
    if (second_patch_ == nullptr) return unit;
    if (unit == nullptr) return second_patch_;
    return std::shared_ptr<const Lyx::View::Unit>(Lyx::Util::OverlayUnit(*unit, *second_patch_, *factory_));
  }

  std::unique_ptr<Activity> Clone() override {
    return std::make_unique<PatchedActivity>(Target().Clone(), first_patch_, second_patch_, *factory_);
  }

  ActivityRecord Compose(const ActivityRecord& record, std::shared_ptr<const Lyx::View::Unit> unit) override {
    ActivityRecord composed = record;
    composed.Unit = Overlay(std::move(unit));
    return composed;
  }

 private:
  // The first patch laid over `base`; the patch itself when there is no base.
  std::shared_ptr<const Lyx::View::Unit> Overlay(std::shared_ptr<const Lyx::View::Unit> base) const {
    if (first_patch_ == nullptr) return base;
    if (base == nullptr) return first_patch_;
    return std::shared_ptr<const Lyx::View::Unit>(Lyx::Util::OverlayUnit(*base, *first_patch_, *factory_));
  }

  std::shared_ptr<const Lyx::View::Unit> first_patch_;
  std::shared_ptr<const Lyx::View::Unit> second_patch_;
  const Lyx::Construction::UnitFactory* factory_;
};

// Keeps its activity in the storage while it lives.
class ThreadlessFork final : public ActivityFork {
 public:
  ThreadlessFork(std::unique_ptr<Activity> activity, ActivityStorage& storage)
      : activity_(std::move(activity)), storage_(&storage) {
    Async::WaitingHandler added(true);
    const std::shared_ptr<Async::Job> job = storage_->AddActivity(activity_, added);
    const Common::Error result = added.Wait(job.get());
    if (result.IsFailure()) throw result;
  }
  ~ThreadlessFork() override { (void)storage_->RemoveActivity(activity_->GetActivityId()); }

  Common::Guid GetActivityId() override { return activity_->GetActivityId(); }
  void SetProgress(const Lyx::View::Unit& progress) override { activity_->SetProgress(progress); }
  void SetItemEnd(int64_t value) override { activity_->SetItemEnd(value); }
  void SetBottleneck(const Lyx::View::Unit& bottleneck) override { activity_->SetBottleneck(bottleneck); }
  void SetResult(const Lyx::View::Unit& result) override { activity_->SetResult(result); }
  void SetState(uint32_t state) override { activity_->SetState(state); }
  ActivityRecord GetRecord() override { return activity_->GetRecord(); }
  std::shared_ptr<const Lyx::View::Unit> GetUnit() override { return activity_->GetUnit(); }
  void Begin() override { activity_->Begin(); }
  void ReportProgress(const Lyx::View::Unit& progress) override { activity_->SetProgress(progress); }
  void Finish(const Common::Error& result) override { activity_->Finish(result); }

 private:
  std::shared_ptr<Activity> activity_;
  ActivityStorage* storage_;
};

}  // namespace

std::unique_ptr<Activity> MakePatchedActivity(std::unique_ptr<Activity> activity,
                                              std::shared_ptr<const Lyx::View::Unit> first_patch,
                                              std::shared_ptr<const Lyx::View::Unit> second_patch,
                                              const Lyx::Construction::UnitFactory& factory) {
  return std::make_unique<PatchedActivity>(std::move(activity), std::move(first_patch), std::move(second_patch),
                                           factory);
}

std::shared_ptr<ActivityFork> CommandBase::CreateFork(std::shared_ptr<const Lyx::View::Unit> first_patch,
                                                      std::shared_ptr<const Lyx::View::Unit> second_patch) {
  ActivityContext& context = *GetActivityContext();
  const Runtime::ServiceHolder services(&context.GetServices());
  ActivityStorage& storage = *services.GetService<ActivityStorage>(kActivityStorageServiceId);
  std::shared_ptr<Activity> current;
  const Common::Error found = storage.GetActivity(context.GetActivityId(), current);
  if (found.IsFailure()) throw found;
  // A storage that reports success without an activity cannot be forked from.
  if (current == nullptr) throw NotSupportedYet();
  std::unique_ptr<Activity> clone = current->Clone();
  if (first_patch != nullptr || second_patch != nullptr) {
    clone = MakePatchedActivity(std::move(clone), std::move(first_patch), std::move(second_patch), GetUnitFactory());
  }
  return std::make_shared<ThreadlessFork>(std::move(clone), storage);
}

}  // namespace Vum
