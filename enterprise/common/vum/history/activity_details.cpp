// The details records of activities.
#include "enterprise/common/vum/history/activity_details.h"

#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/type_registry.h"

namespace Vum::History::Plain {
namespace {

using Lyx::FieldDefault;
using Lyx::FieldDescription;

const Common::String kDetailsName = Lyx::MakeTypeName("Vum::History::Plain::ActivityDetails");
const Lyx::StaticName kSpecific("Specific");
const Lyx::StaticName kMessageID("MessageID");
const Lyx::StaticName kCommandID("CommandID");
const Lyx::StaticName kProcessID("ProcessID");
const Lyx::StaticName kMachineName("MachineName");
const FieldDescription kDetailsFields[] = {
    {&kSpecific, FieldDefault::kString}, {&kMessageID, FieldDefault::kString}, {&kCommandID, FieldDefault::kGuid},
    {&kProcessID, FieldDefault::kDWord}, {&kMachineName, FieldDefault::kString},
};
const Lyx::RecordDescription kDetailsDescription = Lyx::DescribeRecord(kDetailsName, kDetailsFields);
constinit Lyx::Util::StaticInstance kDetailsDefault(&Lyx::CreateRecordDefault<ActivityDetails>);

const Common::String kTaskName = Lyx::MakeTypeName("Vum::History::Plain::TaskDetails");
const Lyx::StaticName kTaskId("TaskId");
const Lyx::StaticName kTaskNameField("Name");
const Lyx::StaticName kComments("Comments");
const Lyx::StaticName kResult("Result");
const Lyx::StaticName kExecutionState("ExecutionState");
const Lyx::StaticName kType("Type");
const Lyx::StaticName kSchedule("Schedule");
const FieldDescription kTaskFields[] = {
    {&kTaskId, FieldDefault::kGuid},     {&kTaskNameField, FieldDefault::kString},
    {&kComments, FieldDefault::kString}, {&kResult, FieldDefault::kDWord},
    {&kExecutionState, FieldDefault::kDWord}, {&kType, FieldDefault::kString},
    {&kSchedule, FieldDefault::kDWord},
};
const Lyx::RecordDescription kTaskDescription = Lyx::DescribeRecord(kTaskName, kTaskFields);
constinit Lyx::Util::StaticInstance kTaskDefault(&Lyx::CreateRecordDefault<TaskDetails>);

const Common::String kPlanName = Lyx::MakeTypeName("Vum::History::Plain::BackupPlanDetails");
const Lyx::StaticName kBackupPlanId("BackupPlanId");
const Lyx::StaticName kPlanNameField("Name");
const Lyx::StaticName kOrigin("Origin");
const Lyx::StaticName kStatus("Status");
const FieldDescription kPlanFields[] = {
    {&kBackupPlanId, FieldDefault::kGuid},
    {&kPlanNameField, FieldDefault::kString},
    {&kOrigin, FieldDefault::kDWord},
    {&kStatus, FieldDefault::kDWord},
};
const Lyx::RecordDescription kPlanDescription = Lyx::DescribeRecord(kPlanName, kPlanFields);
constinit Lyx::Util::StaticInstance kPlanDefault(&Lyx::CreateRecordDefault<BackupPlanDetails>);

const Common::String kBackupTaskName = Lyx::MakeTypeName("Vum::History::Plain::BackupTaskDetails");
const Lyx::StaticName kBackupPlan("BackupPlan");
const FieldDescription kBackupTaskFields[] = {
    {.name = &kBackupPlan, .value = FieldDefault::kRecord, .record = &BackupPlanDetails::BuildSchema},
};
const Lyx::RecordDescription kBackupTaskDescription = Lyx::DescribeRecord(kBackupTaskName, kBackupTaskFields);
constinit Lyx::Util::StaticInstance kBackupTaskDefault(&Lyx::CreateRecordDefault<BackupTaskDetails>);

const Common::String kCumulativeName = Lyx::MakeTypeName("Vum::History::Plain::CumulativeActivityDetails");
const Lyx::StaticName kFrameID("FrameID");
const Lyx::StaticName kPlanID("PlanID");
const FieldDescription kCumulativeFields[] = {
    {&kFrameID, FieldDefault::kString},
    {&kPlanID, FieldDefault::kGuid},
};
const Lyx::RecordDescription kCumulativeDescription = Lyx::DescribeRecord(kCumulativeName, kCumulativeFields);
constinit Lyx::Util::StaticInstance kCumulativeDefault(&Lyx::CreateRecordDefault<CumulativeActivityDetails>);

const bool kRegistered = [] {
  Lyx::RegisterType(kDetailsName, &ActivityDetails::BuildSchema);
  Lyx::RegisterType(kTaskName, &TaskDetails::BuildSchema);
  Lyx::RegisterType(kPlanName, &BackupPlanDetails::BuildSchema);
  Lyx::RegisterType(kBackupTaskName, &BackupTaskDetails::BuildSchema);
  Lyx::RegisterType(kCumulativeName, &CumulativeActivityDetails::BuildSchema);
  return true;
}();

}  // namespace

LYX_DECLARED_RECORD_STATICS(ActivityDetails, kDetailsDescription, kDetailsDefault)
LYX_DECLARED_RECORD_STATICS(TaskDetails, kTaskDescription, kTaskDefault)
LYX_DECLARED_RECORD_STATICS(BackupPlanDetails, kPlanDescription, kPlanDefault)
LYX_DECLARED_RECORD_STATICS(BackupTaskDetails, kBackupTaskDescription, kBackupTaskDefault)
LYX_DECLARED_RECORD_STATICS(CumulativeActivityDetails, kCumulativeDescription, kCumulativeDefault)

}  // namespace Vum::History::Plain
