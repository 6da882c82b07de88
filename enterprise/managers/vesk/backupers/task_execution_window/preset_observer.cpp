// The preset observer.
#include "enterprise/managers/vesk/backupers/task_execution_window/preset_observer.h"

#include <mutex>
#include <string>
#include <utility>

#include "core/common/log.h"
#include "enterprise/common/lyx/const_unit.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/lyx/pattern_constraints.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_handle.h"
#include "enterprise/common/lyx/view_unit_factory.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/zud/auto_subscription.h"
#include "enterprise/common/zud/entry_point.h"
#include "enterprise/common/zud/subscription_reader.h"
#include "enterprise/common/zud/view_spec.h"
#include "enterprise/managers/vesk/backupers/task_execution_window/preset_unit.h"

namespace Vesk::Backup::TaskExecutionWindow {
namespace {

// The process's registered factory wins, and the library default serves when none is registered.
// The result is a reference that the observer keeps, so the factory must outlive it.
const Lyx::Construction::UnitFactory& ViewUnitFactory() {
  const Lyx::Construction::UnitFactory* factory = Runtime::ServiceHolder::GetUnitFactory();
  return factory != nullptr ? *factory : Lyx::GetDefaultUnitFactory();
}

class PresetObserverImpl final : public PresetObserver, private Zud::NullSubscriptionReader {
 public:
  explicit PresetObserverImpl(const Lyx::Construction::UnitFactory& factory) : factory_(factory) {}
  // The subscription ends first, without the lock: a news call in progress may hold it.
  ~PresetObserverImpl() override { subscription_.reset(); }

  // Kept apart from the constructor because *this is handed out as the reader: the object is
  // complete by then. If starting throws, subscription_ stays empty and the destructor has nothing
  // to end.
  void Subscribe(Zud::PostOffice& post_office, const Zud::ViewSpec& view) {
    subscription_ = Zud::StartAutoSubscription(CORE_ENTRY_POINT(), post_office, view, *this);
  }

  // The object may have become known before a callback existed: ObjectCreated then stored it and
  // delivered nothing, and this call makes up for that. An empty callback is accepted and just
  // stops the deliveries.
  void SetCallback(Callback callback) override {
    std::lock_guard<std::mutex> hold(mutex_);
    callback_ = std::move(callback);
    NotifyPreset();
  }

  void ClearCallback() override {
    std::lock_guard<std::mutex> hold(mutex_);
    callback_ = nullptr;
  }

 private:
  void ObjectCreated(const Lyx::View::Unit& object) override {
    // Copied before the lock is taken, so the lock covers only the swap and the delivery. A
    // repeated creation replaces the known object whole instead of merging into it.
    std::shared_ptr<const Lyx::View::Unit> copy(Lyx::Util::Copy(object, factory_));
    std::lock_guard<std::mutex> hold(mutex_);
    state_ = std::move(copy);
    NotifyPreset();
  }

  void ObjectChanged(const Lyx::View::Unit& /*object*/, const Lyx::View::Unit& change) override {
    std::lock_guard<std::mutex> hold(mutex_);
    // A change of an object never seen has nothing to apply to.
    if (!state_) return;
    // The merge builds a new unit, as the known one is const. It is stored before the delivery, so
    // a preset that fails to read still leaves the merged object for the next change.
    state_ = std::shared_ptr<const Lyx::View::Unit>(Lyx::Util::Merge(*state_, change, factory_));
    NotifyPreset();
  }

  // Under the lock. An object without "Preset" delivers the defaults.
  void NotifyPreset() {
    if (!callback_ || !state_) return;
    const std::shared_ptr<const Lyx::View::Unit> unit = Lyx::ConstUnit(state_)["Preset"].GetShared();
    // Each delivery starts from fresh defaults, so a field the object lacks never keeps its value
    // from an earlier delivery: without a speed value the callback gets 100.
    ConfigurationManagement::TaskExecutionWindowPreset preset = DefaultPreset();
    if (unit) ReadPreset(*unit, preset, factory_);
    callback_(preset);
  }

  const Lyx::Construction::UnitFactory& factory_;
  // Declared before the mutex and the state, so implicit destruction would end it after them,
  // while news could still use them. Hence the explicit reset in the destructor.
  std::unique_ptr<Zud::AutoSubscription> subscription_;
  std::mutex mutex_;
  std::shared_ptr<const Lyx::View::Unit> state_;
  Callback callback_;
};

}  // namespace

std::unique_ptr<Lyx::Construction::Unit> MakeCurrentPresetPattern(const Common::Guid& key) {
  const Lyx::Construction::UnitFactory& factory = ViewUnitFactory();
  Lyx::Unit pattern(factory.CreateComposite());
  pattern.ApplyConstraint(MakeIsConstraint(kCurrentPresetClass));
  pattern["ID"].Set(factory.CreateGuid(key));
  return pattern.Copy(factory);
}

std::unique_ptr<PresetObserver> CreatePresetObserver(const Runtime::ServiceHolder& services, const Common::Guid& key) {
  auto observer = std::make_unique<PresetObserverImpl>(ViewUnitFactory());
  const std::string key_text = key.ToString();
  COMMON_LOG(Common::kLogInformation, "Task execution window: listen current preset from %s", key_text.c_str());
  const Zud::ViewSpec view(std::shared_ptr<const Lyx::View::Unit>(MakeCurrentPresetPattern(key)), nullptr);
  observer->Subscribe(services.GetPostOffice(), view);
  return observer;
}

}  // namespace Vesk::Backup::TaskExecutionWindow
