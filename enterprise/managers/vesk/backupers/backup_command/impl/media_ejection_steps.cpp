// The media ejection step (the slices this run wrote, ejected by the media ejection command)
// and the notice of a manual start to the scheduler.
#include <exception>
#include <memory>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/log.h"
#include "core/common/log_section.h"
#include "core/common/safe_assert.h"
#include "core/common/trace.h"
#include "enterprise/common/async/operation_description.h"
#include "enterprise/common/lyx/const_unit.h"
#include "enterprise/common/vum/command/activity_context.h"
#include "enterprise/common/vum/history/activity_environment.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/backup_workflow_command.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/workflow_results.h"
#include "enterprise/nrv/common/command_requests.h"
#include "platform/logging.h"
#include "platform/task_manager.h"

namespace Vesk::Backup {
namespace {

// Collects the URIs of the slices a run produced and hands them to the ejection command; a second
// step sends the task manager a manual start notice for the task ID found in the activity's
// environment. Routes with several stages take their slices from the two staging responses, so
// both staging steps must have run first; shorter routes read the backup result instead. Both
// steps are best effort: a Common::Error from the ejection, or any failure of the notice call, is
// traced and the step still answers with success.
constexpr const char16_t kSliceCreatedEvent[] = u"SliceCreated";

// What the task manager throws besides a Common::Error.
class TaskManagerDescription final : public Async::Detail::OperationExceptionDescription {
 protected:
  Common::String OperationName() const override { return u"The task manager"; }
};

Common::Guid ParseId(const char* text) {
  Common::Guid id;
  const bool parsed = id.Parse(text);
  (void)COMMON_SAFE_ASSERT(parsed);
  return id;
}

}  // namespace

const Common::Guid& MediaEjectionCommandId() {
  // Parsed on the first call only; later calls return the same object, so callers may keep the
  // reference.
  static const Common::Guid id = ParseId("1D5F0726-C13D-4B48-B7E5-58EB313CEEE2");
  return id;
}

// Adds to `slices` and never clears it, so one set can gather the before and after responses in
// turn. A response without stage responses adds nothing.
void CollectEjectableSlices(const Staging::Response& response, SliceSet& slices) {
  if (!response.HasStageResponses()) return;
  for (const Staging::StageResponse& entry : response.GetStageResponses()) {
    for (const auto& [uri, operations] : entry) {
      // One kEjectableSliceOperation among a slice's operations is enough; its other operations
      // play no part.
      if (!uri.empty() && operations.count(kEjectableSliceOperation) != 0) slices.insert(uri);
    }
  }
}

void CollectCreatedSlices(const NRV::BackupOperationResult& result, SliceSet& slices) {
  if (!result.HasOperationResult()) return;
  for (const NRV::ArchiveEvent& event : result.GetOperationResult()) {
    if (event.first == kSliceCreatedEvent && !event.second.Uri.empty()) slices.insert(event.second.Uri);
  }
}

SliceSet CollectSlicesToEject(size_t stage_count, const Staging::Response& before, const Staging::Response& after,
                              const NRV::BackupOperationResult& result) {
  SliceSet slices;
  // A route of 3 stages reads both staging responses and ignores the backup result; a route of 1
  // or 0 stages reads only the SliceCreated events of the result.
  if (stage_count > 1) {
    CollectEjectableSlices(before, slices);
    CollectEjectableSlices(after, slices);
  } else {
    CollectCreatedSlices(result, slices);
  }
  return slices;
}

Common::Error BackupWorkflowCommand::ProcessMediaEjection() {
  Logging::Section section(Common::kLogInformation, COMMON_LINE_TAG());
  section.Enter();
  try {
    const std::list<Dto::Stage>& stages = plan_.Route.Stages;
    const SliceSet slices =
        CollectSlicesToEject(stages.size(), before_staging_response_, after_staging_response_, backup_result_);
    // With nothing to eject the command is not started at all.
    if (slices.empty()) return Common::Error();

    NRV::EjectMediaForSlices::Request request(GetUnitFactory());
    request.SetSlicesUri(std::vector<Common::String>(slices.begin(), slices.end()));
    // An empty route can still get here with slices from the backup result, so back() needs this
    // guard. Otherwise the credentials are those of the last stage.
    request.SetCredentials(stages.empty() ? AccessManagement::Logon() : stages.back().LocationCredentials);
    std::unique_ptr<Lyx::Construction::Unit> result;
    const Common::Error ejected =
        ExecuteCommand(MediaEjectionCommandId(), request, WorkflowStepsType::MediaEjection, result, nullptr);
    // Thrown so that a returned failure and a thrown one end in the same handler below.
    if (ejected.IsFailure()) throw ejected;
  } catch (const Common::Error& error) {
    // A failed ejection shows only in the trace.
    if (error.IsFailure()) Common::TraceError(Common::kLogFailure, error);
  }
  return Common::Error();
}

Common::Error BackupWorkflowCommand::NotifySchedulerManualStartCommand() {
  const Lyx::ConstUnit entry =
      Lyx::ConstUnit(GetActivityContext()->GetEnvironment())[Vum::History::Plain::TaskExecutionEnvironment::TaskIdName()];
  // A missing entry and a stored zero GUID are treated alike: there is no task to report, and the
  // task manager is not looked up.
  const Common::Guid task_id = entry.Exists() ? entry.GetGuid() : Common::Guid();
  if (task_id == Common::Guid()) return Common::Error();

  TaskManagement::TaskManager& tasks = *services_->GetService<TaskManagement::TaskManager>(kTaskManagerServiceId);
  Common::Error notified;
  try {
    // A returned error, a thrown Common::Error and any other exception all end up in `notified`,
    // so there is one place that traces them.
    notified = tasks.NotifyManualStart(task_id);
  } catch (const Common::Error& error) {
    notified = error;
  } catch (const std::exception& failure) {
    notified = TaskManagerDescription().DescribeStdException(failure);
  } catch (...) {
    notified = TaskManagerDescription().DescribeUnknownException();
  }
  if (notified.IsFailure()) {
    if (Logging::Tracer* tracer = Logging_GetTracer(nullptr)) tracer->TraceError(0, Common::kLogInformation, notified);
  }
  return Common::Error();
}

}  // namespace Vesk::Backup
