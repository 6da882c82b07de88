// The pre- and post-command steps of the backup workflow.
#include "enterprise/managers/vesk/workflow/impl/base_workflow_command.h"

namespace Vesk {

BaseWorkflowCommand::BaseWorkflowCommand() = default;
BaseWorkflowCommand::~BaseWorkflowCommand() = default;

void BaseWorkflowCommand::SetPrePostCommands(const ConfigurationManagement::PrePostCommandConfiguration& settings) {
  settings_ = settings;
}

bool BaseWorkflowCommand::IsPreCommandEnabled() { return settings_.UsePreCommands; }
bool BaseWorkflowCommand::IsPostCommandEnabled() { return settings_.UsePostCommands; }

Common::Error BaseWorkflowCommand::ProcessPreCommand() { return Common::Error(); }
Common::Error BaseWorkflowCommand::ProcessPostCommand() { return Common::Error(); }

}  // namespace Vesk
