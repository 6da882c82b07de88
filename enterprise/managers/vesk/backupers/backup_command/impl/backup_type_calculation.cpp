// The backup type calculation of the workflow: the staging script "calculate_backup_set" tells
// the run's backup type, set level and comment before the step list is built.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/log.h"
#include "core/common/log_section.h"
#include "core/common/safe_assert.h"
#include "enterprise/common/lyx/const_trait.h"
#include "enterprise/common/lyx/const_unit.h"
#include "enterprise/common/lyx/data_accessor.h"
#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/pattern_constraints.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/traits.h"
#include "enterprise/common/lyx/traits_value_collector.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_handle.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/runtime/activity_client.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/common/vum/command/activity_context.h"
#include "enterprise/common/vum/command/command_activity.h"
#include "enterprise/common/zud/entry_point.h"
#include "enterprise/common/zud/objects_reader.h"
#include "enterprise/common/zud/service_holder.h"
#include "enterprise/common/zud/synchronous_data_store.h"
#include "enterprise/common/zud/view_spec.h"
#include "enterprise/generated/backup_plan_common.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/backup_workflow_command.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/backup_workflow_steps.h"

namespace Vesk::Backup {
namespace {

constexpr int kScriptAttempts = 5;
// The most bytes of the script's answer that a log line shows.
constexpr size_t kMaxLoggedAnswerBytes = 4096;
constexpr uint64_t kFirstRewritingVersion = 1;
constexpr uint64_t kLastRewritingVersion = 31;
constexpr const char16_t kScriptLocation[] = u"pyvfs:staging?calculate_backup_set";
constexpr const char16_t kScheduledRunMode[] = u"Scheduled";
constexpr const char kDeployedTaskType[] = "TaskManagement::DeployedTask";

const Lyx::StaticName kScript("Script");
const Lyx::StaticName kLocation("Location");
const Lyx::StaticName kArgument("Argument");
const Lyx::StaticName kBackupType("BackupType");
const Lyx::StaticName kBackupSet("BackupSet");
const Lyx::StaticName kBackupComment("BackupComment");
const Lyx::StaticName kTaskObject("TaskObject");
const Lyx::StaticName kCreatorID("CreatorID");
const Lyx::StaticName kOptions("Options");
const Lyx::StaticName kCommandOptions("CommandOptions");
const Lyx::StaticName kVersion("Version");

// "D77E80BD-410A-468E-B593-FC8467A0D91B".
const Common::Guid& StagingScriptCommandId() {
  static const Common::Guid id = [] {
    Common::Guid parsed;
    (void)COMMON_SAFE_ASSERT(parsed.Parse("D77E80BD-410A-468E-B593-FC8467A0D91B"));
    return parsed;
  }();
  return id;
}

std::string Utf8(const Common::String& text) { return ConvertToUtf8(text); }

// The entry `name` of the script's answer: missing, or of another kind, throws.
uint32_t ReadDWord(const Lyx::ConstDataAccessor& answer, const Lyx::StaticName& name) {
  return Lyx::Util::GetValue<unsigned int>(answer[name].Get());
}

Common::String ReadText(const Lyx::ConstDataAccessor& answer, const Lyx::StaticName& name) {
  return *Lyx::Util::GetValue<Common::String>(answer[name].Get());
}

// The request: "Script" { "Location", "Argument" = the plan }.
std::unique_ptr<Lyx::Construction::Unit> MakeScriptRequest(const Dto::BackupPlan& plan,
                                                           const Lyx::Construction::UnitFactory& factory) {
  std::unique_ptr<Lyx::Construction::Unit> script = factory.CreateComposite();
  Lyx::Util::AddProperty(*script, kLocation, factory.CreateString(kScriptLocation), factory);
  Lyx::Util::AddProperty(*script, kArgument, Lyx::Serialization::SerializeToUnit(plan, factory), factory);
  std::unique_ptr<Lyx::Construction::Unit> request = factory.CreateComposite();
  Lyx::Util::AddProperty(*request, kScript, std::move(script), factory);
  return request;
}

// True when the first deployed task that the plan created carries a "Version" of its command
// options between 1 and 31. Throws Common::Error.
bool DeployedTaskAllowsRewrite(const Runtime::ServiceHolder& services, const Common::Guid& plan_id,
                               const Lyx::Construction::UnitFactory& factory) {
  Lyx::Unit pattern(Lyx::kNewCompositeRoot);
  pattern.ApplyConstraint(MakeIsConstraint(kDeployedTaskType));
  pattern[kTaskObject][kCreatorID].Set(factory.CreateGuid(plan_id));
  std::vector<Lyx::Unit> tasks;
  Zud::ObjectsReader reader(&factory, tasks);
  Zud::Report(Zud::MakeServiceHolder(services), CORE_ENTRY_POINT(),
              Zud::ViewSpec(std::shared_ptr<const Lyx::View::Unit>(pattern.GetShared()), nullptr), reader);
  if (tasks.empty()) return false;
  const Lyx::ConstUnit options = tasks.front().AsConstUnit()[kTaskObject][kOptions][kCommandOptions];
  if (!options.Exists()) return false;
  std::vector<unsigned long long> versions;
  Lyx::ConstTrait::TraitsValueCollector<unsigned long long> collector(versions, &Lyx::ConstTrait::ReadQWord,
                                                                      factory);
  options.GetUnit().GetTraits().ForEachNamed(kVersion, collector);
  const uint64_t version = versions.empty() ? 0 : versions.front();
  return version >= kFirstRewritingVersion && version <= kLastRewritingVersion;
}

}  // namespace

void BackupWorkflowCommand::CalculateBackupType() {
  Logging::Section section(Common::kLogDetail, COMMON_LINE_TAG());
  section.Enter();
  const Lyx::Construction::UnitFactory& factory = GetUnitFactory();
  const std::unique_ptr<Lyx::Construction::Unit> request = MakeScriptRequest(plan_, factory);

  std::unique_ptr<Runtime::ActivityClient> client;
  std::unique_ptr<Lyx::Construction::Unit> result;
  for (int attempts = kScriptAttempts;;) {
    client = Vum::ProcessInOriginalContext(*this, StagingScriptCommandId(), *request, nullptr);
    if (CancelChildStartedAfterCancel(*this, *client)) throw MakeCancelledResult(GetID(), *GetActivityContext());
    result = Lyx::Util::Copy(client->GetResult(), factory);
    if (Lyx::Util::GetValueTypeIndex(*result) != 0) break;
    --attempts;
    COMMON_LOG(Common::kLogInformation,
               "[BackupWorkflowCommand] CalculateBackupType failed to retrieve result of Activity '%s', %d attempts "
               "left",
               client->GetActivityId().ToString().c_str(), attempts);
    if (attempts == 0) break;
  }

  // The answer's secrets stay out of the log.
  const std::string result_text = Utf8(Lyx::Util::ToMaskedString(*result, kMaxLoggedAnswerBytes));
  COMMON_LOG(Common::kLogInformation, "[BackupWorkflowCommand] Backup set is calculated: %s", result_text.c_str());
  try {
    const std::optional<Common::String> run_mode = ReadRunMode(GetActivityContext()->GetEnvironment());
    if (run_mode.has_value()) {
      COMMON_LOG(Common::kLogInformation, "[BackupWorkflowCommand] Run mode is: %s", Utf8(*run_mode).c_str());
    }
    const bool rewrite = (run_mode.has_value() && *run_mode == kScheduledRunMode) ||
                         DeployedTaskAllowsRewrite(*services_, plan_.ID, factory);
    const Lyx::ConstDataAccessor answer(*result);
    if (rewrite) {
      const uint32_t type = ReadDWord(answer, kBackupType);
      COMMON_LOG(Common::kLogInformation, "[BackupWorkflowCommand] Rewrite plan's backup type with calculated one: %lu",
                 static_cast<unsigned long>(type));
      plan_.Type = type;
    } else {
      COMMON_LOG(Common::kLogInformation, "[BackupWorkflowCommand] Use plan's backup type: %lu",
                 static_cast<unsigned long>(plan_.Type));
    }
    plan_.SetLevel = ReadDWord(answer, kBackupSet);
    if (plan_.BackupComment.empty()) plan_.BackupComment = ReadText(answer, kBackupComment);
  } catch (const Common::Error& error) {
    COMMON_LOG(Common::kLogInformation,
               "[BackupWorkflowCommand] CalculateBackupType failed to calculate Backup Type from the result %s of "
               "Activity '%s': %s",
               result_text.c_str(), client->GetActivityId().ToString().c_str(),
               Common::Error::GetDescriptionUtf8(error).c_str());
    throw;
  }
}

}  // namespace Vesk::Backup
