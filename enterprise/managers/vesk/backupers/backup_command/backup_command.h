// The backup command: runs one backup plan. The plan's items go to the backupers that the
// loaded backuper addons offer, one process per backuper runs in turn, each item's progress
// becomes a child activity, and the archive events the processes report make the result.
//
//   std::unique_ptr<Vum::Command> command;
//   factory.CreateCommand(plan_unit, command);   // the plan is read from its "Root"
//   Common::Error result = command->Execute(context);
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/vum/command/base_factory.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_command_description.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_plan.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_registry.h"
#include "enterprise/managers/vesk/backupers/backup_command/backuper.h"
#include "enterprise/nrv/common/command_with_event_handler_base.h"
#include "enterprise/nrv/common/operation_result.h"

namespace Core::Sessions {
class SessionManager;
}  // namespace Core::Sessions

namespace Vesk::Backup {

// "8F01AC13-F59E-4851-9204-DE1FD77E36B4".
Common::Guid BackupCommandId();

// A plan without stages.
inline constexpr uint32_t kBackupPlanStagesEmptyCode = 0x01490004;

// Reads `plan` from "Root" of `unit` field by field: a missing or failing field keeps what
// `plan` held. An error of leaving "Root" is traced at level 4; other errors of the reader are
// thrown as Common::Error.
void ReadBackupPlanFromUnit(const Lyx::View::Unit& unit, Dto::BackupPlan& plan,
                            const Lyx::Construction::UnitFactory& factory);

namespace Detail {

// Keeps the plan, read whenever the argument is set.
class BackupPlanArgument : public virtual Vum::PublicCommand {
 public:
  // Reads into a default plan, which then replaces the held one; a reading failure passes to
  // SetArgument's caller with the held plan unchanged.
  void OnArgumentSet(const Lyx::Construction::Unit& argument) override;
  const Dto::BackupPlan& GetPlan() const { return plan_; }

 private:
  Dto::BackupPlan plan_;
};

}  // namespace Detail

// Made without argument; the factory sets the plan's unit afterwards. Runs on the thread that
// executes it; item progress may reach its child activities from other threads meanwhile.
class BackupCommand : public Detail::BackupPlanArgument, private NRV::CommandWithEventHandlerBase {
 public:
  BackupCommand();
  // The processes first, then the progress reader, the fork callback, and the registry, which
  // tells every backuper addon to shut down.
  ~BackupCommand() override;

  Common::Guid GetID() const override;
  // The localized name ("Backup" in English); empty without a text bundle.
  Common::String GetName() const override;
  Common::String GetDescription() const override;
  // The description object: {"BackupPlanID", "BackupPlanName", "BackupFrameID"} of the plan.
  std::shared_ptr<const Lyx::View::Unit> GetInfoDetails() override;
  // The run's details: the description with the sources, the first stage's archive and its
  // "Location", the plan's "CentralizedPasswordID", and what each process adds laid over it.
  // Builds the processes when none are cached; their failures pass on.
  std::shared_ptr<const Lyx::View::Unit> GetActivityDetails() override;
  // A copy of RunLogic's result unit.
  std::unique_ptr<Lyx::Construction::Unit> ExecuteLogic() override;

  // Runs the plan; throws Common::Error. A plan without stages throws 0x01490004 before
  // anything starts; the first process that fails ends the run with its error.
  NRV::OperationResult RunLogic();
  // Logs the plan's items and archive locations at level 2.
  void TraceParameters(const Dto::BackupPlan& plan) const;
  // The cached processes, or new ones for the plan's items when none are cached (a build that
  // makes none leaves the cache empty). A plan without stages gets none. Throws what a
  // backuper's CreateProcess returns, and the errors of the registry and the progress reader.
  std::vector<std::shared_ptr<BackupProcess>> BuildBackupProcesses();

 private:
  std::unique_ptr<BackupProcess> CreateBackupProcess(Backuper& backuper, const Dto::BackupPlan& plan,
                                                     Vum::ActivityContext& context, ProgressCallback& progress);
  Core::Sessions::SessionManager& GetSessionManager() const;
  std::vector<ItemInfo> BuildItemInfos(const Dto::BackupPlan& plan) const;
  void FillCommandDescription(BackupCommandDescription& description) const;
  std::shared_ptr<const Lyx::View::Unit> BuildDetailsUnit();
  std::shared_ptr<const Lyx::View::Unit> ConsolidateDetails(const Lyx::View::Unit& details);

  BackupRegistry registry_;
  // Handed over to the progress reader by the first build; empty afterwards.
  std::unique_ptr<ProgressCallback> fork_progress_;
  std::shared_ptr<ProgressCallback> progress_;
  std::vector<std::shared_ptr<BackupProcess>> processes_;
};

}  // namespace Vesk::Backup
