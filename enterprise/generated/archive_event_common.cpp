// The archive event record, with the type records of the archive operations' arguments.
#include "enterprise/generated/archive_event_common.h"

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/serialize/unit_constants.h"

namespace {

// Writes, reads and prints an archive event, and keeps the type records and password field traits
// of the archive operations' arguments. Writer and reader use the same field table, so field names
// and order agree in both directions. Printing goes through the unit form: the event is serialized
// to a unit first, and that unit is what gets printed. The event's record is returned by
// reference, so it has to stay an object that lives as long as the program.
const Serialization::UnitConstants kUnitConstants;
const Serialization::MetaInfo kArchiveEventInfoRecord = Serialization::MakeTypeRecord("NRV::ArchiveEventInfo");

// The argument types of the archive operations: type records only, no writer or reader here.
const Serialization::MetaInfo kValidationParametersRecord = Serialization::MakeTypeRecord("NRV::ValidationParameters");
const Serialization::MetaInfo kValidationPlanRecord = Serialization::MakeTypeRecord("NRV::ValidationPlan");
const Serialization::MetaInfo kDeleteSlicesPlanRecord = Serialization::MakeTypeRecord("NRV::DeleteSlicesPlan");
const Serialization::MetaInfo kConsolidatePlanRecord = Serialization::MakeTypeRecord("NRV::ConsolidatePlan");
const Serialization::MetaInfo kDeleteArchivesPlanRecord = Serialization::MakeTypeRecord("NRV::DeleteArchivesPlan");
const Serialization::MetaInfo kExportPlanRecord = Serialization::MakeTypeRecord("NRV::ExportPlan");
const Serialization::MetaInfo kDeleteSlicesByFilterPlanRecord =
    Serialization::MakeTypeRecord("NRV::DeleteSlicesByFilterPlan");
const Serialization::MetaInfo kDeleteSlicesByFilter2PlanRecord =
    Serialization::MakeTypeRecord("NRV::DeleteSlicesByFilter2Plan");
const Serialization::MetaInfo kConvertToFullPlanRecord = Serialization::MakeTypeRecord("NRV::ConvertToFullPlan");

// The password fields of those arguments; no writer of this module looks them up.
constexpr Serialization::MetaInfoTrait kObscured = {"Obscured", Serialization::kNilValue, ""};
// Each map goes from a field name to the list of its traits. The key must match the field's name
// exactly, as a misspelt key still compiles.
const Serialization::FieldMetaInfoMap kValidationPlanTraits({{"ArchivePassword", {kObscured}}});
const Serialization::FieldMetaInfoMap kDeleteSlicesPlanTraits({{"ArchivePassword", {kObscured}}});
const Serialization::FieldMetaInfoMap kConsolidatePlanTraits({{"ArchivePassword", {kObscured}}});
const Serialization::FieldMetaInfoMap kDeleteArchivesPlanTraits({{"ArchivePassword", {kObscured}}});
// An export names two archives, source and target, so two password fields need the trait.
const Serialization::FieldMetaInfoMap kExportPlanTraits(
    {{"SourceArchivePassword", {kObscured}}, {"TargetArchivePassword", {kObscured}}});
const Serialization::FieldMetaInfoMap kDeleteSlicesByFilterPlanTraits({{"ArchivePassword", {kObscured}}});
const Serialization::FieldMetaInfoMap kConvertToFullPlanTraits({{"ArchivePassword", {kObscured}}});

}  // namespace

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<NRV::ArchiveEventInfo>() {
  return kArchiveEventInfoRecord;
}

namespace NRV {

// The table puts "ArchiveCredentials" before "LocationCredentials" although the struct declares
// them the other way round; the table decides.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const ArchiveEventInfo& value) {
  Serialization::WriteFields(serializer, value);
  return serializer;
}

// A normal return does not mean that every field was read. If "ArchiveCredentials" is missing, the
// old logon stays while the other fields are still read, so start from a fresh event to avoid
// mixing two. Items ("a", "1") and ("a", "2") leave "a" with "1".
Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, ArchiveEventInfo& value) {
  Serialization::ReadFields(deserializer, value);
  return deserializer;
}

void PrintTo(const ArchiveEventInfo& value, std::ostream* out) {
  const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
  // The serialized unit is a temporary that lives until the end of this full expression, long
  // enough for the printing; a reference to it must not be kept beyond that.
  Lyx::Util::PrintMasked(*Lyx::Serialization::SerializeToUnit(value, factory), " ", *out, false);
}

}  // namespace NRV
