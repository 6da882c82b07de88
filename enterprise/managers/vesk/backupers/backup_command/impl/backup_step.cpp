// The backup step of the workflow: the module's backup command on the plan as a sub-command, its
// result kept for the later steps, and the replay of its archive events into the handlers of the
// loaded addons.
#include <list>
#include <memory>
#include <string>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/log.h"
#include "core/common/log_section.h"
#include "enterprise/common/lyx/const_unit.h"
#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/unit_handle.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/common/vum/activity_patterns.h"
#include "enterprise/common/vum/command/activity_context.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_command.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/backup_workflow_command.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/backup_workflow_steps.h"
#include "enterprise/managers/vesk/backupers/task_execution_window/preset_publisher.h"
#include "enterprise/managers/vesk/backupers/task_execution_window/process_root.h"
#include "enterprise/nrv/common/archive_opening.h"
#include "enterprise/nrv/common/result_events.h"
#include "platform/credentials_resolver.h"

namespace Vesk::Backup {
namespace {

constexpr const char* kParentProtectActivityProperty = "ParentProtectActivityID";
constexpr const char* kMessageIdProperty = "MessageID";
constexpr const char kInBootMedia[] = "InBootMedia";

const Lyx::Construction::UnitFactory& ViewFactory() {
  const Lyx::Construction::UnitFactory* factory = Runtime::ServiceHolder::GetUnitFactory();
  return factory != nullptr ? *factory : Lyx::GetDefaultUnitFactory();
}

Common::Credentials ToCredentials(const AccessManagement::Logon& logon) {
  return Common::Credentials{logon.UserName, logon.Password};
}

// The zero GUID when the environment has no such property; another kind throws.
Common::Guid ReadGuid(const std::shared_ptr<const Lyx::View::Unit>& environment, const char* name) {
  const Lyx::ConstUnit entry = Lyx::ConstUnit(environment)[name];
  if (!entry.Exists()) return Common::Guid();
  return entry.GetGuid();
}

// The resolver the cache is handed for the result archive: service 627 when it answers to the
// cache's resolver interface, else none.
ArchiveManagement::CredentialsResolver* FindResolver(const Runtime::ServiceHolder& services) {
  if (!services.HasService(kCredentialsResolverServiceId)) return nullptr;
  try {
    return services.GetService<ArchiveManagement::CredentialsResolver>(kCredentialsResolverServiceId);
  } catch (const Common::Error&) {
    return nullptr;
  }
}

// The host gives a child that set no result a nil unit: no result unit either.
bool HasResultUnit(const std::unique_ptr<Lyx::Construction::Unit>& result) {
  return result != nullptr && Lyx::Util::GetValueTypeIndex(*result) != Lyx::IndexOf(Lyx::ValueTypeIndex::kNil);
}

}  // namespace

Common::Error BackupWorkflowCommand::ProcessBackup() {
  Logging::Section section(Common::kLogInformation, COMMON_LINE_TAG());
  section.Enter();

  Vum::ActivityContext& context = *GetActivityContext();
  const Dto::Stage first = plan_.Route.Stages.empty() ? Dto::Stage() : plan_.Route.Stages.front();
  const Common::Guid process_root = TaskExecutionWindow::GetProcessRoot(context);
  // Publishes the window's preset for as long as the step runs.
  const std::shared_ptr<TaskExecutionWindow::PresetPublisher> publisher =
      TaskExecutionWindow::GetPresetPublisher(context, process_root, first.Configuration.TaskExecutionWindow);

  const std::shared_ptr<const Lyx::View::Unit> own_environment = context.GetEnvironment();

  Lyx::Unit environment;
  environment.ResetRoot(Vum::WithProcessPriority(nullptr, plan_.Options.BackupOptions.BackupPriority.Priority,
                                                 ViewFactory()),
                        Common::String());

  const Common::Guid parent = ReadGuid(own_environment, kParentProtectActivityProperty);
  if (parent != Common::Guid() && !plan_.Options.BackupOptions.DiskBackup.ForensicData.IsNull) {
    const std::string message_id = parent.ToString();
    Lyx::SetUnitText(environment[kMessageIdProperty], Common::MakeU16String(message_id.c_str()));
    COMMON_LOG(Common::kLogDetail, "[BackupWorkflowCommand] MessageID for backup command '%s'", message_id.c_str());
  }

  std::unique_ptr<Lyx::Construction::Unit> result;
  const Common::Error backup =
      ExecuteCommand(BackupCommandId(), plan_, Backup, result,
                     std::shared_ptr<const Lyx::View::Unit>(environment.GetShared()));

  const std::string to_be_continued = ReadToBeContinued(own_environment, ViewFactory());
  if (backup.IsFailure()) return backup;
  if (!HasResultUnit(result)) return Common::Error();
  if (to_be_continued == kInBootMedia) return Common::Error();

  backup_result_ = NRV::BackupOperationResult(Lyx::PlainObjectData(*result, ViewFactory()));
  result.reset();

  const std::list<Dto::Stage>& stages = plan_.Route.Stages;
  if (HasOnlineStageBeforeLast(stages) && IsLastStageAfterOnlineStage(stages, 1) &&
      !IsStageInitialSeedingVerified(*services_, first)) {
    return ForwardBackupEvents(ToCredentials(stages.back().LocationCredentials), nullptr);
  }
  return ForwardBackupEvents(ToCredentials(first.LocationCredentials), state_holder_.get());
}

Common::Error BackupWorkflowCommand::ForwardBackupEvents(const Common::Credentials& location_credentials,
                                                         ArchiveManagement::UpdatableStateHolder* holder) {
  try {
    ArchiveManagement::CacheManager& cache = GetCacheManager(*services_, kArchiveManagerServiceId);
    // The link must resolve; the cache resolves it again through the resolver it is handed.
    (void)ResolveArchivePassword(plan_, *services_);
    NRV::ArchivePair archive =
        NRV::OpenResultArchive(cache, backup_result_, location_credentials, FindResolver(*services_), holder);
    if (backup_result_.HasOperationResult()) {
      const NRV::ArchiveEvents events = backup_result_.GetOperationResult();
      NRV::ForwardResultEvents(events, plan_, *GetActivityContext(),
                               ToCredentials(plan_.Options.BackupOptions.ArchiveProtection.PasswordUrl),
                               location_credentials);
    }
    NRV::DestroyArchivePair(archive);
    return Common::Error();
  } catch (const Common::Error& error) {
    return error;
  }
}

}  // namespace Vesk::Backup
