// The CPU priority follower.
#include "enterprise/managers/vesk/backupers/task_execution_window/apply_cpu_priority.h"

#include <utility>

#include "core/common/log.h"
#include "enterprise/managers/vesk/backupers/task_execution_window/preset_observer.h"

namespace Vesk::Backup::TaskExecutionWindow {
namespace {

void FollowPreset(const ConfigurationManagement::TaskExecutionWindowPreset& preset) {
  const unsigned long long priority = preset.CpuPriority.Priority;
  COMMON_LOG(Common::kLogInformation, "Task execution window: CPU priority %llu", priority);
  (void)SetProcessCpuPriority(preset.CpuPriority.Priority);
}

class ApplyCpuPriorityImpl final : public ApplyCpuPriority {
 public:
  explicit ApplyCpuPriorityImpl(std::unique_ptr<PresetObserver> observer) : observer_(std::move(observer)) {}

 private:
  std::unique_ptr<PresetObserver> observer_;
};

}  // namespace

std::unique_ptr<ApplyCpuPriority> CreateApplyCpuPriority(const Runtime::ServiceHolder& services,
                                                         const Common::Guid& process_root) {
  std::unique_ptr<PresetObserver> observer = CreatePresetObserver(services, process_root);
  PresetObserver& observing = *observer;
  auto follower = std::make_unique<ApplyCpuPriorityImpl>(std::move(observer));
  observing.SetCallback(&FollowPreset);
  return follower;
}

Common::Error SetProcessCpuPriority(uint32_t /*priority*/) { return Common::Success; }

}  // namespace Vesk::Backup::TaskExecutionWindow
