#include "enterprise/managers/vesk/workflow/backup_workflow_factory.h"

#include "core/common/safe_assert.h"
#include "enterprise/common/vum/command/basic_factory.h"
#include "enterprise/common/vum/utils/not_supported_yet.h"

namespace Vesk::Workflow {

Common::Guid BackupWorkflowCommandId() {
  Common::Guid id;
  const bool parsed = id.Parse("F30407D6-601F-11E0-9C67-FF46DFD72085");
  (void)COMMON_SAFE_ASSERT(parsed);
  return id;
}

Common::Guid BackupWorkflowCommand::GetID() const { return BackupWorkflowCommandId(); }

Common::String BackupWorkflowCommand::GetName() const { return u"Backup workflow"; }

Common::String BackupWorkflowCommand::GetDescription() const {
  return u"The Backup workflow command defines flow of backup operations.";
}

bool BackupWorkflowCommand::IsBusiness() const { return false; }

std::unique_ptr<Lyx::Construction::Unit> BackupWorkflowCommand::ExecuteLogic() { throw Vum::NotSupportedYet(); }

}  // namespace Vesk::Workflow

std::unique_ptr<Vum::CommandFactory> BackupWorkflowCommandFactory(Runtime::ServiceProvider* provider) {
  auto factory = std::make_unique<Vum::Factories::Basic<Vesk::Workflow::BackupWorkflowCommand>>(
      Vum::BaseCommandFactory::Parameters{Vesk::Workflow::BackupWorkflowCommandId(), "default_queue", 2,
                                          u"Infrastructural"});
  factory->SetProvider(provider);
  return factory;
}
