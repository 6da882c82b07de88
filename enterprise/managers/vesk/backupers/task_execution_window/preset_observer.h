// The receiving side of the task execution window: follows the current-preset object of one
// key in the data-management store and hands each preset it carries to a callback.
//
//   std::unique_ptr<PresetObserver> observer = CreatePresetObserver(services, process_root);
//   observer->SetCallback([](const ConfigurationManagement::TaskExecutionWindowPreset& preset) {
//     Apply(preset.CpuPriority.Priority);
//   });
#pragma once
#include <functional>
#include <memory>

#include "core/common/guid.h"
#include "enterprise/common/configuration/backup_configuration.h"
#include "enterprise/common/lyx/forward.h"

namespace Runtime {
class ServiceHolder;
}  // namespace Runtime

namespace Vesk::Backup::TaskExecutionWindow {

// The class of the object that holds the preset in force for one key.
inline constexpr char kCurrentPresetClass[] = "TaskExecutionWindowCurrentPreset";

// Every news of the object (it appeared, it changed) updates the known object and delivers its
// preset, equal to the last one or not; its disappearance changes nothing. News run on the
// data-management threads, SetCallback and ClearCallback on the owner's; one lock keeps them
// apart, and the callback runs under it, so it must not call SetCallback or ClearCallback.
class PresetObserver {
 public:
  using Callback = std::function<void(const ConfigurationManagement::TaskExecutionWindowPreset& preset)>;

  PresetObserver() = default;
  PresetObserver(const PresetObserver&) = delete;
  PresetObserver& operator=(const PresetObserver&) = delete;
  // Ends the subscription first, waiting for news in progress, then releases the rest. Never
  // on a data-management thread.
  virtual ~PresetObserver() = default;

  // Replaces the callback and at once delivers the preset of the object known by now, if any.
  // A preset that cannot be read throws Common::Error; the callback stays set.
  virtual void SetCallback(Callback callback) = 0;
  // Empties the callback; once it returns no delivery runs or follows.
  virtual void ClearCallback() = 0;
};

// Logs "Task execution window: listen current preset from KEY" (level 2) and subscribes to
// MakeCurrentPresetPattern(key) through the post office (272) of `services`. Throws
// Common::Error: the holder's error without a post office, or the subscription's.
std::unique_ptr<PresetObserver> CreatePresetObserver(const Runtime::ServiceHolder& services, const Common::Guid& key);

// The pattern of the key's object: the "Is" trait "TaskExecutionWindowCurrentPreset" and the
// property "ID" = key as a plain GUID value, without a primary-key mark. Owned by the caller.
std::unique_ptr<Lyx::Construction::Unit> MakeCurrentPresetPattern(const Common::Guid& key);

}  // namespace Vesk::Backup::TaskExecutionWindow
