// The step that activates one-click recovery for the new archive: the activation request from
// the plan's first stage and options, run synchronously through the message processor.
#include "enterprise/managers/vesk/backupers/backup_command/impl/one_click_recovery_step.h"

#include <memory>

#include "core/common/error_location.h"
#include "core/common/localized_text.h"
#include "core/common/log.h"
#include "core/common/log_section.h"
#include "core/common/safe_assert.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_command.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/backup_workflow_command.h"
#include "enterprise/nrv/common/command_execute.h"

namespace Vesk::Backup {
namespace {

// Builds an activation request from the plan's first stage and backup options, wraps a copy of it
// in a command with its own message ID, and runs that command synchronously. The same unit
// factory, the service holder's or else the default one, serves both the request and its
// execution. The configuration is made before anything is sent, so a plan without stages ends the
// step early. A Common::Error thrown on the way becomes the step's return value.
const Lyx::Construction::UnitFactory& ViewFactory() {
  const Lyx::Construction::UnitFactory* factory = Runtime::ServiceHolder::GetUnitFactory();
  return factory != nullptr ? *factory : Lyx::GetDefaultUnitFactory();
}

Common::Guid ParseOrZero(const char* text) {
  Common::Guid id;
  (void)COMMON_SAFE_ASSERT(Common::ParseGuidOrZero(id, text));
  return id;
}

// Parsed when the module is loaded.
const Common::Guid kActivationCommandId = ParseOrZero("1447AF1C-21EC-41E4-B7F6-086EA5C3C77D");
const Common::Guid kFallbackMessageId = ParseOrZero("CA30500D-AF96-4C86-92C6-AB1E7667D5C7");

// The route has no stage to activate: the backup command's error for such a plan.
[[noreturn]] void ThrowNoStage() {
  // The lookup can give null; the error then carries its code with an empty text.
  const char16_t* text = Common::LookupLocalizedText(Common::Texts::kBackupPlanStagesEmpty);
  throw Common::Error(kBackupPlanStagesEmptyCode, text != nullptr ? text : u"", COMMON_ERROR_LOCATION());
}

// The emptiness check must stay ahead of front(), which is undefined on an empty list.
ZelmManagement::OneClickRecoveryConfig MakeConfig(const Dto::BackupPlan& plan) {
  if (plan.Route.Stages.empty()) ThrowNoStage();
  const Dto::Stage& first = plan.Route.Stages.front();
  const ConfigurationManagement::BackupConfiguration& options = plan.Options.BackupOptions;
  ZelmManagement::OneClickRecoveryConfig config;
  config.ArchiveName = first.ArchiveName;
  config.LocationUri = first.LocationUri;
  config.LocationType = first.DestinationKind;
  config.LocationCredentials = first.LocationCredentials;
  // The archive password travels as the link kept in the plan's options, not as the password text.
  config.ArchivePasswordLink = options.ArchiveProtection.PasswordUrl;
  const Core::Optional<Common::Credentials>& credentials = options.DiskBackup.OneClickRecovery.Credentials;
  // Without one-click recovery credentials in the options, PasswordLink keeps its default value.
  if (!credentials.IsNull) config.PasswordLink = {credentials.Value.UserName, credentials.Value.Password};
  config.PlanID.Set(plan.ID);
  return config;
}

}  // namespace

const Common::Guid& OneClickRecoveryActivationCommandId() { return kActivationCommandId; }

Common::String WidenAsciiString(const std::string& text) {
  Common::String wide;
  wide.reserve(text.size());
  // The step through unsigned char prevents sign extension: where char is signed, byte 0xE9 would
  // otherwise become 0xFFE9 instead of 0x00E9.
  for (const char byte : text) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(byte)));
  return wide;
}

Vum::CommandActivityRequest MakeActivationCommandRequest(const HRL::ZELM::ZelmActivationRequest& request) {
  Vum::CommandActivityRequest command;
  command.CommandId = kActivationCommandId;
  // The command shares ownership of a copy, so it does not depend on the lifetime of `request` or
  // on later changes to it.
  command.Argument = std::shared_ptr<const Lyx::View::Unit>(request.Copy());
  Common::Guid message_id;
  // The fallback is the same on each use, so a message ID is distinct only when generation
  // succeeds.
  if (!message_id.Generate(Common::GuidKind::kRandom)) message_id = kFallbackMessageId;
  command.MessageId = WidenAsciiString(message_id.ToString());
  return command;
}

Common::Error BackupWorkflowCommand::ActivateOneClickRecovery() {
  Logging::Section section(Common::kLogDetail, COMMON_LINE_TAG());
  section.Enter();
  try {
    const Lyx::Construction::UnitFactory& factory = ViewFactory();
    HRL::ZELM::ZelmActivationRequest request(factory, nullptr);
    // Throws for a plan without stages; the handler below turns that into the returned error, and
    // no command is made.
    const ZelmManagement::OneClickRecoveryConfig config = MakeConfig(plan_);
    request.SetIsOcr(true);
    request.SetConfig(config);
    const Vum::CommandActivityRequest command = MakeActivationCommandRequest(request);
    // The command's own result is passed on unchanged, so a failed activation is visible to the
    // caller.
    return NRV::SyncExecuteCommand(command, services_->GetMessageProcessor(), services_->GetPostOffice(), factory);
  } catch (const Common::Error& error) {
    return error;
  }
}

}  // namespace Vesk::Backup
