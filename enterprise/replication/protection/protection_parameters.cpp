// The specific parameters of a replicating plan.
#include "enterprise/replication/protection/protection_parameters.h"

#include "enterprise/common/lyx/data_field.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/serialize/unit_constants.h"

namespace Replication {
namespace {

const Serialization::UnitConstants kUnitConstants;

const Common::String kParametersTag = Lyx::MakeTypeName("Replication::ProtectionParameters");
const Lyx::StaticName kTargetSettingsName("TargetSettings");
// Named because both the table and the getter use it. The constant of the same name in
// replication_requests.cpp is a separate one; both sit in unnamed namespaces and do not clash.
constinit const Lyx::DataField<DestinationSettings> kTargetSettings =
    Lyx::MakeDataField<DestinationSettings>(kTargetSettingsName);
// Lists just the field this class adds; those of SpecificProtectionParameters come with the base
// class.
const Lyx::FieldDescription kParametersFields[] = {kTargetSettings};
const Lyx::RecordDescription kParametersDescription = Lyx::DescribeRecord(kParametersTag, kParametersFields);
constinit Lyx::Util::StaticInstance kParametersDefault(&Lyx::CreateRecordDefault<ProtectionParameters>);

// Runs at start-up, below the tag it passes, and hands over the builder's address without calling
// it here.
const bool kRegistered = [] {
  Lyx::RegisterType(kParametersTag, &ProtectionParameters::BuildSchema);
  return true;
}();

}  // namespace

LYX_DECLARED_RECORD_STATICS(ProtectionParameters, kParametersDescription, kParametersDefault)
DestinationSettings ProtectionParameters::GetTargetSettings() const { return Lyx::GetField(*this, kTargetSettings); }

}  // namespace Replication
