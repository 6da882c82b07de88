// The backup workflow command: one protection run of a backup plan as an ordered list of steps,
// processed under the mandatory, failover and skip-if-no-error rules.
//
//   BackupWorkflowCommand command(plan, services);
//   Common::Error result = command.Execute(context);   // SafeExecute on the calling thread
//
// The step list is built (BuildWorkflowSteps) and processed on the thread that runs the command;
// only the cancel handling of the command base reaches it from other threads.
#pragma once
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/non_copyable.h"
#include "core/common/string.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/generated/staging_common.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_plan.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/workflow_step_types.h"
#include "enterprise/managers/vesk/workflow/impl/base_workflow_command.h"
#include "enterprise/managers/vesk/workflow/staging_command_data.h"
#include "enterprise/nrv/common/operation_result.h"
#include "platform/archive_cache_manager.h"
#include "platform/archive_manager.h"

namespace Vesk::Qeb {
class ItemKey;
}  // namespace Vesk::Qeb

namespace Vesk::Backup {

inline constexpr uint32_t kWorkflowStepFailedCode = 0x01490002;
inline constexpr uint32_t kInvalidWorkflowStepCode = 0x0149000B;
inline constexpr uint32_t kArchiveManagerServiceId = 365;
inline constexpr uint32_t kCredentialsResolverServiceId = 627;
inline constexpr uint32_t kMachineInformationServiceId = 145;
inline constexpr uint32_t kLocationManagerServiceId = 154;

// Error locations of the workflow carry this constant plus their line, in this file.
inline constexpr uint64_t kWorkflowFileConstant = 0x8EDC81EA38FAB80Cull;
inline constexpr const char kWorkflowFile[] = "enterprise/managers/vesk/backupers/backup_command/impl/backup_workflow_command";

// "F30407D6-601F-11E0-9C67-FF46DFD72085".
const Common::Guid& BackupWorkflowCommandId();
// "DCEA4CED-01A8-4D40-8EBA-D7EEEF96764C".
const Common::Guid& ReindexArchiveCommandId();

// The step-failure error 0x01490002: the localized text naming the step, `reason` as the inner
// error, the record kind's parameters "TraceLevel" = 1 and "StepType" = `type`.
Common::Error MakeStepFailedError(const Common::ErrorLocation& location, WorkflowStepsType type,
                                  const Common::String& name, const Common::Error& reason);
// True when a record of the chain has the code 0x008F0003 or 0x01350032.
bool IsCancellationError(const Common::Error& error);

// Typed lookups of the archive manager; throw the service holder's errors.
ArchiveManagement::CacheManager& GetCacheManager(const Runtime::ServiceHolder& services, uint32_t id);
ArchiveManagement::ArchiveManagerInternal& GetArchiveManagerInternal(const Runtime::ServiceHolder& services,
                                                                     uint32_t id);
// The plan's archive password: empty without a password link, else resolved by service 627.
// Throws the lookup's errors and the resolver's failure.
Common::String ResolveArchivePassword(const Dto::BackupPlan& plan, const Runtime::ServiceHolder& services);

class BackupWorkflowCommand : public BaseWorkflowCommand {
 public:
  class ProcessStepHandler : private Common::NonCopyable {
   public:
    using Ptr = std::shared_ptr<ProcessStepHandler>;
    virtual ~ProcessStepHandler() = default;
    virtual Common::Error Run() = 0;

   protected:
    ProcessStepHandler() = default;
  };

  using StepBody = Common::Error (BackupWorkflowCommand::*)();

  // Calls a member of the command (virtual ones included) that takes no arguments.
  class NoParameterProcessStepHandler final : public ProcessStepHandler {
   public:
    NoParameterProcessStepHandler(BackupWorkflowCommand* command, StepBody body) : command_(command), body_(body) {}
    Common::Error Run() override { return (command_->*body_)(); }

   private:
    BackupWorkflowCommand* command_;
    StepBody body_;
  };

  // Converts the stage it holds (a copy made when the step was listed).
  class ConvertToVmProcessStepHandler final : public ProcessStepHandler {
   public:
    ConvertToVmProcessStepHandler(BackupWorkflowCommand* command, Dto::Stage stage)
        : command_(command), stage_(std::move(stage)) {}
    Common::Error Run() override;
    const Dto::Stage& GetStage() const { return stage_; }

   private:
    BackupWorkflowCommand* command_;
    Dto::Stage stage_;
  };

  struct WorkflowStep {
    WorkflowStepsType type;
    Common::String name;
    ProcessStepHandler::Ptr handler;
    int flags;
  };

  // `services` is borrowed and must outlive the command.
  BackupWorkflowCommand(const Dto::BackupPlan& plan, const Runtime::ServiceHolder& services);
  // Releases the state holder, the cache hold, the results and the step list, in that order.
  ~BackupWorkflowCommand() override;

  Common::Guid GetID() const override;
  // "Backup workflow", not localized.
  Common::String GetName() const override;
  Common::String GetDescription() const override;
  // False: the details are marked "Infrastructural".
  bool IsBusiness() const override;
  // The whole run; a Common::Error thrown on the way becomes the result.
  Common::Error SafeExecute(Vum::ActivityContext& context) override;

  // Runs the listed steps under their flags and gives the run's result. A Common::Error that a
  // step throws passes out unchanged.
  Common::Error ProcessWorkflowSteps();
  // The first stage's archive held open in the cache, or null when it cannot be held; only a
  // cancellation is thrown.
  std::unique_ptr<ArchiveManagement::UpdatableStateHolder> HoldCurrentMetaInfoState();
  // Runs the re-index command for the first stage in process; only a cancellation is thrown.
  void ReindexArchive();

  // Runs the sub-command `id` with `argument` as a child activity for the step share of `type`,
  // following it to its end on the calling thread. `result` gets a copy of its result unit.
  // Common::Error thrown on the way is returned; `result` then keeps what it held.
  template <typename T>
  Common::Error ExecuteCommand(const Common::Guid& id, const T& argument, WorkflowStepsType type,
                               std::unique_ptr<Lyx::Construction::Unit>& result,
                               const std::shared_ptr<const Lyx::View::Unit>& environment);
  // The environment of a sub-command at the current step: `environment` (may be null) as a
  // protection environment whose step description is nested into the workflow's own.
  std::shared_ptr<const Lyx::View::Unit> MakeStepEnvironment(const std::shared_ptr<const Lyx::View::Unit>& environment);

  // The step list and its progress scale for the plan and the environment of `context`, into the
  // empty list; the location manager is looked up among the context's services when the media
  // ejection rule needs it. Throws Common::Error.
  void BuildWorkflowSteps(Vum::ActivityContext& context);
  // The same with `environment` (may be null) in place of the context's, in the current run's
  // context.
  void BuildWorkflowSteps(const std::shared_ptr<const Lyx::View::Unit>& environment);
  // The same with `environment` (may be null) and the services of `context`.
  void BuildWorkflowSteps(const std::shared_ptr<const Lyx::View::Unit>& environment, Vum::ActivityContext& context);
  void AddWorkflowStep(bool enabled, ProcessStepHandler::Ptr handler, WorkflowStepsType type,
                       const Common::String& name, int flags);
  void AddWorkflowStep(bool enabled, StepBody body, WorkflowStepsType type, const Common::String& name, int flags);
  void AddStagingSteps(StagingRunType run_type);
  bool HasStagingRule(StagingRunType run_type) const;
  static bool HasOnlineStageBeforeLast(const std::list<Dto::Stage>& stages);
  static bool GetOnlineThenOfflineLastStages(const std::list<Dto::Stage>& stages, Dto::Stage& online,
                                             Dto::Stage& offline);
  static bool IsLastStageAfterOnlineStage(const std::list<Dto::Stage>& stages, uint32_t index);
  bool IsEsxLocation() const;
  static bool IsStageInitialSeedingVerified(const Runtime::ServiceHolder& services, const Dto::Stage& stage);
  bool IsArchiveValidationEnabled() const;
  bool IsMediaEjectionEnabled(Vum::ActivityContext& context);
  static bool IsSchedulerNotificationEnabled(const std::shared_ptr<const Lyx::View::Unit>& environment);
  // The weight of `type`; ThrowInvalidWorkflowStep above 16.
  static uint32_t GetStepWeight(WorkflowStepsType type);
  // 100 / the sum of the listed steps' weights, or 0.
  static double ComputeProgressScale(const std::vector<WorkflowStep>& steps);
  [[noreturn]] static void ThrowInvalidWorkflowStep();

  // Conversion to a virtual machine, after the backup only: the front stage's step, and the
  // step of a later stage.
  void AddConvertToVmSteps(bool after_backup);
  void AddConvertToVmStepForStage(const Dto::Stage& stage);
  // The stage's conversion settings are scheduled after a backup of the plan's type.
  bool IsConversionToVMScheduled(const Dto::Stage& stage) const;
  // Converts the stage's newest backup on this machine or on the settings' target host.
  Common::Error ProcessConvertToVM(const Dto::Stage& stage);
  Common::Error ProcessConvertToVMRemote(const Dto::Stage& stage);
  Common::Error ProcessConvertToVMLocal(const Dto::Stage& stage);

  // Step bodies.
  Common::Error ProcessBeforeBackupStaging();
  Common::Error ProcessAfterBackupStaging();
  // The staging command's argument: the plan and `run_type`; the other fields stay nil.
  Staging::Request MakeStagingRequest(StagingRunType run_type) const;
  Common::Error ProcessBackup();
  // Replays the stored backup result's events into the loaded addons' handlers with
  // `location_credentials`, the result archive held open (`holder`, may be null, is told).
  // Returns what fails on the way, never throws it.
  Common::Error ForwardBackupEvents(const Common::Credentials& location_credentials,
                                    ArchiveManagement::UpdatableStateHolder* holder);
  Common::Error ActivateOneClickRecovery();
  Common::Error ProcessVMReplication();
  Common::Error ForceAppendInitialSeeding();
  Common::Error ProcessArchiveValidation();
  // The validation of `stage`'s archive, the normal case of the validation step.
  Common::Error RunFirstStageValidation(const Dto::Stage& stage);
  Common::Error ProcessMediaEjection();
  Common::Error NotifySchedulerManualStartCommand();
  Common::Error CollectForensicData();
  Common::Error CleanupForensicData();
  Common::Error PauseContinuousDataProtection();
  Common::Error ResumeContinuousDataProtection();

  // Preparation of the run.
  // True when the virtual-machine cluster stored in the data-management layer lists `key`'s
  // machine as a resource that another node owns (cluster_ownership_check.cpp). Throws the
  // read's and the getters' Common::Error.
  bool IsOwnedByAnotherClusterNode(const Qeb::ItemKey& key);
  // Runs the staging script "calculate_backup_set" in process (up to 5 times while it answers
  // nothing) and takes its backup type, set level and comment into the plan
  // (backup_type_calculation.cpp). Throws Common::Error.
  void CalculateBackupType();

  // State, for the steps and for tests.
  Dto::BackupPlan& GetPlan() { return plan_; }
  const Dto::BackupPlan& GetPlan() const { return plan_; }
  const Runtime::ServiceHolder& GetServices() const { return *services_; }
  std::vector<WorkflowStep>& GetSteps() { return steps_; }
  uint32_t GetStepIndex() const { return step_index_; }
  void SetStepIndex(uint32_t index) { step_index_ = index; }
  uint32_t GetProgressPosition() const { return progress_position_; }
  double GetProgressScale() const { return progress_scale_; }
  void SetProgressScale(double scale) { progress_scale_ = scale; }
  NRV::BackupOperationResult& GetBackupResult() { return backup_result_; }
  Staging::Response& GetBeforeBackupStagingResponse() { return before_staging_response_; }
  Staging::Response& GetAfterBackupStagingResponse() { return after_staging_response_; }
  bool HasCacheHold() const { return cache_hold_ != nullptr; }
  bool HasMetaInfoStateHolder() const { return state_holder_ != nullptr; }
  void SetMetaInfoStateHolder(std::unique_ptr<ArchiveManagement::UpdatableStateHolder> holder) {
    state_holder_ = std::move(holder);
  }

 private:
  // ExecuteCommand once the argument's unit can be made by `make_argument`.
  Common::Error ExecuteCommandUnit(const Common::Guid& id,
                                   const std::function<std::unique_ptr<Lyx::Construction::Unit>()>& make_argument,
                                   WorkflowStepsType type, std::unique_ptr<Lyx::Construction::Unit>& result,
                                   const std::shared_ptr<const Lyx::View::Unit>& environment);
  static std::unique_ptr<Lyx::Construction::Unit> PlanToUnit(const Dto::BackupPlan& plan);
  // One staging run: `run_type` under the step `type`; a result unit replaces `slot`.
  Common::Error ProcessStaging(StagingRunType run_type, WorkflowStepsType type, Staging::Response& slot);

  Dto::BackupPlan plan_;
  const Runtime::ServiceHolder* services_;
  std::vector<WorkflowStep> steps_;
  uint32_t step_index_ = 0;
  uint32_t progress_position_ = 0;
  double progress_scale_ = 0.0;
  NRV::BackupOperationResult backup_result_;
  Staging::Response before_staging_response_;
  Staging::Response after_staging_response_;
  std::unique_ptr<ArchiveManagement::CacheObject> cache_hold_;
  std::unique_ptr<ArchiveManagement::UpdatableStateHolder> state_holder_;
};

template <typename T>
Common::Error BackupWorkflowCommand::ExecuteCommand(const Common::Guid& id, const T& argument, WorkflowStepsType type,
                                                    std::unique_ptr<Lyx::Construction::Unit>& result,
                                                    const std::shared_ptr<const Lyx::View::Unit>& environment) {
  if constexpr (std::is_same_v<T, Dto::BackupPlan>) {
    return ExecuteCommandUnit(id, [&argument] { return PlanToUnit(argument); }, type, result, environment);
  } else {
    return ExecuteCommandUnit(id, [&argument] { return argument.Copy(); }, type, result, environment);
  }
}

}  // namespace Vesk::Backup
