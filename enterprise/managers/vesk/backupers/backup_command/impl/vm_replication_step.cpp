// The VM replication step: the replicate request built from the plan and run as a sub-command.
#include <memory>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/localized_text.h"
#include "core/common/log.h"
#include "core/common/log_section.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/backup_workflow_command.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/vm_replication_request.h"

namespace Vesk::Backup {

Common::Error BackupWorkflowCommand::ProcessVMReplication() {
  Logging::Section section(Common::kLogInformation, COMMON_LINE_TAG());
  section.Enter();
  std::shared_ptr<const Qeb::Item> item;
  if (!plan_.Target.Inclusions.empty()) item = plan_.Target.Inclusions.front().Item;
  try {
    const Lyx::Construction::UnitFactory* view = Runtime::ServiceHolder::GetUnitFactory();
    const Lyx::Construction::UnitFactory& factory = view != nullptr ? *view : Lyx::GetDefaultUnitFactory();
    Replication::ReplicateRequest request(factory);
    request.SetSource(GetHostedMachine(item, factory));
    request.SetTargetSettings(GetTargetSettings(item, plan_, *services_));
    request.SetTargetHost(GetTargetHost(plan_, *services_));
    request.SetBehavior(GetReplicateConfiguration(plan_.Options.BackupOptions, factory));
    std::unique_ptr<Lyx::Construction::Unit> result;
    const Common::Error error = ExecuteCommand(VmReplicationCommandId(), request, VmReplication, result, nullptr);
    if (error.IsFailure()) throw error;
    return Common::Error();
  } catch (const Common::Error& failure) {
    const char16_t* pattern = Common::LookupLocalizedText(Common::Texts::kVmReplicationFailed);
    const Common::String name = item == nullptr ? Common::String() : item->GetDisplayedName();
    const Common::String text =
        FormatMessageWithTextArgument(pattern == nullptr ? Common::String() : Common::String(pattern), name);
    Common::Error error(kVmReplicationFailedCode, text.c_str(), COMMON_ERROR_LOCATION());
    error.SetReason(failure);
    return error;
  }
}

}  // namespace Vesk::Backup
