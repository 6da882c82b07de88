// The base of the backup workflow command: the plan's pre- and post-command settings and the two
// steps that start their runner commands.
#pragma once
#include <cstdint>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/common/configuration/backup_configuration.h"
#include "enterprise/common/vum/command/command.h"

namespace Runtime {
class ActivityClient;
}  // namespace Runtime

namespace Vesk {

// Start trace of a pre- or post-command (level 2).
inline constexpr uint32_t kPrePostCommandStartedCode = 0x01490004;
// Success trace of a pre- or post-command (level 2).
inline constexpr uint32_t kPrePostCommandSucceededCode = 0x01490005;
// A pre- or post-command that failed.
inline constexpr uint32_t kPrePostCommandFailedCode = 0x01490006;

// "73417128-5DAC-4263-83CD-4332EF280E7B".
const Common::Guid& PreCommandRunnerId();
// "4446F25F-8209-41FD-8E50-A1091C2CB721".
const Common::Guid& PostCommandRunnerId();

// 0x01490006 with its localized text and `reason` as the inner error.
Common::Error MakePrePostCommandExecutionError(const Common::Error& reason);

// For a child that `command` has just started: a cancel that came while the child was being
// started and listed did not reach it. When `command` is cancelled by now, asks `child` to stop
// (a Common::Error of that is traced at level 1) and returns true.
bool CancelChildStartedAfterCancel(const Vum::CommandBase& command, Runtime::ActivityClient& child);

// The settings are set once, by the derived command's constructor, and only read afterwards.
// The steps run on the workflow's thread.
class BaseWorkflowCommand : public virtual Vum::CommandBase {
 public:
  ~BaseWorkflowCommand() override;

  // Copies every field.
  virtual void SetPrePostCommands(const ConfigurationManagement::PrePostCommandConfiguration& settings);
  // Success without doing anything when the step is not enabled; otherwise RunPrePostCommand.
  virtual Common::Error ProcessPreCommand();
  virtual Common::Error ProcessPostCommand();
  // UsePreCommands, UsePostCommands.
  virtual bool IsPreCommandEnabled();
  virtual bool IsPostCommandEnabled();

  // Starts the runner `id` with the command's Shell::CommandParameters as a child activity and
  // waits for its end when WaitCommandComplete is set. A start or wait that throws gives
  // 0x01490006 with the thrown error as reason, traced at level 3 and dropped when
  // ContinueOnCommandError is set. Errors while the parameters are built are thrown. When the
  // command is cancelled once the start is made, the runner is cancelled, not waited for, and
  // the command's cancelled result is returned, whatever ContinueOnCommandError says.
  Common::Error RunPrePostCommand(const Common::Guid& id, const ConfigurationManagement::CommandConfiguration& command);

  const ConfigurationManagement::PrePostCommandConfiguration& GetPrePostCommands() const { return settings_; }

 protected:
  BaseWorkflowCommand();

 private:
  ConfigurationManagement::PrePostCommandConfiguration settings_;
};

}  // namespace Vesk
