// The protection records, the step description and the protection environment.
#include "enterprise/managers/vesk/protection/protection_records.h"

#include "enterprise/common/lyx/data_field.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/common/vum/history/activity_progress.h"
#include "enterprise/serialize/unit_constants.h"

namespace Vesk::Dto {
namespace {

using Lyx::FieldDefault;
using Lyx::FieldDescription;
using Lyx::FieldTrait;

const Serialization::UnitConstants kUnitConstants;

const Common::String kFrameTag = Lyx::MakeTypeName("Vesk::Dto::BackupFrameData");
const Common::String kNextTimeTag = Lyx::MakeTypeName("Vesk::Dto::NextExecutionTime");
const Common::String kProtectionTag = Lyx::MakeTypeName("Vesk::Dto::Protection");
const Common::String kCentralizedTag = Lyx::MakeTypeName("Vesk::Dto::CentralizedProtection");
const Common::String kDeploymentTag = Lyx::MakeTypeName("Vesk::Dto::AutomaticDeploymentRequest");
const Common::String kStepTag = Lyx::MakeTypeName("Vesk::Dto::StepDescription");
const Common::String kEnvironmentTag = Lyx::MakeTypeName("Vesk::Dto::ProtectionEnvironment");

// Field names, then the further trait names.
const Lyx::StaticName kBackupNumber("BackupNumber");
const Lyx::StaticName kManualBackupNumber("ManualBackupNumber");
const Lyx::StaticName kLastStartTime("LastStartTime");
const Lyx::StaticName kSchemeDeploymentID("SchemeDeploymentID");
const Lyx::StaticName kTrigger("Trigger");
const Lyx::StaticName kTime("Time");
const Lyx::StaticName kID("ID");
const Lyx::StaticName kHost("Host");
const Lyx::StaticName kPlanID("PlanID");
const Lyx::StaticName kProgress("Progress");
const Lyx::StaticName kLastResult("LastResult");
const Lyx::StaticName kStatus("Status");
const Lyx::StaticName kLastFinishTime("LastFinishTime");
const Lyx::StaticName kNextStartTime("NextStartTime");
const Lyx::StaticName kCurrentFrame("CurrentFrame");
const Lyx::StaticName kOrigin("Origin");
const Lyx::StaticName kActivationStatus("ActivationStatus");
const Lyx::StaticName kSpeed("Speed");
const Lyx::StaticName kOwner("Owner");
const Lyx::StaticName kLastError("LastError");
const Lyx::StaticName kProtectedInstances("ProtectedInstances");
const Lyx::StaticName kMachineStatus("MachineStatus");
const Lyx::StaticName kAffectedMachines("AffectedMachines");
const Lyx::StaticName kAffectedInstances("AffectedInstances");
const Lyx::StaticName kAffectedMachinesCount("AffectedMachinesCount");
const Lyx::StaticName kManualStartNumber("ManualStartNumber");
const Lyx::StaticName kPlanDeploymentState("PlanDeploymentState");
const Lyx::StaticName kPlanId("PlanId");
const Lyx::StaticName kFails("Fails");
const Lyx::StaticName kPrimaryKey("PrimaryKey");
const Lyx::StaticName kProtectionTrait("Protection");
const Lyx::StaticName kForeignKey("ForeignKey");
const Lyx::StaticName kDeploymentTrait("AutomaticDeploymentRequest");

const FieldDescription kFrameFields[] = {
    {&kBackupNumber, FieldDefault::kDWord},
    {&kManualBackupNumber, FieldDefault::kDWord},
    {&kLastStartTime, FieldDefault::kSQWord},
    {&kSchemeDeploymentID, FieldDefault::kString},
};
const Lyx::RecordDescription kFrameDescription = Lyx::DescribeRecord(kFrameTag, kFrameFields);
constinit Lyx::Util::StaticInstance kFrameDefault(&Lyx::CreateRecordDefault<BackupFrameData>);

const FieldDescription kNextTimeFields[] = {
    {&kTrigger, FieldDefault::kDWord},
    {&kTime, FieldDefault::kSQWord},
};
const Lyx::RecordDescription kNextTimeDescription = Lyx::DescribeRecord(kNextTimeTag, kNextTimeFields);
constinit Lyx::Util::StaticInstance kNextTimeDefault(&Lyx::CreateRecordDefault<NextExecutionTime>);

const FieldTrait kProtectionIdTraits[] = {{&kPrimaryKey}, {&kProtectionTrait}};
const FieldTrait kPlanIdTraits[] = {{&kForeignKey}};
const FieldDescription kProtectionFields[] = {
    {&kID, FieldDefault::kGuid, kProtectionIdTraits, 2},
    {&kHost, FieldDefault::kGuid},
    {&kPlanID, FieldDefault::kGuid, kPlanIdTraits, 1},
    {&kProgress, FieldDefault::kRecord, nullptr, 0, &Vum::History::Plain::CoreProgress::BuildSchema},
    {&kLastResult, FieldDefault::kDWord},
    {&kStatus, FieldDefault::kDWord},
    {&kLastStartTime, FieldDefault::kSQWord},
    {&kLastFinishTime, FieldDefault::kSQWord},
    {&kNextStartTime, FieldDefault::kRecord, nullptr, 0, &NextExecutionTime::BuildSchema},
    {&kCurrentFrame, FieldDefault::kRecord, nullptr, 0, &BackupFrameData::BuildSchema},
    {&kOrigin, FieldDefault::kDWord},
    {&kActivationStatus, FieldDefault::kDWord},
    {&kSpeed, FieldDefault::kDouble},
    {&kOwner, FieldDefault::kString},
    {&kLastError, FieldDefault::kError},
    {&kProtectedInstances, FieldDefault::kAnyUnit},
    {&kMachineStatus, FieldDefault::kDWord},
};
const Lyx::RecordDescription kProtectionDescription = Lyx::DescribeRecord(kProtectionTag, kProtectionFields);
constinit Lyx::Util::StaticInstance kProtectionDefault(&Lyx::CreateRecordDefault<Protection>);

const FieldDescription kCentralizedFields[] = {
    {&kAffectedMachines, FieldDefault::kArray},      {&kAffectedInstances, FieldDefault::kArray},
    {&kAffectedMachinesCount, FieldDefault::kDWord}, {&kManualStartNumber, FieldDefault::kDWord},
    {&kPlanDeploymentState, FieldDefault::kDWord},
};
const Lyx::RecordDescription kCentralizedDescription = Lyx::DescribeRecord(kCentralizedTag, kCentralizedFields);
constinit Lyx::Util::StaticInstance kCentralizedDefault(&Lyx::CreateRecordDefault<CentralizedProtection>);

const FieldTrait kDeploymentIdTraits[] = {{&kPrimaryKey}, {&kDeploymentTrait}};
const FieldDescription kDeploymentFields[] = {
    {&kID, FieldDefault::kGuid, kDeploymentIdTraits, 2},
    {&kPlanId, FieldDefault::kGuid},
    {&kFails, FieldDefault::kArray},
};
const Lyx::RecordDescription kDeploymentDescription = Lyx::DescribeRecord(kDeploymentTag, kDeploymentFields);
constinit Lyx::Util::StaticInstance kDeploymentDefault(&Lyx::CreateRecordDefault<AutomaticDeploymentRequest>);

const Lyx::StaticName kStepIndexName("StepIndex");
const Lyx::StaticName kStepsCountName("StepsCount");
constinit const Lyx::DataField<unsigned int> kStepIndex = Lyx::MakeDataField<unsigned int>(kStepIndexName);
constinit const Lyx::DataField<unsigned int> kStepsCount = Lyx::MakeDataField<unsigned int>(kStepsCountName);
const FieldDescription kStepFields[] = {kStepIndex, kStepsCount};
const Lyx::RecordDescription kStepDescription = Lyx::DescribeRecord(kStepTag, kStepFields);
constinit Lyx::Util::StaticInstance kStepDefault(&Lyx::CreateRecordDefault<StepDescription>);

const Lyx::StaticName kStepDescriptionName("StepDescription");
constinit const Lyx::DataField<StepDescription> kStepDescriptionField =
    Lyx::MakeDataField<StepDescription>(kStepDescriptionName);
const FieldDescription kEnvironmentFields[] = {kStepDescriptionField};
const Lyx::RecordDescription kEnvironmentDescription = Lyx::DescribeRecord(kEnvironmentTag, kEnvironmentFields);
constinit Lyx::Util::StaticInstance kEnvironmentDefault(&Lyx::CreateRecordDefault<ProtectionEnvironment>);

const bool kRegistered = [] {
  Lyx::RegisterType(kFrameTag, &BackupFrameData::BuildSchema);
  Lyx::RegisterType(kNextTimeTag, &NextExecutionTime::BuildSchema);
  Lyx::RegisterType(kProtectionTag, &Protection::BuildSchema);
  Lyx::RegisterType(kCentralizedTag, &CentralizedProtection::BuildSchema);
  Lyx::RegisterType(kStepTag, &StepDescription::BuildSchema);
  Lyx::RegisterType(kEnvironmentTag, &ProtectionEnvironment::BuildSchema);
  Lyx::RegisterType(kDeploymentTag, &AutomaticDeploymentRequest::BuildSchema);
  return true;
}();

}  // namespace

LYX_DECLARED_RECORD_STATICS(BackupFrameData, kFrameDescription, kFrameDefault)
LYX_DECLARED_RECORD_STATICS(NextExecutionTime, kNextTimeDescription, kNextTimeDefault)
LYX_DECLARED_RECORD_STATICS(Protection, kProtectionDescription, kProtectionDefault)
LYX_DECLARED_RECORD_STATICS(CentralizedProtection, kCentralizedDescription, kCentralizedDefault)
LYX_DECLARED_RECORD_STATICS(AutomaticDeploymentRequest, kDeploymentDescription, kDeploymentDefault)

LYX_DECLARED_RECORD_STATICS(StepDescription, kStepDescription, kStepDefault)
unsigned int StepDescription::GetStepIndex() const { return Lyx::GetField(*this, kStepIndex); }
void StepDescription::SetStepIndex(const unsigned int& value) { Lyx::SetField(*this, kStepIndex, value); }
unsigned int StepDescription::GetStepsCount() const { return Lyx::GetField(*this, kStepsCount); }
void StepDescription::SetStepsCount(const unsigned int& value) { Lyx::SetField(*this, kStepsCount, value); }

LYX_DECLARED_RECORD_STATICS(ProtectionEnvironment, kEnvironmentDescription, kEnvironmentDefault)
StepDescription ProtectionEnvironment::GetStepDescription() const {
  return Lyx::GetField(*this, kStepDescriptionField);
}
void ProtectionEnvironment::SetStepDescription(const StepDescription& value) {
  Lyx::SetField(*this, kStepDescriptionField, value);
}
const Common::String& ProtectionEnvironment::ClassId() { return kEnvironmentTag; }

}  // namespace Vesk::Dto
