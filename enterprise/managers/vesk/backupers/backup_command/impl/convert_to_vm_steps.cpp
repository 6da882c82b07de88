// The convert-to-VM steps: which stages a run converts after the backup, and the conversion of
// one stage here or on the target host that its settings name.
#include <memory>
#include <utility>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/localized_text.h"
#include "core/common/log.h"
#include "core/common/log_section.h"
#include "core/common/safe_assert.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/generated/policy_common.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/backup_workflow_command.h"
#include "enterprise/migration/commands/common/convert_parameters.h"
#include "enterprise/migration/commands/common/local_host.h"
#include "enterprise/migration/commands/common/migration_command_data.h"
#include "platform/credentials_resolver.h"

namespace Vesk::Backup {
namespace {

using MigrationManagement::Commands::ConversionToVMAction;
using MigrationManagement::Commands::GetConversionToVMInfo;

const Lyx::Construction::UnitFactory& ViewFactory() {
  const Lyx::Construction::UnitFactory* factory = Runtime::ServiceHolder::GetUnitFactory();
  return factory != nullptr ? *factory : Lyx::GetDefaultUnitFactory();
}

Common::Guid ParseId(const char* text) {
  Common::Guid id;
  const bool parsed = id.Parse(text);
  (void)COMMON_SAFE_ASSERT(parsed);
  return id;
}

const Common::Guid& LocalConversionCommandId() {
  static const Common::Guid id = ParseId("8056437D-5289-4013-8C2C-EDA31D67668B");
  return id;
}

const Common::Guid& RemoteConversionCommandId() {
  static const Common::Guid id = ParseId("AA0CC7E0-5B2B-4B9F-8816-51A142F9C1E6");
  return id;
}

Common::String StepName() {
  const char16_t* text = Common::LookupLocalizedText(Common::Texts::kWorkflowStepConvertToVm);
  return text == nullptr ? Common::String() : Common::String(text);
}

// The settings run after a backup of `type`: 0 full, 1 incremental, 2 differential.
bool IsScheduledFor(const PolicyManagement::ConversionToVMInfo& settings, uint32_t type) {
  switch (type) {
    case 0: return settings.Schedule.AfterFullBackup;
    case 1: return settings.Schedule.AfterIncrementalBackup;
    case 2: return settings.Schedule.AfterDifferentialBackup;
    default: return false;
  }
}

// Gives a front stage without post action a conversion action over the plan-level settings.
class FrontStageResolver {
 public:
  FrontStageResolver(PolicyManagement::ConversionToVMInfo settings, const Lyx::Construction::UnitFactory& factory)
      : settings_(std::move(settings)), factory_(&factory) {}
  virtual ~FrontStageResolver() = default;

  virtual Dto::Stage Resolve(const Dto::Stage& stage) const {
    Dto::Stage copy = stage;
    if (copy.PostAction.HasBranch()) return copy;
    ConversionToVMAction action(*factory_);
    action.SetParameters(settings_);
    copy.PostAction = action;
    return copy;
  }

 private:
  PolicyManagement::ConversionToVMInfo settings_;
  const Lyx::Construction::UnitFactory* factory_;
};

bool IsRemoteConversionToVM(const Dto::Stage& stage) {
  PolicyManagement::ConversionToVMInfo settings;
  if (!GetConversionToVMInfo(stage, settings)) return false;
  if (settings.TargetHost.empty()) return false;
  if (MigrationManagement::IsLocalHostAddress(settings.TargetHost)) return false;
  return settings.TargetHost != MigrationManagement::GetLocalHostName();
}

}  // namespace

Common::Error BackupWorkflowCommand::ConvertToVmProcessStepHandler::Run() {
  return command_->ProcessConvertToVM(stage_);
}

bool BackupWorkflowCommand::IsConversionToVMScheduled(const Dto::Stage& stage) const {
  PolicyManagement::ConversionToVMInfo settings;
  return GetConversionToVMInfo(stage, settings) && IsScheduledFor(settings, plan_.Type);
}

void BackupWorkflowCommand::AddConvertToVmSteps(bool after_backup) {
  if (!after_backup) return;
  // A route without stages has no front stage to convert.
  if (plan_.Route.Stages.empty()) return;
  const Dto::Stage& front = plan_.Route.Stages.front();
  PolicyManagement::ConversionToVMInfo settings;
  bool matched = false;
  for (const Dto::Stage& stage : plan_.Route.Stages) {
    if (IsConversionToVMScheduled(stage)) {
      matched = true;
      break;
    }
  }
  if (matched) {
    (void)GetConversionToVMInfo(front, settings);
  } else {
    settings = plan_.Options.ConversionToVM;
  }
  if (!IsScheduledFor(settings, plan_.Type)) return;
  const FrontStageResolver resolver(plan_.Options.ConversionToVM, ViewFactory());
  AddWorkflowStep(true, std::make_shared<ConvertToVmProcessStepHandler>(this, resolver.Resolve(front)), ConvertToVm,
                  StepName(), Mandatory);
}

void BackupWorkflowCommand::AddConvertToVmStepForStage(const Dto::Stage& stage) {
  PolicyManagement::ConversionToVMInfo settings;
  if (!GetConversionToVMInfo(stage, settings) || !IsScheduledFor(settings, plan_.Type)) return;
  Dto::Stage copy = stage;
  const Dto::Stage& front = plan_.Route.Stages.front();
  if (copy.ArchiveName.empty()) copy.ArchiveName = front.ArchiveName;
  if (copy.ArchiveDisplayName.empty()) copy.ArchiveDisplayName = front.ArchiveDisplayName;
  AddWorkflowStep(true, std::make_shared<ConvertToVmProcessStepHandler>(this, std::move(copy)), ConvertToVm,
                  StepName(), Mandatory);
}

Common::Error BackupWorkflowCommand::ProcessConvertToVM(const Dto::Stage& stage) {
  Logging::Section section(Common::kLogInformation, COMMON_LINE_TAG());
  section.Enter();
  return IsRemoteConversionToVM(stage) ? ProcessConvertToVMRemote(stage) : ProcessConvertToVMLocal(stage);
}

Common::Error BackupWorkflowCommand::ProcessConvertToVMRemote(const Dto::Stage& stage) {
  Logging::Section section(Common::kLogInformation, COMMON_LINE_TAG());
  section.Enter();
  MigrationManagement::Commands::RemoteConvertLastSliceParameters parameters(ViewFactory());
  parameters.SetArchiveProtection(plan_.Options.BackupOptions.ArchiveProtection);
  parameters.SetStage(stage);
  std::unique_ptr<Lyx::Construction::Unit> result;
  return ExecuteCommand(RemoteConversionCommandId(), parameters, ConvertToVm, result, nullptr);
}

Common::Error BackupWorkflowCommand::ProcessConvertToVMLocal(const Dto::Stage& stage) {
  Logging::Section section(Common::kLogInformation, COMMON_LINE_TAG());
  section.Enter();
  auto* credentials = services_->GetService<AccessManagement::CredentialsResolverManager>(kCredentialsResolverServiceId);
  MigrationManagement::Commands::ConvertLastSliceParameters parameters(ViewFactory());
  const std::unique_ptr<MigrationManagement::Commands::ConvertParamsResolver> resolver =
      MigrationManagement::Commands::CreateLocalConvertParamsResolver(credentials, ViewFactory());
  const Common::Error resolved =
      resolver->Resolve(plan_.Options.BackupOptions.ArchiveProtection, stage, parameters);
  if (resolved.IsFailure()) return resolved;
  std::unique_ptr<Lyx::Construction::Unit> result;
  return ExecuteCommand(LocalConversionCommandId(), parameters, ConvertToVm, result, nullptr);
}

}  // namespace Vesk::Backup
