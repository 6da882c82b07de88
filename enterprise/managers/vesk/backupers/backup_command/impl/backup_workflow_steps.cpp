// The backup workflow's step list: which steps a run lists, in which order, under which flags,
// and the progress scale over their weights.
#include "enterprise/managers/vesk/backupers/backup_command/impl/backup_workflow_steps.h"

#include <exception>
#include <iterator>
#include <string>
#include <utility>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/localized_text.h"
#include "core/common/log.h"
#include "core/common/trace.h"
#include "core/common/uri/uri.h"
#include "enterprise/backup/archive/initial_seeding.h"
#include "enterprise/backup/online/online_uri/impl/online_uri.h"
#include "enterprise/common/lyx/const_unit.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/common/vum/command/activity_context.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/backup_workflow_command.h"
#include "platform/location_manager.h"

namespace Vesk::Backup {
namespace {

// The line of the workflow's source where the invalid step type is located.
constexpr uint32_t kInvalidWorkflowStepLine = 1720;

constexpr const char16_t kScheduledRunMode[] = u"Scheduled";
constexpr const char16_t kEsxScheme[] = u"esx";

const Lyx::Construction::UnitFactory& ViewFactory() {
  const Lyx::Construction::UnitFactory* factory = Runtime::ServiceHolder::GetUnitFactory();
  return factory != nullptr ? *factory : Lyx::GetDefaultUnitFactory();
}

// The localized text of `key`; empty when no bundle is loaded.
Common::String LocalizedText(uint32_t key) {
  const char16_t* text = Common::LookupLocalizedText(key);
  return text != nullptr ? Common::String(text) : Common::String();
}

const Dto::Stage* FirstStage(const Dto::BackupPlan& plan) {
  return plan.Route.Stages.empty() ? nullptr : &plan.Route.Stages.front();
}

// The validation options of the first stage for the plan's type.
bool IsValidationAskedFor(const Dto::BackupPlan& plan, const PolicyManagement::ArchiveValidationInfo& validation) {
  for (const PolicyManagement::BackupKind& kind : validation.AfterBackups) {
    if (kind.Type == plan.Type && kind.Format == plan.DataType) return true;
  }
  switch (plan.Type) {
    case 0: return validation.AfterFullBackup;
    case 1: return validation.AfterIncrementalBackup || validation.AfterTransactionLogsBackup;
    case 2: return validation.AfterDifferentialBackup;
    default: return false;
  }
}

// Whether the location manager describes the stage's location as a tape. A failed answer is no
// tape, and so is a manager that throws something other than a Common::Error (logged at level
// 3); a Common::Error it throws passes on.
bool IsTapeLocation(LocationManagement::LocationManager& manager, const Dto::Stage& stage) {
  const Common::Credentials credentials{stage.LocationCredentials.UserName, stage.LocationCredentials.Password};
  LocationManagement::LocationDescription location;
  try {
    const Common::Error answer = manager.Describe(stage.LocationUri, credentials, location);
    return answer.IsSuccess() && location.Kind == LocationManagement::LocationKind::TAPE_LOCATION;
  } catch (const Common::Error&) {
    throw;
  } catch (const std::exception& failure) {
    COMMON_LOG(Common::kLogFailure, "[BackupWorkflowCommand] The location manager failed: %s", failure.what());
  } catch (...) {
    COMMON_LOG(Common::kLogFailure, "[BackupWorkflowCommand] The location manager failed");
  }
  return false;
}

}  // namespace

WorkflowPart ChooseWorkflowPart(bool forensic_data_set, const std::string& to_be_continued) {
  if (!forensic_data_set) return WorkflowPart::kWhole;
  if (to_be_continued.empty()) return WorkflowPart::kFirst;
  if (to_be_continued == "InBootMedia") return WorkflowPart::kBootMedia;
  if (to_be_continued == "InLiveOS") return WorkflowPart::kLiveOs;
  return WorkflowPart::kNone;
}

std::string ReadToBeContinued(const std::shared_ptr<const Lyx::View::Unit>& environment,
                              const Lyx::Construction::UnitFactory& factory) {
  const Lyx::ConstUnit entry = Lyx::ConstUnit(environment)[kToBeContinuedProperty];
  if (!entry.Exists()) return std::string();
  std::string text;
  Lyx::Serialization::DeserializeFromUnit(entry.GetUnit(), text, factory);
  return text;
}

std::optional<Common::String> ReadRunMode(const std::shared_ptr<const Lyx::View::Unit>& environment) {
  const Lyx::ConstUnit entry = Lyx::ConstUnit(environment)[kRunModeProperty];
  if (!entry.Exists()) return std::nullopt;
  return entry.GetString();
}

bool IsOnlineStage(const Dto::Stage& stage) {
  return stage.DestinationKind == kOnlineDestinationKind && IsCloudUriWithoutStorage(stage.LocationUri);
}

void BackupWorkflowCommand::AddWorkflowStep(bool enabled, ProcessStepHandler::Ptr handler, WorkflowStepsType type,
                                            const Common::String& name, int flags) {
  const std::string name_text = ConvertToUtf8(name);
  if (!enabled) {
    COMMON_LOG(Common::kLogDetail, "Backup step '%s' skipped", name_text.c_str());
    return;
  }
  COMMON_LOG(Common::kLogDetail, "Adding backup step '%s'", name_text.c_str());
  steps_.push_back(WorkflowStep{type, name, std::move(handler), flags});
}

void BackupWorkflowCommand::AddWorkflowStep(bool enabled, StepBody body, WorkflowStepsType type,
                                            const Common::String& name, int flags) {
  AddWorkflowStep(enabled, std::make_shared<NoParameterProcessStepHandler>(this, body), type, name, flags);
}

void BackupWorkflowCommand::AddStagingSteps(StagingRunType run_type) {
  const bool after_backup = run_type == STAGING_RUN_TYPE_AFTER_BACKUP;
  AddConvertToVmSteps(after_backup);
  if (after_backup) {
    AddWorkflowStep(HasStagingRule(run_type), &BackupWorkflowCommand::ProcessAfterBackupStaging, WorkflowStepsType::AfterBackupStaging,
                    LocalizedText(Common::Texts::kWorkflowStepAfterBackupStaging), Mandatory);
    for (auto stage = std::next(plan_.Route.Stages.begin(), plan_.Route.Stages.empty() ? 0 : 1);
         stage != plan_.Route.Stages.end(); ++stage) {
      AddConvertToVmStepForStage(*stage);
    }
    return;
  }
  AddWorkflowStep(HasStagingRule(run_type), &BackupWorkflowCommand::ProcessBeforeBackupStaging, WorkflowStepsType::BeforeBackupStaging,
                  LocalizedText(Common::Texts::kWorkflowStepBeforeBackupStaging), Mandatory);
}

bool BackupWorkflowCommand::HasStagingRule(StagingRunType run_type) const {
  if (run_type != STAGING_RUN_TYPE_BEFORE_BACKUP && run_type != STAGING_RUN_TYPE_AFTER_BACKUP) return false;
  for (const Dto::Stage& stage : plan_.Route.Stages) {
    for (const Dto::StagingRules& rule : stage.Configuration.StagingRulesSet) {
      if (run_type == STAGING_RUN_TYPE_BEFORE_BACKUP ? rule.BeforeBackup : rule.AfterBackup) return true;
    }
  }
  return false;
}

bool BackupWorkflowCommand::HasOnlineStageBeforeLast(const std::list<Dto::Stage>& stages) {
  if (stages.size() < 2) return false;
  const auto last = std::prev(stages.end());
  return IsOnlineStage(*std::prev(last)) && !IsOnlineStage(*last);
}

bool BackupWorkflowCommand::GetOnlineThenOfflineLastStages(const std::list<Dto::Stage>& stages, Dto::Stage& online,
                                                           Dto::Stage& offline) {
  if (!HasOnlineStageBeforeLast(stages)) return false;
  const auto last = std::prev(stages.end());
  online = *std::prev(last);
  offline = *last;
  return true;
}

bool BackupWorkflowCommand::IsLastStageAfterOnlineStage(const std::list<Dto::Stage>& stages, uint32_t index) {
  if (stages.size() < 2 || index != stages.size() - 1) return false;
  auto indexed = stages.begin();
  for (uint32_t at = 0; at < index; ++at) ++indexed;
  return IsOnlineStage(*std::prev(indexed)) && !IsOnlineStage(*indexed);
}

bool BackupWorkflowCommand::IsEsxLocation() const {
  const Dto::Stage* first = FirstStage(plan_);
  if (first == nullptr) return false;
  // The URI value folds its scheme to lower case; the scheme as written must be "esx" itself.
  const Common::String scheme = Uri(first->LocationUri).GetScheme();
  return scheme == kEsxScheme && first->LocationUri.compare(0, scheme.size(), kEsxScheme) == 0;
}

bool BackupWorkflowCommand::IsStageInitialSeedingVerified(const Runtime::ServiceHolder& services,
                                                          const Dto::Stage& stage) {
  try {
    ArchiveManagement::ArchiveManagerInternal& manager = GetArchiveManagerInternal(services, kArchiveManagerServiceId);
    const Common::Credentials credentials{stage.LocationCredentials.UserName, stage.LocationCredentials.Password};
    return IsInitialSeedingVerified(manager, stage.LocationUri, stage.ArchiveName, credentials);
  } catch (const Common::Error& error) {
    Common::TraceError(Common::kLogDetail, error);
  } catch (const std::exception& failure) {
    COMMON_LOG(Common::kLogFailure, "[BackupWorkflowCommand] The archive manager failed: %s", failure.what());
  } catch (...) {
    COMMON_LOG(Common::kLogFailure, "[BackupWorkflowCommand] The archive manager failed");
  }
  return false;
}

bool BackupWorkflowCommand::IsArchiveValidationEnabled() const {
  const Dto::Stage* first = FirstStage(plan_);
  if (first == nullptr) return false;
  const std::list<Dto::Stage>& stages = plan_.Route.Stages;
  if (HasOnlineStageBeforeLast(stages) && IsLastStageAfterOnlineStage(stages, 1) &&
      !IsStageInitialSeedingVerified(*services_, *first)) {
    return true;
  }
  if (first->ValidationOptions.IsNull) return false;
  return IsValidationAskedFor(plan_, first->ValidationOptions.Value);
}

bool BackupWorkflowCommand::IsMediaEjectionEnabled(Vum::ActivityContext& context) {
  const auto& rules = plan_.Options.BackupOptions.Additional.MediaEjectingRules;
  if (rules.IsNull || !rules.Value.EjectMediaIfSuccessfull) return false;
  const Runtime::ServiceHolder context_services(&context.GetServices());
  LocationManagement::LocationManager& manager =
      *context_services.GetService<LocationManagement::LocationManager>(kLocationManagerServiceId);
  for (const Dto::Stage& stage : plan_.Route.Stages) {
    if (IsTapeLocation(manager, stage)) return true;
  }
  return false;
}

bool BackupWorkflowCommand::IsSchedulerNotificationEnabled(const std::shared_ptr<const Lyx::View::Unit>& environment) {
  const std::optional<Common::String> run_mode = ReadRunMode(environment);
  return !run_mode.has_value() || *run_mode != kScheduledRunMode;
}

uint32_t BackupWorkflowCommand::GetStepWeight(WorkflowStepsType type) {
  if (type >= kWorkflowStepWeights.size()) ThrowInvalidWorkflowStep();
  return kWorkflowStepWeights[type];
}

double BackupWorkflowCommand::ComputeProgressScale(const std::vector<WorkflowStep>& steps) {
  uint64_t sum = 0;
  for (const WorkflowStep& step : steps) sum += GetStepWeight(step.type);
  return sum == 0 ? 0.0 : 100.0 / static_cast<double>(sum);
}

void BackupWorkflowCommand::ThrowInvalidWorkflowStep() {
  throw Common::Error(kInvalidWorkflowStepCode, LocalizedText(Common::Texts::kWorkflowInvalidStepType).c_str(),
                      Common::ErrorLocation{kWorkflowFileConstant + kInvalidWorkflowStepLine, kWorkflowFile,
                                            "ThrowInvalidWorkflowStep", kInvalidWorkflowStepLine});
}

Common::Error BackupWorkflowCommand::PauseContinuousDataProtection() { return Common::Error(); }
Common::Error BackupWorkflowCommand::ResumeContinuousDataProtection() { return Common::Error(); }

void BackupWorkflowCommand::BuildWorkflowSteps(Vum::ActivityContext& context) {
  BuildWorkflowSteps(context.GetEnvironment(), context);
}

void BackupWorkflowCommand::BuildWorkflowSteps(const std::shared_ptr<const Lyx::View::Unit>& environment) {
  BuildWorkflowSteps(environment, *GetActivityContext());
}

void BackupWorkflowCommand::BuildWorkflowSteps(const std::shared_ptr<const Lyx::View::Unit>& environment,
                                               Vum::ActivityContext& context) {
  const std::string to_be_continued = ReadToBeContinued(environment, ViewFactory());
  const ConfigurationManagement::BackupConfiguration& options = plan_.Options.BackupOptions;
  const bool forensic_data = !options.DiskBackup.ForensicData.IsNull;
  const bool cdp = !options.Cdp.IsNull;

  const WorkflowPart part = ChooseWorkflowPart(forensic_data, to_be_continued);
  if (part == WorkflowPart::kWhole || part == WorkflowPart::kFirst) {
    AddStagingSteps(STAGING_RUN_TYPE_BEFORE_BACKUP);
    AddWorkflowStep(IsPreCommandEnabled(), &BackupWorkflowCommand::ProcessPreCommand, WorkflowStepsType::PreCommand,
                    LocalizedText(Common::Texts::kWorkflowStepPreCommand), Mandatory);
    AddWorkflowStep(forensic_data, &BackupWorkflowCommand::CollectForensicData, WorkflowStepsType::CollectForensicData,
                    u"Collect Forensic data", Mandatory);
    AddWorkflowStep(forensic_data, &BackupWorkflowCommand::CleanupForensicData, WorkflowStepsType::CleanupForensicData,
                    u"Cleanup Forensic Data", Failover | SkipIfNoError);
    AddWorkflowStep(forensic_data && cdp, &BackupWorkflowCommand::ResumeContinuousDataProtection, WorkflowStepsType::ResumeCdp,
                    u"Resuming Continuous Data Protection", Failover | SkipIfNoError);
  }
  if (part == WorkflowPart::kFirst || part == WorkflowPart::kNone) {
    progress_scale_ = ComputeProgressScale(steps_);
    return;
  }

  const bool pause_cdp = part == WorkflowPart::kWhole && cdp && !HasStagingRule(STAGING_RUN_TYPE_BEFORE_BACKUP);
  AddWorkflowStep(pause_cdp, &BackupWorkflowCommand::PauseContinuousDataProtection, WorkflowStepsType::PauseCdp,
                  u"Pausing Continuous Data Protection", 0);
  AddWorkflowStep(!IsEsxLocation(), &BackupWorkflowCommand::ProcessBackup, WorkflowStepsType::Backup,
                  LocalizedText(Common::Texts::kWorkflowStepBackup), Mandatory);
  if (part == WorkflowPart::kBootMedia) {
    progress_scale_ = ComputeProgressScale(steps_);
    return;
  }

  AddWorkflowStep(options.DiskBackup.OneClickRecovery.Enabled, &BackupWorkflowCommand::ActivateOneClickRecovery,
                  WorkflowStepsType::OneClickRecoveryActivation, u"Activate One Click Recovery", Mandatory);
  AddWorkflowStep(forensic_data, &BackupWorkflowCommand::CleanupForensicData, WorkflowStepsType::CleanupForensicData,
                  u"Cleanup Forensic Data", Failover);
  AddWorkflowStep(cdp && !HasStagingRule(STAGING_RUN_TYPE_AFTER_BACKUP),
                  &BackupWorkflowCommand::ResumeContinuousDataProtection, WorkflowStepsType::ResumeCdp,
                  u"Resume Continuous Data Protection", Failover);
  AddWorkflowStep(IsEsxLocation(), &BackupWorkflowCommand::ProcessVMReplication, WorkflowStepsType::VmReplication,
                  LocalizedText(Common::Texts::kWorkflowStepVmReplication), Mandatory);
  AddWorkflowStep(IsPostCommandEnabled(), &BackupWorkflowCommand::ProcessPostCommand, WorkflowStepsType::PostCommand,
                  LocalizedText(Common::Texts::kWorkflowStepPostCommand), Mandatory);
  AddStagingSteps(STAGING_RUN_TYPE_AFTER_BACKUP);
  AddWorkflowStep(HasOnlineStageBeforeLast(plan_.Route.Stages), &BackupWorkflowCommand::ForceAppendInitialSeeding,
                  WorkflowStepsType::AppendOnlyConversion, u"Convert PDS archive to append-only mode", Mandatory);
  AddWorkflowStep(IsArchiveValidationEnabled(), &BackupWorkflowCommand::ProcessArchiveValidation, WorkflowStepsType::ArchiveValidation,
                  LocalizedText(Common::Texts::kWorkflowStepArchiveValidation), Mandatory);
  AddWorkflowStep(IsMediaEjectionEnabled(context), &BackupWorkflowCommand::ProcessMediaEjection, WorkflowStepsType::MediaEjection,
                  LocalizedText(Common::Texts::kWorkflowStepMediaEjection), Mandatory);
  AddWorkflowStep(IsSchedulerNotificationEnabled(environment), &BackupWorkflowCommand::NotifySchedulerManualStartCommand,
                  WorkflowStepsType::SchedulerNotification, LocalizedText(Common::Texts::kWorkflowStepSchedulerNotification), Mandatory);
  progress_scale_ = ComputeProgressScale(steps_);
}

}  // namespace Vesk::Backup
