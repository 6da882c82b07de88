// The pre- and post-command steps of the backup workflow.
#include "enterprise/managers/vesk/workflow/impl/base_workflow_command.h"

#include <memory>

#include "core/common/localized_text.h"
#include "core/common/log.h"
#include "core/common/placeholders.h"
#include "core/common/trace.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/runtime/activity_client.h"
#include "enterprise/common/vum/command/command_activity.h"
#include "enterprise/managers/vesk/workflow/shell_command_data.h"

namespace Vesk {
namespace {

constexpr uint32_t kFacility = 0x0149;
constexpr uint64_t kFileConstant = Common::Detail::SourceFileConstant("enterprise/managers/vesk/workflow/impl/base_workflow_command");
constexpr const char kFile[] = "enterprise/managers/vesk/workflow/impl/base_workflow_command";

Common::String LocalizedText(uint32_t key) {
  const char16_t* text = Common::LookupLocalizedText(key);
  return text == nullptr ? Common::String() : Common::String(text);
}

Common::Guid ParseId(const char* text) {
  Common::Guid id;
  if (!id.Parse(text)) return Common::Guid();
  return id;
}

// Starts the runner and, when asked, waits for its end; what they throw passes out. A runner
// started after a cancel is cancelled and not waited for: the command's cancelled result.
Common::Error StartRunner(Vum::CommandBase& command, const Common::Guid& id,
                          const Shell::CommandParameters& parameters, bool wait) {
  const std::unique_ptr<Lyx::Construction::Unit> argument = parameters.Copy();
  std::unique_ptr<Runtime::ActivityClient> client = Vum::StartCommandActivity(command, id, *argument, nullptr);
  if (CancelChildStartedAfterCancel(command, *client)) {
    return Vum::CommandBase::MakeCancelledResult(command.GetID(), *command.GetActivityContext());
  }
  if (wait) (void)client->GetResult();
  return Common::Error();
}

}  // namespace

const Common::Guid& PreCommandRunnerId() {
  static const Common::Guid id = ParseId("73417128-5DAC-4263-83CD-4332EF280E7B");
  return id;
}

const Common::Guid& PostCommandRunnerId() {
  static const Common::Guid id = ParseId("4446F25F-8209-41FD-8E50-A1091C2CB721");
  return id;
}

bool CancelChildStartedAfterCancel(const Vum::CommandBase& command, Runtime::ActivityClient& child) {
  if (!command.IsCancelled()) return false;
  try {
    child.Cancel();
  } catch (const Common::Error& error) {
    Common::TraceError(Common::kLogDetail, error);
  }
  return true;
}

Common::Error MakePrePostCommandExecutionError(const Common::Error& reason) {
  const Common::String text = LocalizedText(Common::Texts::kPrePostCommandFailed);
  constexpr uint32_t kLine = 60;
  Common::Error error(kPrePostCommandFailedCode, text.c_str(),
                      Common::ErrorLocation{kFileConstant + kLine, kFile, "MakePrePostCommandExecutionError", kLine});
  error.SetReason(reason);
  return error;
}

BaseWorkflowCommand::BaseWorkflowCommand() = default;
BaseWorkflowCommand::~BaseWorkflowCommand() = default;

void BaseWorkflowCommand::SetPrePostCommands(const ConfigurationManagement::PrePostCommandConfiguration& settings) {
  settings_ = settings;
}

bool BaseWorkflowCommand::IsPreCommandEnabled() { return settings_.UsePreCommands; }

bool BaseWorkflowCommand::IsPostCommandEnabled() { return settings_.UsePostCommands; }

Common::Error BaseWorkflowCommand::ProcessPreCommand() {
  if (!IsPreCommandEnabled()) return Common::Error();
  return RunPrePostCommand(PreCommandRunnerId(), settings_.PreCommands);
}

Common::Error BaseWorkflowCommand::ProcessPostCommand() {
  if (!IsPostCommandEnabled()) return Common::Error();
  return RunPrePostCommand(PostCommandRunnerId(), settings_.PostCommands);
}

Common::Error BaseWorkflowCommand::RunPrePostCommand(const Common::Guid& id,
                                                     const ConfigurationManagement::CommandConfiguration& command) {
  Shell::CommandParameters parameters(GetUnitFactory());
  parameters.SetCommand(command.Command);
  parameters.SetArguments(command.CommandArguments);
  parameters.SetWorkingDirectory(command.WorkingDirectory);

  const Common::String started =
      Common::SubstitutePlaceholders(LocalizedText(Common::Texts::kPrePostCommandStarting), {command.Command});
  Common::Trace(Common::kLogInformation, kFacility, kPrePostCommandStartedCode, started.c_str());

  // A thrown error fails the stage even when it carries no failure record.
  bool failed = false;
  Common::Error outcome;
  Common::Error cancelled;
  try {
    cancelled = StartRunner(*this, id, parameters, command.WaitCommandComplete);
  } catch (const Common::Error& error) {
    failed = true;
    outcome = error;
  }
  // The runner did not fail: the run was cancelled, which no setting lets the step drop.
  if (cancelled.IsFailure()) return cancelled;
  if (!failed) {
    const Common::String succeeded = LocalizedText(Common::Texts::kPrePostCommandSucceeded);
    Common::Trace(Common::kLogInformation, kFacility, kPrePostCommandSucceededCode, succeeded.c_str());
    return Common::Error();
  }
  const Common::Error failure = MakePrePostCommandExecutionError(outcome);
  if (command.ContinueOnCommandError) {
    Common::TraceError(Common::kLogFailure, failure);
    return Common::Error();
  }
  return failure;
}

}  // namespace Vesk
