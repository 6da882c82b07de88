// The environment records of activities.
#include "enterprise/common/vum/history/activity_environment.h"

#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/type_registry.h"

namespace Vum::History::Plain {
namespace {

using Lyx::FieldDefault;
using Lyx::FieldDescription;
using Lyx::FieldTrait;

const Common::String kEnvironmentName = Lyx::MakeTypeName("Vum::History::Plain::ActivityEnvironment");
const Lyx::RecordDescription kEnvironmentDescription = Lyx::DescribeRecord(kEnvironmentName);
constinit Lyx::Util::StaticInstance kEnvironmentDefault(&Lyx::CreateRecordDefault<ActivityEnvironment>);

const Common::String kTaskExecutionName = Lyx::MakeTypeName("Vum::History::Plain::TaskExecutionEnvironment");
const Lyx::StaticName kTaskId("TaskId");
const Lyx::StaticName kTaskName("TaskName");
const Lyx::StaticName kTaskForeignKey("ForeignKey");
const FieldTrait kTaskIdTraits[] = {{&kTaskForeignKey}};
const FieldDescription kTaskExecutionFields[] = {
    {&kTaskId, FieldDefault::kGuid, kTaskIdTraits, 1},
    {&kTaskName, FieldDefault::kString},
};
const Lyx::RecordDescription kTaskExecutionDescription = Lyx::DescribeRecord(kTaskExecutionName, kTaskExecutionFields);
constinit Lyx::Util::StaticInstance kTaskExecutionDefault(&Lyx::CreateRecordDefault<TaskExecutionEnvironment>);

const Common::String kInstanceName = Lyx::MakeTypeName("Vum::History::Plain::InstanceEnvironment");
const Lyx::StaticName kInstanceID("InstanceID");
const Lyx::StaticName kInstanceNameField("InstanceName");
const Lyx::StaticName kInstanceForeignKey("ForeignKey");
const Lyx::StaticName kInstance("Instance");
const FieldTrait kInstanceIdTraits[] = {{&kInstanceForeignKey}, {&kInstance}};
const FieldDescription kInstanceFields[] = {
    {&kInstanceID, FieldDefault::kGuid, kInstanceIdTraits, 2},
    {&kInstanceNameField, FieldDefault::kString},
};
const Lyx::RecordDescription kInstanceDescription = Lyx::DescribeRecord(kInstanceName, kInstanceFields);
constinit Lyx::Util::StaticInstance kInstanceDefault(&Lyx::CreateRecordDefault<InstanceEnvironment>);

const Common::String kMachineName = Lyx::MakeTypeName("Vum::History::Plain::MachineDetails");
const Lyx::StaticName kMachineNameField("MachineName");
const Lyx::StaticName kMachineAvailability("MachineAvailability");
const FieldDescription kMachineFields[] = {
    {&kMachineNameField, FieldDefault::kString},
    {&kMachineAvailability, FieldDefault::kDWord},
};
const Lyx::RecordDescription kMachineDescription = Lyx::DescribeRecord(kMachineName, kMachineFields);
constinit Lyx::Util::StaticInstance kMachineDefault(&Lyx::CreateRecordDefault<MachineDetails>);

const Common::String kEntityName = Lyx::MakeTypeName("Vum::History::Plain::EntityDetails");
const Lyx::StaticName kManagedEntity("ManagedEntity");
const Lyx::StaticName kManagedEntityType("ManagedEntityType");
const FieldDescription kEntityFields[] = {
    {&kManagedEntity, FieldDefault::kString},
    {&kManagedEntityType, FieldDefault::kDWord},
};
const Lyx::RecordDescription kEntityDescription = Lyx::DescribeRecord(kEntityName, kEntityFields);
constinit Lyx::Util::StaticInstance kEntityDefault(&Lyx::CreateRecordDefault<EntityDetails>);

const bool kRegistered = [] {
  Lyx::RegisterType(kEnvironmentName, &ActivityEnvironment::BuildSchema);
  Lyx::RegisterType(kTaskExecutionName, &TaskExecutionEnvironment::BuildSchema);
  Lyx::RegisterType(kInstanceName, &InstanceEnvironment::BuildSchema);
  Lyx::RegisterType(kMachineName, &MachineDetails::BuildSchema);
  Lyx::RegisterType(kEntityName, &EntityDetails::BuildSchema);
  return true;
}();

}  // namespace

LYX_DECLARED_RECORD_STATICS(ActivityEnvironment, kEnvironmentDescription, kEnvironmentDefault)
LYX_DECLARED_RECORD_STATICS(TaskExecutionEnvironment, kTaskExecutionDescription, kTaskExecutionDefault)
LYX_DECLARED_RECORD_STATICS(InstanceEnvironment, kInstanceDescription, kInstanceDefault)
LYX_DECLARED_RECORD_STATICS(MachineDetails, kMachineDescription, kMachineDefault)
LYX_DECLARED_RECORD_STATICS(EntityDetails, kEntityDescription, kEntityDefault)

const Lyx::StaticName& TaskExecutionEnvironment::TaskIdName() { return kTaskId; }

}  // namespace Vum::History::Plain
