#include "enterprise/managers/vesk/workflow/backup_workflow_factory.h"

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/generated/backup_plan_common.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/backup_workflow_command.h"

namespace Vesk::Backup {

BackupWorkflowCommandFactory::BackupWorkflowCommandFactory(Runtime::ServiceProvider* provider)
    : BaseCommandFactory({BackupWorkflowCommandId(), "default_queue", 2, u"Infrastructural"}), services_(provider) {
  SetProvider(provider);
}

std::unique_ptr<Vum::Command> BackupWorkflowCommandFactory::CreateCommandFromArgument(const Lyx::View::Unit& argument) {
  const Lyx::Construction::UnitFactory* view_factory = Runtime::ServiceHolder::GetUnitFactory();
  Dto::BackupPlan plan;
  Lyx::Serialization::DeserializeFromUnit(argument, plan,
                                          view_factory != nullptr ? *view_factory : Lyx::GetDefaultUnitFactory());
  return std::make_unique<BackupWorkflowCommand>(plan, services_);
}

}  // namespace Vesk::Backup

std::unique_ptr<Vum::CommandFactory> BackupWorkflowCommandFactory(Runtime::ServiceProvider* provider) {
  return std::make_unique<Vesk::Backup::BackupWorkflowCommandFactory>(provider);
}
