// The backup command: its argument, description and details, the process build and the run.
#include "enterprise/managers/vesk/backupers/backup_command/backup_command.h"

#include <map>
#include <string>
#include <utility>

#include "core/common/error_location.h"
#include "core/common/localized_text.h"
#include "core/common/log.h"
#include "core/common/safe_assert.h"
#include "core/common/trace.h"
#include "core/common/uri/log_text.h"
#include "enterprise/common/lyx/kind_checks.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_overlay.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/common/vum/command/activity_context.h"
#include "enterprise/generated/backup_plan_common.h"
#include "enterprise/generated/credentials_common.h"
#include "enterprise/hrl/managers/reboot/utils.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_command_description.h"
#include "enterprise/managers/vesk/backupers/backup_command/fork_progress_callback.h"
#include "enterprise/managers/vesk/backupers/backup_command/specific_protection_parameters.h"
#include "enterprise/managers/vesk/backupers/backup_command/zud_reading_progress_callback.h"
#include "enterprise/managers/vesk/backupers/task_execution_window/apply_cpu_priority.h"
#include "enterprise/managers/vesk/backupers/task_execution_window/process_root.h"
#include "enterprise/managers/vesk/workflow/backup_event_context.h"
#include "enterprise/migration/commands/common/memory_usage_monitor.h"
#include "enterprise/nrv/common/errors.h"
#include "platform/session_manager.h"

namespace Vesk::Backup {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = Common::Detail::SourceFileConstant("backup_command");
constexpr const char* kFile = "backup_command";
constexpr const char* kRunLogic = "virtual NRV::OperationResult Vesk::Backup::BackupCommand::RunLogic()";
constexpr const char* kTraceParameters =
    "void Vesk::Backup::BackupCommand::TraceParameters(const Vesk::Dto::BackupPlan&)";

const Common::String kSliceCreated = u"SliceCreated";

Common::String LocalizedText(uint32_t key) {
  const char16_t* text = Common::LookupLocalizedText(key);
  return text == nullptr ? Common::String() : Common::String(text);
}

// Gathers the details units of the processes, each laid over those before it.
class DetailsConsalidator final : public BackupDetails {
 public:
  DetailsConsalidator(const Lyx::Construction::UnitFactory& factory, std::unique_ptr<Lyx::Construction::Unit> unit)
      : factory_(factory), unit_(std::move(unit)) {}

  void AddDetails(const Lyx::View::Unit& details) override {
    unit_ = Lyx::Util::OverlayUnit(std::move(unit_), details, factory_);
  }
  std::unique_ptr<Lyx::Construction::Unit> Take() { return std::move(unit_); }

 private:
  const Lyx::Construction::UnitFactory& factory_;
  std::unique_ptr<Lyx::Construction::Unit> unit_;
};

std::shared_ptr<const Lyx::View::Unit> Share(std::unique_ptr<Lyx::Construction::Unit> unit) {
  return std::shared_ptr<const Lyx::View::Unit>(std::move(unit));
}

}  // namespace

Common::Guid BackupCommandId() {
  Common::Guid id;
  const bool parsed = id.Parse("8F01AC13-F59E-4851-9204-DE1FD77E36B4");
  (void)COMMON_SAFE_ASSERT(parsed);
  return id;
}

void ReadBackupPlanFromUnit(const Lyx::View::Unit& unit, Dto::BackupPlan& plan,
                            const Lyx::Construction::UnitFactory& factory) {
  // The reader's scope over "Root" traces an error of leaving it at level 4.
  Lyx::Serialization::DeserializeFromUnit(unit, plan, factory);
}

namespace Detail {

void BackupPlanArgument::OnArgumentSet(const Lyx::Construction::Unit& argument) {
  Dto::BackupPlan read;
  ReadBackupPlanFromUnit(argument, read, GetUnitFactory());
  plan_ = std::move(read);
}

}  // namespace Detail

BackupCommand::BackupCommand()
    : NRV::CommandWithEventHandlerBase(false),
      fork_progress_(MakeForkProgressCallback(
          [this]() -> Vum::ActivityContext& { return *GetActivityContext(); },
          [this](std::shared_ptr<const Lyx::View::Unit> description, std::shared_ptr<const Lyx::View::Unit> environment) {
            return CreateFork(std::move(description), std::move(environment));
          },
          [this]() -> const Lyx::Construction::UnitFactory& { return GetUnitFactory(); })) {}

BackupCommand::~BackupCommand() {
  processes_.clear();
  progress_.reset();
  fork_progress_.reset();
}

Common::Guid BackupCommand::GetID() const { return BackupCommandId(); }

Common::String BackupCommand::GetName() const { return LocalizedText(Common::Texts::kBackupCommandName); }

Common::String BackupCommand::GetDescription() const {
  return LocalizedText(Common::Texts::kBackupCommandDescription);
}

std::shared_ptr<const Lyx::View::Unit> BackupCommand::GetInfoDetails() {
  const Dto::BackupPlan& plan = GetPlan();
  BackupCommandDescription description(GetUnitFactory());
  description.SetBackupPlanID(plan.ID);
  description.SetBackupPlanName(plan.Name);
  description.SetBackupFrameID(plan.Frame);
  return Share(description.CopyWithoutNil());
}

std::shared_ptr<const Lyx::View::Unit> BackupCommand::GetActivityDetails() {
  return ConsolidateDetails(*BuildDetailsUnit());
}

std::unique_ptr<Lyx::Construction::Unit> BackupCommand::ExecuteLogic() { return RunLogic().Copy(); }

std::vector<ItemInfo> BackupCommand::BuildItemInfos(const Dto::BackupPlan& plan) const {
  const Lyx::Construction::UnitFactory& factory = GetUnitFactory();
  Common::String backup_type;
  if (plan.Options.SpecificParameters != nullptr &&
      Lyx::Util::IsComposite(*plan.Options.SpecificParameters) &&
      Lyx::Util::HasProperty(*plan.Options.SpecificParameters, Lyx::StaticName::Owning("BackupType"))) {
    const Dto::SpecificProtectionParameters parameters(Lyx::PlainObjectData(*plan.Options.SpecificParameters, factory));
    backup_type = parameters.GetBackupType();
  }
  std::vector<ItemInfo> infos;
  for (const Dto::BackupSource& source : plan.Target.Inclusions) {
    ItemInfo& info = infos.emplace_back(factory);
    info.SetBackupType(backup_type);
    if (source.Item == nullptr) continue;
    info.SetItemPath(source.Item->GetDisplayedName());
    info.SetItemKey(source.Item->GetKey());
  }
  return infos;
}

void BackupCommand::FillCommandDescription(BackupCommandDescription& description) const {
  const Dto::BackupPlan& plan = GetPlan();
  description.SetBackupPlanID(plan.ID);
  description.SetBackupPlanName(plan.Name);
  description.SetBackupFrameID(plan.Frame);
  description.SetSources(BuildItemInfos(plan));
  // Without a stage there is no archive to name; the run refuses such a plan.
  if (!plan.Route.Stages.empty()) {
    description.SetArchiveName(plan.Route.Stages.front().ArchiveName);
    description.SetArchiveLocation(plan.Route.Stages.front().LocationUri);
  }
  description.SetComments(plan.BackupComment);
  description.SetBackupType(plan.Type);
}

std::shared_ptr<const Lyx::View::Unit> BackupCommand::BuildDetailsUnit() {
  const Lyx::Construction::UnitFactory& factory = GetUnitFactory();
  const Dto::BackupPlan& plan = GetPlan();
  BackupCommandDescription description(factory);
  FillCommandDescription(description);
  std::unique_ptr<Lyx::Construction::Unit> details = description.CopyWithoutNil();
  if (!plan.Route.Stages.empty()) {
    const Lyx::Unit location = AddLocationDetails(plan.Route.Stages.front().LocationUri);
    Lyx::Util::AddProperty(*details, Lyx::StaticName::Owning("Location"), location.Copy(factory), factory);
  }
  // The credentials link of the archive password, as the credentials writer gives it.
  Lyx::Util::AddProperty(
      *details, Lyx::StaticName::Owning("CentralizedPasswordID"),
      Lyx::Serialization::SerializeToUnit(plan.Options.BackupOptions.ArchiveProtection.CentralizedPasswordID, factory),
      factory);
  return Share(std::move(details));
}

std::shared_ptr<const Lyx::View::Unit> BackupCommand::ConsolidateDetails(const Lyx::View::Unit& details) {
  const std::vector<std::shared_ptr<BackupProcess>> processes = BuildBackupProcesses();
  const Lyx::Construction::UnitFactory& factory = GetUnitFactory();
  DetailsConsalidator consolidator(factory, Lyx::Util::Copy(details, factory));
  for (const std::shared_ptr<BackupProcess>& process : processes) process->CollectDetails(consolidator);
  return Share(consolidator.Take());
}

void BackupCommand::TraceParameters(const Dto::BackupPlan& plan) const {
  Common::Log(Common::kLogInformation, nullptr, Common::MakeLineTag(kFile, kTraceParameters, 226),
              "Backup Inclusions list:");
  for (const Dto::BackupSource& source : plan.Target.Inclusions) {
    const std::string name = source.Item == nullptr ? std::string() : ConvertToUtf8(source.Item->GetDisplayedName());
    Common::Log(Common::kLogInformation, nullptr, Common::MakeLineTag(kFile, kTraceParameters, 233), "%s",
                name.c_str());
  }
  for (const Dto::Stage& stage : plan.Route.Stages) {
    // A location's password never reaches the log.
    Common::Log(Common::kLogInformation, nullptr, Common::MakeLineTag(kFile, kTraceParameters, 242), "Archive: %s\\%s",
                UriUtils::WithoutPasswordUtf8(stage.LocationUri).c_str(), ConvertToUtf8(stage.ArchiveName).c_str());
  }
}

Core::Sessions::SessionManager& BackupCommand::GetSessionManager() const {
  const Runtime::ServiceHolder services(&GetServices());
  return *services.GetService<Core::Sessions::SessionManager>(Core::Sessions::kSessionManagerServiceId);
}

std::unique_ptr<BackupProcess> BackupCommand::CreateBackupProcess(Backuper& backuper, const Dto::BackupPlan& plan,
                                                                  Vum::ActivityContext& context,
                                                                  ProgressCallback& progress) {
  std::unique_ptr<BackupProcess> process;
  const Common::Error failed = backuper.CreateProcess(plan, context, progress, process);
  // A process left in the slot with the failure goes with `process`.
  if (failed.GetCode() != 0) throw failed;
  return process;
}

std::vector<std::shared_ptr<BackupProcess>> BackupCommand::BuildBackupProcesses() {
  if (!processes_.empty()) return processes_;
  const Dto::BackupPlan& plan = GetPlan();
  // The first stage gives the build its values; a plan without one gets no process and keeps
  // the fork callback for a later build.
  if (plan.Route.Stages.empty()) return {};

  Vum::ActivityContext& context = *GetActivityContext();
  const Common::Guid activity_id = context.GetActivityId();
  const Runtime::ServiceHolder context_services(&context.GetServices());
  if (fork_progress_ != nullptr) {
    // Taken over even when the reader cannot be made: it is then destroyed with it.
    progress_ = CreateZudReadingProgressCallback(std::move(fork_progress_), context_services, activity_id);
  } else if (progress_ == nullptr) {
    // An earlier build could not make the reader and lost the fork callback with it.
    throw Common::Error(NRV::kInternalErrorCode, LocalizedText(Common::Texts::kBackupProgressCallbackLost).c_str(),
                        COMMON_ERROR_LOCATION());
  }

  Dto::BackupPlan specific = plan;
  if (!specific.Target.Exclusions.empty()) {
    (void)Common::SafeAssert("specificBackupPlan.Target.Exclusions.empty() && \"Exclusions are not supported yet!\"",
                             kFile, 177);
    specific.Target.Exclusions.clear();
  }
  Dto::Stage& first_stage = specific.Route.Stages.front();
  specific.Options.BackupOptions.Additional.DeleteOldSlicesDuringBackup = first_stage.Configuration.CleanUpIfNoSpace;

  // Ordered by the backupers' addresses; each is held by the map while the build lasts.
  std::map<std::shared_ptr<Backuper>, std::vector<Dto::BackupSource>> assigned;
  for (std::shared_ptr<Backuper>& backuper : registry_.GetBackupers(GetUnitFactory(), GetServices())) {
    assigned.try_emplace(std::move(backuper));
  }
  for (const Dto::BackupSource& inclusion : specific.Target.Inclusions) {
    if (inclusion.Item == nullptr) continue;
    const std::string type = inclusion.Item->GetKey().GetItemType();
    for (auto& [backuper, items] : assigned) {
      bool listed = false;
      for (const std::string& handled : backuper->GetItemTypes()) listed = listed || handled == type;
      if (!listed) continue;
      items.push_back(inclusion);
      break;
    }
  }
  if (first_stage.SliceComments.empty()) first_stage.SliceComments = first_stage.ArchiveComments;

  std::vector<std::shared_ptr<BackupProcess>> created;
  for (auto& [backuper, items] : assigned) {
    if (items.empty()) continue;
    specific.Target.Inclusions = items;
    created.push_back(CreateBackupProcess(*backuper, specific, context, *progress_));
  }
  processes_ = std::move(created);
  return processes_;
}

NRV::OperationResult BackupCommand::RunLogic() {
  // Declared in the order they are made, so that they end in the reverse one.
  const Dto::BackupPlan plan = GetPlan();
  if (plan.Route.Stages.empty()) {
    const std::string id = plan.ID.ToString();
    Common::Log(Common::kLogError, nullptr, Common::MakeLineTag(kFile, kRunLogic, 252),
                "Backup plan %s stages are empty", id.c_str());
    throw Common::Error(kBackupPlanStagesEmptyCode, LocalizedText(Common::Texts::kBackupPlanStagesEmpty).c_str(),
                        COMMON_ERROR_LOCATION_AT(kFileConstant, "RunLogic", 253));
  }
  Vum::ActivityContext& context = *GetActivityContext();
  const MigrationManagement::MemoryUsageMonitor monitor(context);
  const Common::Guid process_root = TaskExecutionWindow::GetProcessRoot(context);
  const Runtime::ServiceHolder services(&GetServices());
  const std::unique_ptr<TaskExecutionWindow::ApplyCpuPriority> follower =
      TaskExecutionWindow::CreateApplyCpuPriority(services, process_root);
  const std::array<uint8_t, 16> no_session_data{};
  const std::shared_ptr<Core::Sessions::Session> session =
      GetSessionManager().OpenSession(COMMON_ERROR_LOCATION_AT(kFileConstant, "RunLogic", 263), no_session_data);
  const std::vector<std::shared_ptr<BackupProcess>> processes = BuildBackupProcesses();
  std::unique_ptr<NRV::EventHandler> handler;
  {
    const std::shared_ptr<NRV::EventHandler> chain = GetEventHandler();
    handler = Workflow::MakeBackupEventHandler(plan, chain);
  }
  TraceParameters(plan);
  for (const std::shared_ptr<BackupProcess>& process : processes) Vum::ThrowIfError(process->Run(*handler));

  const Lyx::Construction::UnitFactory& factory = GetUnitFactory();
  std::unique_ptr<Lyx::Construction::Unit> composed = ComposeCommandResult();
  NRV::BackupOperationResult result(Lyx::PlainObjectData(*composed, factory));
  composed.reset();
  NRV::ArchiveEvents events = result.GetOperationResult();
  for (NRV::ArchiveEvent& event : events) {
    if (event.first != kSliceCreated) continue;
    RebootManagement::RestoreLocationUriInRebootEnvironment(event.second.Uri, services);
    const auto stream_path = event.second.Attributes.find("StreamPath");
    if (stream_path == event.second.Attributes.end()) continue;
    RebootManagement::RestoreLocationUriInRebootEnvironment(stream_path->second, services);
    result.SetStreamPath(stream_path->second);
    break;
  }
  result.SetOperationResult(events);
  return NRV::OperationResult(result.GetData());
}

}  // namespace Vesk::Backup
