// The staging steps of the workflow: the staging command of another component run before and
// after the backup with the whole plan, its answers kept for the media ejection.
#include <memory>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/log.h"
#include "core/common/log_section.h"
#include "core/common/safe_assert.h"
#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/backup_workflow_command.h"

namespace Vesk::Backup {
namespace {

// Sends the whole plan to the staging command twice, once before and once after the backup, and
// keeps each answer in its own member of the workflow command. The two public steps differ only in
// run type, step type and the slot they fill; the shared routine does the rest. Media ejection
// later reads both slots when the route has more than one stage, so the staging steps have to come
// before it.
const Lyx::Construction::UnitFactory& ViewFactory() {
  const Lyx::Construction::UnitFactory* factory = Runtime::ServiceHolder::GetUnitFactory();
  return factory != nullptr ? *factory : Lyx::GetDefaultUnitFactory();
}

// "FFBC7082-9C55-47D1-A6D2-1744EC8D7481".
const Common::Guid& StagingCommandId() {
  // The lambda runs once, on the first call, and its result is shared by all later calls.
  static const Common::Guid id = [] {
    Common::Guid parsed;
    const bool done = parsed.Parse("FFBC7082-9C55-47D1-A6D2-1744EC8D7481");
    (void)COMMON_SAFE_ASSERT(done);
    return parsed;
  }();
  return id;
}

// The host gives a child that set no result a nil unit: no result unit either.
bool HasResultUnit(const std::unique_ptr<Lyx::Construction::Unit>& result) {
  // The null test comes first because the type check dereferences the unit.
  return result != nullptr && Lyx::Util::GetValueTypeIndex(*result) != Lyx::IndexOf(Lyx::ValueTypeIndex::kNil);
}

}  // namespace

Staging::Request BackupWorkflowCommand::MakeStagingRequest(StagingRunType run_type) const {
  Staging::Request request(ViewFactory());
  request.SetBackupPlan(plan_);
  request.SetRunType(run_type);
  return request;
}

// Writes `slot` only after a successful command that gave a real result. On a failure or an empty
// answer the slot keeps what it held before.
Common::Error BackupWorkflowCommand::ProcessStaging(StagingRunType run_type, WorkflowStepsType type,
                                                    Staging::Response& slot) {
  const Staging::Request request = MakeStagingRequest(run_type);
  std::unique_ptr<Lyx::Construction::Unit> result;
  const Common::Error error = ExecuteCommand(StagingCommandId(), request, type, result, nullptr);
  // Unlike a failed ejection, a staging failure is returned to the caller.
  if (error.IsFailure()) return error;
  // No answer counts as success: staging may have nothing to report, and the ejection then finds
  // no new slices in this slot.
  if (!HasResultUnit(result)) return Common::Error();
  slot = Staging::Response(Lyx::PlainObjectData(*result, ViewFactory()));
  return Common::Error();
}

Common::Error BackupWorkflowCommand::ProcessBeforeBackupStaging() {
  Logging::Section section(Common::kLogInformation, COMMON_LINE_TAG());
  section.Enter();
  // Fills the slot read first when slices are collected for ejection.
  return ProcessStaging(STAGING_RUN_TYPE_BEFORE_BACKUP, BeforeBackupStaging, before_staging_response_);
}

Common::Error BackupWorkflowCommand::ProcessAfterBackupStaging() {
  Logging::Section section(Common::kLogInformation, COMMON_LINE_TAG());
  section.Enter();
  // Uses a separate slot, so slices reported before the backup are not overwritten by this answer.
  return ProcessStaging(STAGING_RUN_TYPE_AFTER_BACKUP, AfterBackupStaging, after_staging_response_);
}

}  // namespace Vesk::Backup
