// The deciding side of the task execution window: for one key (a backup's process root) it
// evaluates the window now and then periodically, and writes the preset in force into the
// key's "TaskExecutionWindowCurrentPreset" object, or asks the message processor to cancel a
// scheduled run that falls into a "cancel" slot. Requests for one key share one publisher; the
// object is deleted when the last holder lets go.
//
//   std::shared_ptr<PresetPublisher> publisher = GetPresetPublisher(context, root, window);
//   ...                 // the backup step; an empty pointer is a normal result
//   publisher.reset();  // the object goes
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "core/common/guid.h"
#include "core/common/time/datetime.h"
#include "enterprise/common/configuration/backup_configuration.h"

namespace Vum {
class ActivityContext;
}  // namespace Vum

namespace Vesk::Backup::TaskExecutionWindow {

// Holders only keep it alive. The last release stops its evaluations, waiting for one in
// progress, and deletes the key's object (a failure is logged at level 4); any thread but a
// data-management one.
class PresetPublisher {
 public:
  PresetPublisher() = default;
  PresetPublisher(const PresetPublisher&) = delete;
  PresetPublisher& operator=(const PresetPublisher&) = delete;
  virtual ~PresetPublisher() = default;
};

// What an evaluation reads the time from and how long it waits for the next.
struct PublisherSchedule {
  // The current local time; called on the caller's thread first, then on the timer's.
  std::function<Common::DateTime()> now = &Common::DateTime::NowLocal;
  uint32_t period_ms = 60000;
};

// A disabled window: deletes the key's object and returns an empty pointer. Otherwise the live
// publisher of `key` (this configuration unused), an empty pointer while that one is being
// released, or a new one whose first evaluation has run before the return. Every failure
// before the return is thrown as Common::Error and leaves nothing registered.
std::shared_ptr<PresetPublisher> GetPresetPublisher(
    Vum::ActivityContext& context, const Common::Guid& key,
    const ConfigurationManagement::TaskExecutionWindowConfigurationEx& configuration);
// The same with the evaluations' clock and period of `schedule`.
std::shared_ptr<PresetPublisher> GetPresetPublisher(
    Vum::ActivityContext& context, const Common::Guid& key,
    const ConfigurationManagement::TaskExecutionWindowConfigurationEx& configuration,
    const PublisherSchedule& schedule);

}  // namespace Vesk::Backup::TaskExecutionWindow
