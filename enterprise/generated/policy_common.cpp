// The conversion-to-VM and archive validation settings.
#include "enterprise/generated/policy_common.h"

#include <ios>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/serialize/unit_constants.h"

namespace {

const Serialization::UnitConstants kUnitConstants;
const Serialization::MetaInfo kBackupKindRecord = Serialization::MakeTypeRecord("PolicyManagement::BackupKind");
const Serialization::MetaInfo kStartupEventsRecord = Serialization::MakeTypeRecord("PolicyManagement::StartupEvents");
const Serialization::MetaInfo kConversionToVMInfoRecord =
    Serialization::MakeTypeRecord("PolicyManagement::ConversionToVMInfo");
const Serialization::MetaInfo kArchiveValidationInfoRecord =
    Serialization::MakeTypeRecord("PolicyManagement::ArchiveValidationInfo");
const Serialization::FieldMetaInfoMap kConversionToVMInfoTraits(
    {{"VirtualMachineName", {{"TemplateInstantiation", Serialization::kNilValue, ""}}}});

// Writing needs the obscurer for certificate keys; without its settings the error is shown.
template <typename Record>
void PrintRecord(const Record& value, std::ostream* out) {
  try {
    const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
    Lyx::Util::PrintMasked(*Lyx::Serialization::SerializeToUnit(value, factory), " ", *out, false);
  } catch (const Common::Error& e) {
    *out << "(not written: 0x" << std::hex << e.GetCode() << std::dec << ")";
  }
}

}  // namespace

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<PolicyManagement::BackupKind>() {
  return kBackupKindRecord;
}
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<PolicyManagement::StartupEvents>() {
  return kStartupEventsRecord;
}
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<PolicyManagement::ConversionToVMInfo>() {
  return kConversionToVMInfoRecord;
}
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<PolicyManagement::ArchiveValidationInfo>() {
  return kArchiveValidationInfoRecord;
}

const Serialization::FieldMetaInfoMap& Serialization::Table<PolicyManagement::ConversionToVMInfo>::FieldTraits() {
  return kConversionToVMInfoTraits;
}

namespace PolicyManagement {

#define POLICY_STREAMS(Type)        \
  SERIALIZATION_FIELD_STREAMS(Type)  \
  void PrintTo(const Type& value, std::ostream* out) { PrintRecord(value, out); }

POLICY_STREAMS(BackupKind)
POLICY_STREAMS(StartupEvents)
POLICY_STREAMS(ConversionToVMInfo)
POLICY_STREAMS(ArchiveValidationInfo)

#undef POLICY_STREAMS

}  // namespace PolicyManagement
