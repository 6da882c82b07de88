// The preset publisher and the process-wide table of live publishers.
#include "enterprise/managers/vesk/backupers/task_execution_window/preset_publisher.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/localized_text.h"
#include "core/common/log.h"
#include "core/common/timeout.h"
#include "core/common/trace.h"
#include "core/common/unix/lazy_semaphore_mutex.h"
#include "enterprise/common/lyx/const_unit.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/pattern_constraints.h"
#include "enterprise/common/lyx/primary_key.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_handle.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/vum/command/activity_context.h"
#include "enterprise/common/vum/replica/guid_order.h"
#include "enterprise/common/zud/entry_point.h"
#include "enterprise/common/zud/service_holder.h"
#include "enterprise/common/zud/synchronous_data_store.h"
#include "enterprise/managers/vesk/backupers/task_execution_window/current_preset.h"
#include "enterprise/managers/vesk/backupers/task_execution_window/preset_observer.h"
#include "enterprise/managers/vesk/backupers/task_execution_window/preset_unit.h"
#include "enterprise/managers/vesk/backupers/task_execution_window/process_root.h"
#include "platform/message_processor.h"
#include "platform/post_office.h"

namespace Vesk::Backup::TaskExecutionWindow {
namespace {

using ConfigurationManagement::TaskExecutionWindowConfigurationEx;
using ConfigurationManagement::TaskExecutionWindowPreset;
using ConfigurationManagement::TaskExecutionWindowTimetableItem;

constexpr uint32_t kWindowCancelCode = 0x0135004C;
constexpr uint32_t kWindowCancelSlotCode = 0x01350051;
constexpr uint32_t kMessageProcessorService = 304;
// The environment property whose text is "Scheduled" when the scheduler started the run.
constexpr char kStartModeProperty[] = "{80CB43C6-941D-48D8-B3D8-F464D3C069CD}";
constexpr char16_t kScheduledStartMode[] = u"Scheduled";

const Lyx::Construction::UnitFactory& ViewUnitFactory() {
  const Lyx::Construction::UnitFactory* factory = Runtime::ServiceHolder::GetUnitFactory();
  return factory != nullptr ? *factory : Lyx::GetDefaultUnitFactory();
}

// The data-management services of `services`; a missing one throws the holder's error.
Zud::ServiceHolder DataServices(const Runtime::ServiceHolder& services) {
  return Zud::ServiceHolder(&services.GetPostOffice(), &services.GetObjectRegistry(), &ViewUnitFactory());
}

void DeleteCurrentPreset(const Runtime::ServiceHolder& services, const Common::Guid& key) {
  const Zud::ServiceHolder data = DataServices(services);
  const std::unique_ptr<Lyx::Construction::Unit> pattern = MakeCurrentPresetPattern(key);
  Zud::DeleteByPattern(data, CORE_ENTRY_POINT(), *pattern);
}

bool IsScheduledRun(Vum::ActivityContext& context) {
  const Lyx::ConstUnit start_mode = Lyx::ConstUnit(context.GetEnvironment())[kStartModeProperty];
  if (!start_mode.Exists()) return false;
  return start_mode.GetString() == kScheduledStartMode;
}

class PresetPublisherImpl final : public PresetPublisher {
 public:
  PresetPublisherImpl(Vum::ActivityContext& context, const Common::Guid& key,
                      const TaskExecutionWindowConfigurationEx& configuration, PublisherSchedule schedule)
      : services_(&context.GetServices()),
        activity_id_(GetProcessRoot(context)),
        key_(key),
        scheduled_run_(IsScheduledRun(context)),
        schedule_(std::move(schedule)) {
    const std::string key_text = key_.ToString();
    COMMON_LOG(Common::kLogInformation, "Task execution window: current preset will be published into %s",
               key_text.c_str());
    timetable_ = configuration.Timetable;
    std::stable_sort(timetable_.begin(), timetable_.end(), TimetableItemLess);
    // The first preset of an id stays.
    for (const TaskExecutionWindowPreset& preset : configuration.Presets) presets_.emplace(preset.PresetId, preset);
  }

  // Stops the evaluations, then deletes the key's object unless the first evaluation failed.
  ~PresetPublisherImpl() override {
    std::unique_ptr<Common::Timeout> timer;
    std::unique_ptr<Common::Timeout> retired;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      stopping_ = true;
      timer = std::move(timer_);
      retired = std::move(retired_);
    }
    // Without the lock: a callback that runs may be waiting for it.
    timer.reset();
    retired.reset();
    {
      std::unique_lock<std::mutex> hold(mutex_);
      idle_.wait(hold, [this] { return !evaluating_; });
    }
    if (!started_) return;
    try {
      DeleteCurrentPreset(services_, key_);
    } catch (const Common::Error&) {
      const std::string key_text = key_.ToString();
      COMMON_LOG(Common::kLogError, "Task execution window: failed to delete current preset %s from ZUD",
                 key_text.c_str());
    }
  }

  // The first evaluation, on the caller's thread; its failure is thrown and leaves the key's
  // object to the caller's earlier delete.
  void Start() {
    const bool go_on = Evaluate();
    started_ = true;
    if (go_on) Arm();
  }

 private:
  static uint32_t OnTimeout(void* context) {
    static_cast<PresetPublisherImpl*>(context)->Fire();
    return 0;
  }

  // One evaluation on the timer's thread. One that throws is traced and is the last.
  void Fire() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      if (stopping_) return;
      evaluating_ = true;
    }
    bool go_on = false;
    try {
      go_on = Evaluate();
    } catch (const Common::Error& error) {
      Common::TraceError(Common::kLogError, error);
    }
    std::unique_ptr<Common::Timeout> finished;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      evaluating_ = false;
      if (go_on && !stopping_) finished = ArmLocked();
      idle_.notify_all();
    }
    // The timer before this one, whose callback has returned: its thread is joined here.
  }

  void Arm() {
    std::unique_ptr<Common::Timeout> finished;
    std::lock_guard<std::mutex> hold(mutex_);
    finished = ArmLocked();
  }

  // Under the lock: the running timer is kept until the next re-arm or the destruction, which
  // destroy it from another thread than its own and so wait for its thread's end. Returns the
  // timer before it. A timer that cannot be made is traced and ends the evaluations.
  std::unique_ptr<Common::Timeout> ArmLocked() {
    std::unique_ptr<Common::Timeout> finished = std::move(retired_);
    retired_ = std::move(timer_);
    try {
      timer_ = std::make_unique<Common::Timeout>(&PresetPublisherImpl::OnTimeout, this, schedule_.period_ms, true);
    } catch (const Common::Error& error) {
      Common::TraceError(Common::kLogError, error);
    }
    return finished;
  }

  // Publishes the preset in force when its id changed, or cancels the run; false when no
  // evaluation is to follow.
  bool Evaluate() {
    const std::string id = SelectCurrentPreset(schedule_.now(), timetable_, scheduled_run_);
    if (id == current_id_) return true;
    current_id_ = id;
    COMMON_LOG(Common::kLogInformation, "Task execution window: current preset is %s", current_id_.c_str());
    if (id == kCancelPresetId) {
      CancelActivity();
      return false;
    }
    Publish(id);
    return true;
  }

  // An id without a preset publishes the defaults.
  void Publish(const std::string& id) {
    const Zud::ServiceHolder data = DataServices(services_);
    const Lyx::Construction::UnitFactory& factory = ViewUnitFactory();
    const auto found = presets_.find(id);
    const TaskExecutionWindowPreset preset = found != presets_.end() ? found->second : DefaultPreset();
    Lyx::Unit object(factory.CreateComposite());
    object.ApplyConstraint(MakeIsConstraint(kCurrentPresetClass));
    object["ID"].Set(factory.CreateGuid(key_));
    Lyx::MarkPrimaryKeyOfType(object["ID"], kCurrentPresetClass);
    object["Preset"].Set(WritePreset(preset, factory));
    Zud::StoreOrUpdate(data, CORE_ENTRY_POINT(), *object.GetShared());
  }

  // The request's own answer is not looked at.
  void CancelActivity() {
    Vum::MessageProcessor& messages = *services_.GetService<Vum::MessageProcessor>(kMessageProcessorService);
    Common::Error reason(kWindowCancelCode, Common::LookupLocalizedText(Common::Texts::kTaskWindowCancelled),
                         COMMON_ERROR_LOCATION());
    reason.SetReason(Common::Error(kWindowCancelSlotCode,
                                   Common::LookupLocalizedText(Common::Texts::kTaskWindowCancelSlot),
                                   COMMON_ERROR_LOCATION()));
    Vum::ControlMessage message;
    message.ActivityId = activity_id_;
    message.Kind = Vum::kControlCancel;
    message.Payload = std::shared_ptr<const Lyx::View::Unit>(ViewUnitFactory().CreateError(reason));
    (void)messages.Send(message);
  }

  const Runtime::ServiceHolder services_;
  const Common::Guid activity_id_;
  const Common::Guid key_;
  const bool scheduled_run_;
  const PublisherSchedule schedule_;
  std::map<std::string, TaskExecutionWindowPreset> presets_;
  std::vector<TaskExecutionWindowTimetableItem> timetable_;
  // Touched by one evaluation at a time.
  std::string current_id_;
  // Set once the first evaluation went through; only then does the destruction delete.
  bool started_ = false;

  std::mutex mutex_;
  std::condition_variable idle_;
  // Guarded by mutex_.
  bool stopping_ = false;
  bool evaluating_ = false;
  std::unique_ptr<Common::Timeout> timer_;
  std::unique_ptr<Common::Timeout> retired_;
};

// Held by the caller of GetPresetPublisher and by ReleasePresetPublisher, and for their whole
// run; recursive.
Common::LazySemaphoreMutex g_live_publishers_mutex;

// At most one entry a key.
std::multimap<Common::Guid, std::weak_ptr<PresetPublisher>, Vum::GuidLess>& LivePublishers() {
  static auto* live = new std::multimap<Common::Guid, std::weak_ptr<PresetPublisher>, Vum::GuidLess>();
  return *live;
}

class LiveLock {
 public:
  LiveLock() { g_live_publishers_mutex.Lock(); }
  ~LiveLock() { g_live_publishers_mutex.Unlock(); }
  LiveLock(const LiveLock&) = delete;
  LiveLock& operator=(const LiveLock&) = delete;
};

void ReleasePresetPublisher(const Common::Guid& key, PresetPublisherImpl* publisher) {
  LiveLock hold;
  LivePublishers().erase(key);
  delete publisher;
}

}  // namespace

std::shared_ptr<PresetPublisher> GetPresetPublisher(Vum::ActivityContext& context, const Common::Guid& key,
                                                    const TaskExecutionWindowConfigurationEx& configuration) {
  return GetPresetPublisher(context, key, configuration, PublisherSchedule());
}

std::shared_ptr<PresetPublisher> GetPresetPublisher(Vum::ActivityContext& context, const Common::Guid& key,
                                                    const TaskExecutionWindowConfigurationEx& configuration,
                                                    const PublisherSchedule& schedule) {
  if (!configuration.Enabled) {
    DeleteCurrentPreset(Runtime::ServiceHolder(&context.GetServices()), key);
    return nullptr;
  }
  LiveLock hold;
  const auto live = LivePublishers().find(key);
  // Empty while that publisher is being released.
  if (live != LivePublishers().end()) return live->second.lock();
  DeleteCurrentPreset(Runtime::ServiceHolder(&context.GetServices()), key);
  auto publisher = std::make_unique<PresetPublisherImpl>(context, key, configuration, schedule);
  publisher->Start();
  std::shared_ptr<PresetPublisher> shared(publisher.release(), [key](PresetPublisher* released) {
    ReleasePresetPublisher(key, static_cast<PresetPublisherImpl*>(released));
  });
  LivePublishers().emplace(key, shared);
  return shared;
}

}  // namespace Vesk::Backup::TaskExecutionWindow
