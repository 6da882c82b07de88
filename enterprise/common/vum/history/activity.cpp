// The stored activity records.
#include "enterprise/common/vum/history/activity.h"

#include <memory>
#include <utility>

#include "core/common/error.h"
#include "enterprise/common/lyx/field_access.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/vum/history/activity_details.h"
#include "enterprise/common/vum/history/activity_environment.h"
#include "enterprise/common/vum/history/activity_progress.h"
#include "enterprise/generated/activity_common.h"
#include "enterprise/generated/user_common.h"

namespace Vum::History::Plain {
namespace {

using Lyx::FieldDefault;
using Lyx::FieldDescription;
using Lyx::FieldTrait;

// A typed structure's default value as the object-model serializer writes it under "Root".
template <typename T>
std::unique_ptr<Lyx::Construction::Unit> WrittenDefault(const Lyx::Construction::UnitFactory& factory) {
  return Lyx::Serialization::SerializeToUnit(T{}, factory);
}

const Common::String kIssueName = Lyx::MakeTypeName("Vum::History::Plain::Issue");
const Lyx::StaticName kTime("Time");
const Lyx::StaticName kError("Error");
const Lyx::StaticName kMeasure("Measure");
const Common::String kSeconds = Lyx::MakeTypeName("seconds");
const FieldTrait kTimeTraits[] = {{&kMeasure, &kSeconds}};
const FieldDescription kIssueFields[] = {
    {&kTime, FieldDefault::kSQWord, kTimeTraits, 1},
    {&kError, FieldDefault::kError},
};
const Lyx::RecordDescription kIssueDescription = Lyx::DescribeRecord(kIssueName, kIssueFields);
constinit Lyx::Util::StaticInstance kIssueDefault(&Lyx::CreateRecordDefault<Issue>);

const Common::String kBottleneckName = Lyx::MakeTypeName("Vum::History::Plain::ActivityBottleneck");
const Lyx::StaticName kSourcePercent("SourcePercent");
const Lyx::StaticName kEncodingPercent("EncodingPercent");
const Lyx::StaticName kDestinationPercent("DestinationPercent");
const Lyx::StaticName kSourceMs("SourceMs");
const Lyx::StaticName kEncodingMs("EncodingMs");
const Lyx::StaticName kDestinationMs("DestinationMs");
const FieldDescription kBottleneckFields[] = {
    {&kSourcePercent, FieldDefault::kWord}, {&kEncodingPercent, FieldDefault::kWord},
    {&kDestinationPercent, FieldDefault::kWord}, {&kSourceMs, FieldDefault::kQWord},
    {&kEncodingMs, FieldDefault::kQWord},   {&kDestinationMs, FieldDefault::kQWord},
};
const Lyx::RecordDescription kBottleneckDescription = Lyx::DescribeRecord(kBottleneckName, kBottleneckFields);
constinit Lyx::Util::StaticInstance kBottleneckDefault(&Lyx::CreateRecordDefault<ActivityBottleneck>);

const Common::String kActivityName = Lyx::MakeTypeName("Vum::History::Plain::Activity");
const Lyx::StaticName kID("ID");
const Lyx::StaticName kOwner("Owner");
const Lyx::StaticName kProgress("Progress");
const Lyx::StaticName kOrigin("Origin");
const Lyx::StaticName kPeriod("Period");
const Lyx::StaticName kStatus("Status");
const Lyx::StaticName kState("State");
const Lyx::StaticName kEnvironment("Environment");
const Lyx::StaticName kDetails("Details");
const Lyx::StaticName kName("Name");
const Lyx::StaticName kDescription("Description");
const Lyx::StaticName kResult("Result");
const Lyx::StaticName kEscalatedIssue("EscalatedIssue");
const Lyx::StaticName kEscalationSolution("EscalationSolution");
const Lyx::StaticName kCompletionResult("CompletionResult");
const Lyx::StaticName kImportance("Importance");
const Lyx::StaticName kWarnings("Warnings");
const Lyx::StaticName kErrors("Errors");
const Lyx::StaticName kBottleneck("Bottleneck");
const Lyx::StaticName kPrimaryKey("PrimaryKey");
const FieldTrait kIDTraits[] = {{&kPrimaryKey}};
const FieldDescription kActivityFields[] = {
    {&kID, FieldDefault::kGuid, kIDTraits, 1},
    {.name = &kOwner, .value = FieldDefault::kStructure, .structure = &WrittenDefault<Core::User>},
    {.name = &kProgress, .value = FieldDefault::kRecord, .record = &ActivityProgress::BuildSchema},
    {.name = &kOrigin, .value = FieldDefault::kStructure, .structure = &WrittenDefault<ActivityOrigin>},
    {.name = &kPeriod, .value = FieldDefault::kStructure, .structure = &WrittenDefault<ActivityTimePeriod>},
    {&kStatus, FieldDefault::kDWord},
    {&kState, FieldDefault::kDWord},
    {.name = &kEnvironment, .value = FieldDefault::kRecord, .record = &ActivityEnvironment::BuildSchema},
    {.name = &kDetails, .value = FieldDefault::kRecord, .record = &ActivityDetails::BuildSchema},
    {&kName, FieldDefault::kString},
    {&kDescription, FieldDefault::kString},
    {&kResult, FieldDefault::kAnyUnit},
    {&kEscalatedIssue, FieldDefault::kAnyUnit},
    {&kEscalationSolution, FieldDefault::kAnyUnit},
    {&kCompletionResult, FieldDefault::kError},
    {&kImportance, FieldDefault::kSQWord},
    {&kWarnings, FieldDefault::kArray},
    {&kErrors, FieldDefault::kArray},
    {.name = &kBottleneck, .value = FieldDefault::kRecord, .record = &ActivityBottleneck::BuildSchema},
};
const Lyx::RecordDescription kActivityDescription = Lyx::DescribeRecord(kActivityName, kActivityFields);
constinit Lyx::Util::StaticInstance kActivityDefault(&Lyx::CreateRecordDefault<Activity>);

const Common::String kCumulativeName = Lyx::MakeTypeName("Vum::History::Plain::CumulativeActivity");
const Lyx::StaticName kAccumulatedMachinesCount("AccumulatedMachinesCount");
const FieldDescription kCumulativeFields[] = {{&kAccumulatedMachinesCount, FieldDefault::kDWord}};
const Lyx::RecordDescription kCumulativeDescription = Lyx::DescribeRecord(kCumulativeName, kCumulativeFields);
constinit Lyx::Util::StaticInstance kCumulativeDefault(&Lyx::CreateRecordDefault<CumulativeActivity>);

const bool kRegistered = [] {
  Lyx::RegisterType(kIssueName, &Issue::BuildSchema);
  Lyx::RegisterType(kBottleneckName, &ActivityBottleneck::BuildSchema);
  Lyx::RegisterType(kActivityName, &Activity::BuildSchema);
  Lyx::RegisterType(kCumulativeName, &CumulativeActivity::BuildSchema);
  return true;
}();

}  // namespace

LYX_DECLARED_RECORD_STATICS(Issue, kIssueDescription, kIssueDefault)
LYX_DECLARED_RECORD_STATICS(ActivityBottleneck, kBottleneckDescription, kBottleneckDefault)
LYX_DECLARED_RECORD_STATICS(Activity, kActivityDescription, kActivityDefault)
LYX_DECLARED_RECORD_STATICS(CumulativeActivity, kCumulativeDescription, kCumulativeDefault)

Common::Guid Activity::GetID() const { return Lyx::GetFieldValue<Common::Guid>(*this, kID); }

bool Activity::HasID() const { return Lyx::HasFieldValue(*this, kID); }

bool Activity::HasEscalatedIssue() const { return Lyx::HasFieldValue(*this, kEscalatedIssue); }

std::shared_ptr<Lyx::Construction::Unit> Activity::GetEscalatedIssue() const {
  Lyx::Construction::Unit& branch = Branch();
  Lyx::UnmarkNil(branch, kEscalatedIssue);
  const Lyx::Construction::UnitFactory& factory = Factory();
  Lyx::ErrorHandler& handler = Handler();
  const Lyx::Construction::Property* property = Lyx::Util::FindProperty(branch, kEscalatedIssue);
  if (property == nullptr) {
    handler.PropertyNotFound(kEscalatedIssue);
    return nullptr;
  }
  try {
    return std::shared_ptr<Lyx::Construction::Unit>(Lyx::Util::Copy(property->GetValue(), factory));
  } catch (const Common::Error& error) {
    handler.PropertyProcessingError(kEscalatedIssue, error);
    return nullptr;
  }
}

}  // namespace Vum::History::Plain
