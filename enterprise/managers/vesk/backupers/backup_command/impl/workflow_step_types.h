// Step types of the backup workflow and the flags that tell its processing what a failure means.
#pragma once
#include <cstdint>

namespace Vesk::Backup {

enum WorkflowStepsType : uint32_t {
  BeforeBackupStaging = 0,
  PreCommand = 1,
  Backup = 2,
  PostCommand = 3,
  // 4 names no step.
  ConvertToVm = 5,
  AfterBackupStaging = 6,
  ArchiveValidation = 7,
  MediaEjection = 8,
  VmReplication = 9,
  SchedulerNotification = 10,
  CollectForensicData = 11,
  CleanupForensicData = 12,
  PauseCdp = 13,
  ResumeCdp = 14,
  OneClickRecoveryActivation = 15,
  AppendOnlyConversion = 16,
};

// The highest step type of the weight table.
inline constexpr uint32_t kLastWorkflowStepsType = 16;

enum WorkflowStepFlags : int {
  Mandatory = 1,
  Failover = 2,
  SkipIfNoError = 4,
};

}  // namespace Vesk::Backup
