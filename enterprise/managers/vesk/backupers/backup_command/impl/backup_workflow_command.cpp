// The backup workflow command: its identity, the run, the step processing and sub-commands.
#include "enterprise/managers/vesk/backupers/backup_command/impl/backup_workflow_command.h"

#include <string>
#include <utility>

#include "core/common/localized_text.h"
#include "core/common/log.h"
#include "core/common/log_section.h"
#include "core/common/parameterized_error.h"
#include "core/common/placeholders.h"
#include "core/common/safe_assert.h"
#include "core/common/trace.h"
#include "core/common/uri/uri.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/runtime/activity_client.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/common/vum/command/activity_context.h"
#include "enterprise/common/vum/command/command_activity.h"
#include "enterprise/common/vum/replica/activity_replica.h"
#include "enterprise/common/vum/replica/replica_parameters.h"
#include "enterprise/generated/backup_plan_common.h"
#include "enterprise/managers/vesk/protection/protection_environment.h"
#include "enterprise/managers/vesk/qeb/common/item.h"
#include "enterprise/managers/vesk/qeb/common/item_key.h"
#include "enterprise/nrv/common/archive_opening.h"
#include "enterprise/nrv/common/command_requests.h"
#include "enterprise/nrv/storage_uri/archive_uri.h"
#include "platform/credentials_resolver.h"
#include "platform/machine_information.h"

namespace Vesk::Backup {
namespace {

// Either of these two codes anywhere in an error's chain makes IsCancellationError answer true,
// and the catch blocks of HoldCurrentMetaInfoState and ReindexArchive then rethrow instead of
// logging and going on.
constexpr uint32_t kCancelledCode = 0x008F0003;
constexpr uint32_t kCancelledCommandCode = 0x01350032;
// These three numbers are part of the error locations and the activity's location tag. They are
// fixed constants, so moving code around does not change the locations that are reported.
constexpr uint32_t kMandatoryStepLine = 794;
constexpr uint32_t kOtherStepLine = 798;
constexpr uint32_t kExecuteCommandLine = 462;
constexpr uint16_t kClusteredMachineType = 5;

const Lyx::StaticName kTypeAttribute("Type");

// The values that MakeStepFailedError passes to Make are matched to these entries by position, so
// the two lists must keep the same order: the trace level first, then the step type.
constexpr Common::ErrorParameterSpec kStepFailureParameters[] = {
    {"TraceLevel", Common::ErrorParameterType::kNumber},
    {"StepType", Common::ErrorParameterType::kNumber},
};
constinit const Common::ParameterizedErrorKind kStepFailureErrorKind("TraceLevel,StepType,$module",
                                                                     kStepFailureParameters);

// The first field adds the line to the file constant, which gives each reporting place its own
// value: 0x8EDC81EA38FAB80C plus 794 (0x31A) gives 0x8EDC81EA38FABB26 for a failed mandatory step.
constexpr Common::ErrorLocation WorkflowLocation(const char* function, uint32_t line) {
  return Common::ErrorLocation{kWorkflowFileConstant + line, kWorkflowFile, function, line};
}

// Without a factory from the service holder the default one is used, so the constructor and the
// request builders can rely on getting a factory.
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

Common::String LocalizedText(uint32_t key) {
  const char16_t* text = Common::LookupLocalizedText(key);
  // A key without a text gives an empty string, because a string must not be constructed from a
  // null pointer.
  return text == nullptr ? Common::String() : Common::String(text);
}

std::string Utf8(const Common::String& text) { return ConvertToUtf8(text); }

bool StartsWith(const Common::String& text, const char16_t* prefix) {
  const Common::String head(prefix);
  return text.size() >= head.size() && text.compare(0, head.size(), head) == 0;
}

// The first stage's location is not re-indexed: tape and storage-server locations.
bool SkipsReindexing(const Common::String& location_uri) {
  // These are plain prefix tests on the raw text, made before any URI parsing, so whatever follows
  // the prefix does not matter: "ujep:/tape" and "ujep:/tape/x" both match.
  if (StartsWith(location_uri, u"ujep:/tape") || StartsWith(location_uri, u"ujep:///tape") ||
      StartsWith(location_uri, u"omvx:/tape")) {
    return true;
  }
  // An empty location counts as one to re-index and is answered here without going through the URI
  // parser.
  if (location_uri.empty()) return false;
  try {
    return Uri(location_uri).GetScheme() == u"bsp";
  } catch (const Common::Error&) {
    return false;  // a text that is no URI has no scheme
  }
}

// Reports missing and ill-typed fields by returning, so that their accessors give 0.
class ReturningHandler final : public Lyx::ErrorHandler {
 public:
  void PropertyNotFound(const Lyx::StaticName&) override {}
  void PropertyTypeMismatch(const Lyx::StaticName&, uint32_t, uint32_t) override {}
  void PropertyProcessingError(const Lyx::StaticName&, const Common::Error&) override {}
};

// The handler holds no state, so one static instance can serve all views. It is handed out by
// address and has to outlive the view data that refers to it.
ReturningHandler& GetReturningHandler() {
  static ReturningHandler handler;
  return handler;
}

// The item's attribute "Type"; a missing or ill-typed one throws Common::Error.
uint16_t ReadMachineType(const Qeb::Item& item) {
  std::shared_ptr<const Lyx::View::Unit> attributes = item.GetAttributes();
  // An item without attributes is read as an empty composite, so it takes the same path as an item
  // that merely lacks "Type", and no null pointer is dereferenced.
  if (attributes == nullptr) attributes = std::shared_ptr<const Lyx::View::Unit>(ViewFactory().CreateComposite());
  return Lyx::Util::GetValue<uint16_t>(Lyx::Util::GetProperty(*attributes, kTypeAttribute).GetValue());
}

// The resolver the cache is handed for the plan's archive: service 627 when it answers to the
// cache's resolver interface, else none.
ArchiveManagement::CredentialsResolver* FindPlanResolver(const Runtime::ServiceHolder& services) {
  // A missing service is an accepted case here and gives null. The catch below covers the other
  // one, where the service exists but the typed lookup throws.
  if (!services.HasService(kCredentialsResolverServiceId)) return nullptr;
  try {
    return services.GetService<ArchiveManagement::CredentialsResolver>(kCredentialsResolverServiceId);
  } catch (const Common::Error&) {
    return nullptr;
  }
}

}  // namespace

// The text is parsed once, on the first call, and initialization of a local static is thread-safe.
// Callers may keep the reference for as long as the program runs.
const Common::Guid& BackupWorkflowCommandId() {
  static const Common::Guid id = ParseId("F30407D6-601F-11E0-9C67-FF46DFD72085");
  return id;
}

const Common::Guid& ReindexArchiveCommandId() {
  static const Common::Guid id = ParseId("DCEA4CED-01A8-4D40-8EBA-D7EEEF96764C");
  return id;
}

// The original error becomes the reason of the new one, so its codes stay reachable:
// IsCancellationError still recognizes a cancellation after it has been wrapped here.
Common::Error MakeStepFailedError(const Common::ErrorLocation& location, WorkflowStepsType type,
                                  const Common::String& name, const Common::Error& reason) {
  const Common::String text = Common::SubstitutePlaceholders(LocalizedText(Common::Texts::kWorkflowStepFailed), {name});
  Common::Error error =
      kStepFailureErrorKind.Make(kWorkflowStepFailedCode, text.c_str(), {uint64_t{1}, uint64_t{type}}, location);
  error.SetReason(reason);
  return error;
}

bool IsCancellationError(const Common::Error& error) {
  // Walks from the outermost error through its reasons until a record has no head. With a step
  // failure 0x01490002 whose reason is 0x008F0003, the first pass finds no match and the second
  // returns true.
  for (Common::Error record = error; record.GetHead() != nullptr; record = record.GetReason()) {
    const uint32_t code = record.GetCode();
    if (code == kCancelledCode || code == kCancelledCommandCode) return true;
  }
  return false;
}

ArchiveManagement::CacheManager& GetCacheManager(const Runtime::ServiceHolder& services, uint32_t id) {
  return *services.GetService<ArchiveManagement::CacheManager>(id);
}

ArchiveManagement::ArchiveManagerInternal& GetArchiveManagerInternal(const Runtime::ServiceHolder& services,
                                                                     uint32_t id) {
  return *services.GetService<ArchiveManagement::ArchiveManagerInternal>(id);
}

Common::String ResolveArchivePassword(const Dto::BackupPlan& plan, const Runtime::ServiceHolder& services) {
  const AccessManagement::Logon& link = plan.Options.BackupOptions.ArchiveProtection.PasswordUrl;
  // The resolver is skipped only when both fields are empty. A link with a user name and no
  // password still goes to it, so such a plan needs service 627 to be present.
  if (link.UserName.empty() && link.Password.empty()) return Common::String();
  // This is the same service id that FindPlanResolver uses, but asked for another interface, and
  // here a failed lookup is not swallowed.
  auto* resolver = services.GetService<AccessManagement::CredentialsResolverManager>(kCredentialsResolverServiceId);
  AccessManagement::Logon resolved;
  const Common::Error result = resolver->Resolve(link, resolved);
  if (result.IsFailure()) throw result;
  return resolved.Password;
}

// The plan is copied because the run changes it: CalculateBackupType writes its outcome into
// plan_. The services are kept as a pointer only. The pre and post commands are taken from the
// copy at construction, so later changes to plan_ do not reach them by themselves.
BackupWorkflowCommand::BackupWorkflowCommand(const Dto::BackupPlan& plan, const Runtime::ServiceHolder& services)
    : plan_(plan),
      services_(&services),
      backup_result_(ViewFactory()),
      before_staging_response_(ViewFactory()),
      after_staging_response_(ViewFactory()) {
  SetPrePostCommands(plan_.Options.BackupOptions.PrePostCommands);
}

BackupWorkflowCommand::~BackupWorkflowCommand() {
  // The archive state was opened through the cache manager while the cache was held, so it is
  // released before that hold. The explicit resets keep this order independent of how the members
  // are declared.
  state_holder_.reset();
  cache_hold_.reset();
}

Common::Guid BackupWorkflowCommand::GetID() const { return BackupWorkflowCommandId(); }

Common::String BackupWorkflowCommand::GetName() const { return u"Backup workflow"; }

Common::String BackupWorkflowCommand::GetDescription() const {
  return u"The Backup workflow command defines flow of backup operations.";
}

bool BackupWorkflowCommand::IsBusiness() const { return false; }

// Prepares the run in a fixed order: ownership check, cache hold, archive state, re-index, backup
// type, step list, and then the steps. Anything thrown as Common::Error on the way, including by a
// step, is returned as the result; exceptions of other types pass through.
Common::Error BackupWorkflowCommand::SafeExecute(Vum::ActivityContext& context) {
  Logging::Section section(Common::kLogDetail, COMMON_LINE_TAG());
  section.Enter();
  try {
    // Only the first inclusion of the target is examined. A plan with no inclusions, or whose
    // first one has no item, goes on without an ownership check.
    if (!plan_.Target.Inclusions.empty() && plan_.Target.Inclusions.front().Item != nullptr) {
      const Qeb::Item& item = *plan_.Target.Inclusions.front().Item;
      const Qeb::ItemKey key = item.GetKey();
      bool check_ownership = true;
      if (key.GetItemType() == "hrl::vm::machine") {
        // For virtual machines the cluster lookup is made only when "Type" equals 5; a machine of
        // type 2 goes straight on. Items of other kinds keep the initial true and are looked up.
        check_ownership = ReadMachineType(item) == kClusteredMachineType;
      }
      if (check_ownership && IsOwnedByAnotherClusterNode(key)) {
        COMMON_LOG(Common::kLogInformation,
                   "[BackupWorkflowCommand] Backup of virtual machine with ID '%s' was skipped cause it's not on "
                   "current cluster node.",
                   Utf8(key.GetLocalID()).c_str());
        // A machine owned by another node ends the run as a success, before any hold is taken or
        // step listed, so the caller sees no error for it.
        return Common::Error();
      }
    }

    // The hold is stored in a member so that it lasts beyond this call, until the command is
    // destroyed or a new hold replaces it. It is taken before the archive state is opened through
    // the same cache manager.
    cache_hold_ = GetCacheManager(*services_, kArchiveManagerServiceId).HoldCache();
    state_holder_ = HoldCurrentMetaInfoState();

    if (!plan_.Route.Stages.empty()) {
      const Dto::Stage stage = plan_.Route.Stages.front();
      if (!SkipsReindexing(stage.LocationUri)) ReindexArchive();
    }

    Runtime::ServiceHolder context_services(&context.GetServices());
    auto* information = context_services.GetService<MachineManagement::Information>(kMachineInformationServiceId);
    MachineManagement::MachineInformation record;
    const Common::Error queried = information->GetMachineInformation(record);
    if (queried.IsFailure()) throw queried;
    const uint32_t scheme = plan_.Scheme.Type;
    // Matches 5 and the closed range 20 to 23, so 19 and 24 fall outside. Such a scheme leads to a
    // calculation only when the machine record does not carry kMachineFlag.
    const bool calculated_scheme = scheme == 5 || (scheme >= 20 && scheme <= 23);
    if ((record.Flags & MachineManagement::kMachineFlag) == 0 && calculated_scheme) CalculateBackupType();

    // Has to come after CalculateBackupType, since the steps are chosen from the plan and the
    // calculation may change its backup type.
    BuildWorkflowSteps(context);
    return ProcessWorkflowSteps();
  } catch (const Common::Error& error) {
    return error;
  }
}

// Runs the steps in list order. A failed mandatory step ends the run with its error; a failure of
// another step is traced and the run continues. Handlers should report failure by returning it,
// because an exception leaves this method at once, without the failover pass.
Common::Error BackupWorkflowCommand::ProcessWorkflowSteps() {
  COMMON_LOG(Common::kLogInformation, "[BackupWorkflowCommand] Steps to process:");
  int number = 1;
  for (const WorkflowStep& step : steps_) {
    COMMON_LOG(Common::kLogInformation, "\t%d. %s [mandatory=%d failover=%d skipIfNoError=%d]", number++,
               Utf8(step.name).c_str(), (step.flags & Mandatory) != 0 ? 1 : 0, (step.flags & Failover) != 0 ? 1 : 0,
               (step.flags & SkipIfNoError) != 0 ? 1 : 0);
  }
  // Both counters restart with each pass. MakeStepEnvironment reads the index and
  // ExecuteCommandUnit advances the progress position, so values left from an earlier pass would
  // shift what the sub-commands report.
  step_index_ = 0;
  progress_position_ = 0;
  Common::Error last;
  for (size_t i = 0; i < steps_.size(); ++i) {
    // A copy: the step stays whole whatever its handler does.
    const WorkflowStep step = steps_[i];
    const std::string name = Utf8(step.name);
    COMMON_LOG(Common::kLogInformation, "[BackupWorkflowCommand] Processing step '%s'", name.c_str());
    if (last.IsSuccess() && (step.flags & SkipIfNoError) != 0) {
      COMMON_LOG(Common::kLogInformation, "[BackupWorkflowCommand] Step '%s' skipped since no errors so far",
                 name.c_str());
      // A skipped step still counts, so that step_index_ keeps matching the position in steps_,
      // which MakeStepEnvironment sets against the full list size.
      ++step_index_;
      continue;
    }
    last = step.handler->Run();
    if (last.IsFailure()) {
      if ((step.flags & Mandatory) != 0) {
        COMMON_LOG(Common::kLogInformation,
                   "[BackupWorkflowCommand] Mandatory step '%s' failed. Processing of failover steps.", name.c_str());
        // Of the steps after the failed one, just those flagged Failover run. For the list A
        // (Mandatory), B (no flags), C (Failover), a failing A means that B is left out, C runs,
        // and the run returns A's error.
        for (size_t j = i + 1; j < steps_.size(); ++j) {
          if ((steps_[j].flags & Failover) != 0) {
            // The outcome is dropped on purpose of the rule that the mandatory step's error is the
            // run's result; a failing failover step does not stop the ones after it either.
            const ProcessStepHandler::Ptr handler = steps_[j].handler;
            (void)handler->Run();
          }
        }
        COMMON_LOG(Common::kLogInformation, "[BackupWorkflowCommand] Failover steps completed.");
        return MakeStepFailedError(WorkflowLocation("ProcessWorkflowSteps", kMandatoryStepLine), step.type,
                                   step.name, last);
      }
      // The failure is wrapped for the trace only. The variable last keeps the unwrapped error,
      // which lets a directly following step flagged SkipIfNoError run.
      Common::TraceError(Common::kLogFailure,
                         MakeStepFailedError(WorkflowLocation("ProcessWorkflowSteps", kOtherStepLine), step.type,
                                             step.name, last));
    } else if (step.type == Backup) {
      // A backup step that succeeded without an operation result, or with an empty one, made no
      // backup. The run then ends as a success and nothing further in the list is run, failover
      // steps included.
      if (!backup_result_.HasOperationResult() || backup_result_.GetOperationResult().empty()) {
        COMMON_LOG(Common::kLogInformation,
                   "[BackupWorkflowCommand] Further steps if any will be skipped since backup step was skipped");
        return Common::Error();
      }
    }
    ++step_index_;
  }
  // Reaching the end means no mandatory step failed; failures of other steps are in the trace but
  // do not show in the result.
  return Common::Error();
}

std::unique_ptr<ArchiveManagement::UpdatableStateHolder> BackupWorkflowCommand::HoldCurrentMetaInfoState() {
  try {
    ArchiveManagement::CacheManager& cache = GetCacheManager(*services_, kArchiveManagerServiceId);
    ArchiveManagement::CredentialsResolver* resolver = FindPlanResolver(*services_);
    if (plan_.Route.Stages.empty()) return nullptr;
    return NRV::OpenArchiveAtLocation(cache, plan_.Route.Stages.front(), resolver);
  } catch (const Common::Error& error) {
    // Failing to open the archive is tolerated and gives null, but a cancellation must get
    // through, or the run would carry on after being cancelled.
    if (IsCancellationError(error)) throw;
    COMMON_LOG(Common::kLogFailure, "[BackupWorkflowCommand] Failed to hold meta info state: %s",
               Common::Error::GetDescriptionUtf8(error).c_str());
    return nullptr;
  }
}

// Re-indexing is best effort: a failure to build the request, resolve the password or run the
// child is logged and the backup goes on. Only cancellation ends the run from here.
void BackupWorkflowCommand::ReindexArchive() {
  bool cancelled = false;
  try {
    if (plan_.Route.Stages.empty()) return;
    const Dto::Stage stage = plan_.Route.Stages.front();
    NRV::ReindexArchiveCommand::UriSpecifiedRequest request(ViewFactory());
    request.SetArchiveUri(NRV::MakeArchiveStorageUri(stage.LocationUri, stage.ArchiveName));
    request.SetLocationCredentials(stage.LocationCredentials);
    request.SetArchivePassword(ResolveArchivePassword(plan_, *services_));
    const std::unique_ptr<Lyx::Construction::Unit> argument = request.Copy();
    std::unique_ptr<Runtime::ActivityClient> client =
        Vum::ProcessInOriginalContext(*this, ReindexArchiveCommandId(), *argument, nullptr);
    // A cancel that arrived before the child was started is passed on to it here. In that case the
    // child's result is not fetched.
    cancelled = CancelChildStartedAfterCancel(*this, *client);
    if (!cancelled) (void)client->GetResult();
  } catch (const Common::Error& error) {
    if (IsCancellationError(error)) throw;
    COMMON_LOG(Common::kLogInformation, "[BackupWorkflowCommand] ReindexArchive failed: %s",
               Common::Error::GetDescriptionUtf8(error).c_str());
  }
  // Thrown outside the try block, after the client and its argument have been released, so the
  // catch above does not handle it.
  if (cancelled) throw MakeCancelledResult(GetID(), *GetActivityContext());
}

std::unique_ptr<Lyx::Construction::Unit> BackupWorkflowCommand::PlanToUnit(const Dto::BackupPlan& plan) {
  return Lyx::Serialization::SerializeToUnit(plan, ViewFactory());
}

// Starts the child, follows it to its end and copies its result. The argument is made by a
// callback so that an error while building it is caught here and returned like any other.
Common::Error BackupWorkflowCommand::ExecuteCommandUnit(
    const Common::Guid& id, const std::function<std::unique_ptr<Lyx::Construction::Unit>()>& make_argument,
    WorkflowStepsType type, std::unique_ptr<Lyx::Construction::Unit>& result,
    const std::shared_ptr<const Lyx::View::Unit>& environment) {
  COMMON_LOG(Common::kLogDetail, "Executing command %s", id.ToString().c_str());
  try {
    const std::unique_ptr<Lyx::Construction::Unit> argument = make_argument();
    std::shared_ptr<Runtime::ActivityClient> client;
    {
      const std::shared_ptr<const Lyx::View::Unit> step_environment = MakeStepEnvironment(environment);
      client = Vum::StartCommandActivity(*this, id, *argument, step_environment);
    }
    // Followed all the same: its result is the step's.
    (void)CancelChildStartedAfterCancel(*this, *client);
    // The weight is scaled to percent and the fraction is cut off. With listed weights summing to
    // 40 the scale is 2.5, and a step of weight 10 gets 25. Three steps of weight 1 get 33 each,
    // so the position ends at 99.
    const auto share = static_cast<int64_t>(static_cast<double>(GetStepWeight(type)) * progress_scale_);
    const uint32_t first = progress_position_;
    const uint32_t last = first + static_cast<uint32_t>(share);
    // The position moves before the child is followed, so a child that fails still uses up its
    // share and the next step starts after it.
    progress_position_ = last;

    Vum::ReplicaParameters parameters;
    parameters.client = client;
    // The child's own progress is mapped onto the part from first to last of a total of 100, for
    // example 25 to 50 for the second of four equal steps.
    parameters.first = first;
    parameters.last = last;
    parameters.total = 100;
    const Common::LineTag location = Common::MakeLineTag(kWorkflowFile, "ExecuteCommand", kExecuteCommandLine);
    const Common::Error outcome = Vum::ActivityReplica::Run(location, parameters, *GetActivityContext());

    // The result is copied even when outcome is a failure. The copy is complete before result is
    // touched, so an exception from GetResult or Copy leaves the caller's unit as it was.
    std::unique_ptr<Lyx::Construction::Unit> copy = Lyx::Util::Copy(client->GetResult(), ViewFactory());
    if (copy.get() != result.get()) result = std::move(copy);
    return outcome;
  } catch (const Common::Error& error) {
    return error;
  }
}

std::shared_ptr<const Lyx::View::Unit> BackupWorkflowCommand::MakeStepEnvironment(
    const std::shared_ptr<const Lyx::View::Unit>& environment) {
  const Lyx::Construction::UnitFactory& factory = GetUnitFactory();
  Protection::ProtectionEnvironment own(environment, factory);
  const Protection::StepDescription step(step_index_, static_cast<unsigned int>(steps_.size()), ViewFactory());

  // A parent without a step description, or without one of its fields, reads as 0 there.
  const Dto::ProtectionEnvironment parent(
      Lyx::PlainObjectData(Protection::ConvertEnvironment(GetActivityContext()->GetEnvironment(), factory),
                           &GetReturningHandler()));
  const Dto::StepDescription parent_view = parent.GetStepDescription();
  // The step description is wrapped again with the returning handler, so that the two reads below
  // give 0 for a missing field as well.
  const Dto::StepDescription parent_step(Lyx::PlainObjectData(parent_view.GetData(), &GetReturningHandler()));
  const uint32_t parent_index = parent_step.GetStepIndex();
  const uint32_t parent_count = parent_step.GetStepsCount();

  // Places this step within the parent's steps as one flat numbering. If the parent is at index 1
  // of 3 and this workflow at index 2 of 4, the child gets index 1 * 4 + 2 = 6 of 4 * 3 = 12.
  Protection::StepDescription nested(parent_index * step.GetStepsCount() + step.GetStepIndex(),
                                     step.GetStepsCount() * parent_count, ViewFactory());
  own.SetStepDescription(nested);
  return std::shared_ptr<const Lyx::View::Unit>(own.CopyWithoutNil());
}


Common::Error BackupWorkflowCommand::CollectForensicData() {
  Logging::Section section(Common::kLogDetail, COMMON_LINE_TAG());
  section.Enter();
  return Common::Error();
}

Common::Error BackupWorkflowCommand::CleanupForensicData() {
  Logging::Section section(Common::kLogDetail, COMMON_LINE_TAG());
  section.Enter();
  return Common::Error();
}

}  // namespace Vesk::Backup
