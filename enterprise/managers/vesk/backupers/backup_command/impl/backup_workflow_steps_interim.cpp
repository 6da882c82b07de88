// Interim step list until the step list's own source joins: nothing is listed.
#include "enterprise/managers/vesk/backupers/backup_command/impl/backup_workflow_command.h"

namespace Vesk::Backup {

void BackupWorkflowCommand::BuildWorkflowSteps(const std::shared_ptr<const Lyx::View::Unit>&) {
  progress_scale_ = ComputeProgressScale(steps_);
}

uint32_t BackupWorkflowCommand::GetStepWeight(WorkflowStepsType type) {
  static constexpr uint32_t kWeights[] = {10, 0, 45, 0, 0, 15, 0, 13, 2, 100, 0, 0, 0, 0, 0, 0, 0};
  if (type > kLastWorkflowStepsType) ThrowInvalidWorkflowStep();
  return kWeights[type];
}

double BackupWorkflowCommand::ComputeProgressScale(const std::vector<WorkflowStep>& steps) {
  uint64_t sum = 0;
  for (const WorkflowStep& step : steps) sum += GetStepWeight(step.type);
  return sum == 0 ? 0.0 : 100.0 / static_cast<double>(sum);
}

void BackupWorkflowCommand::ThrowInvalidWorkflowStep() {
  throw Common::Error(kInvalidWorkflowStepCode, Common::ErrorLocation{kWorkflowFileConstant + 1720, kWorkflowFile,
                                                                      "ThrowInvalidWorkflowStep", 1720});
}

}  // namespace Vesk::Backup
