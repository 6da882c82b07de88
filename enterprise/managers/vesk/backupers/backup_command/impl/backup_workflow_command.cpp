// The backup workflow command: its identity, the run, the step processing and sub-commands.
#include "enterprise/managers/vesk/backupers/backup_command/impl/backup_workflow_command.h"

#include "core/common/safe_assert.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/vum/utils/not_supported_yet.h"

namespace Vesk::Backup {
namespace {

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

}  // namespace

const Common::Guid& BackupWorkflowCommandId() {
  static const Common::Guid id = ParseId("F30407D6-601F-11E0-9C67-FF46DFD72085");
  return id;
}

const Common::Guid& ReindexArchiveCommandId() {
  static const Common::Guid id = ParseId("DCEA4CED-01A8-4D40-8EBA-D7EEEF96764C");
  return id;
}

BackupWorkflowCommand::BackupWorkflowCommand(const Dto::BackupPlan& plan, const Runtime::ServiceHolder& services)
    : plan_(plan),
      services_(&services),
      backup_result_(ViewFactory()),
      before_staging_response_(ViewFactory()),
      after_staging_response_(ViewFactory()) {
  SetPrePostCommands(plan_.Options.BackupOptions.PrePostCommands);
}

BackupWorkflowCommand::~BackupWorkflowCommand() {
  state_holder_.reset();
  cache_hold_.reset();
}

Common::Guid BackupWorkflowCommand::GetID() const { return BackupWorkflowCommandId(); }
Common::String BackupWorkflowCommand::GetName() const { return u"Backup workflow"; }
Common::String BackupWorkflowCommand::GetDescription() const {
  return u"The Backup workflow command defines flow of backup operations.";
}
bool BackupWorkflowCommand::IsBusiness() const { return false; }

Common::Error BackupWorkflowCommand::SafeExecute(Vum::ActivityContext&) { return Vum::NotSupportedYet(); }

}  // namespace Vesk::Backup
