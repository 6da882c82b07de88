// The results of the command-service commands.
#include "enterprise/nrv/common/operation_result.h"

#include <iterator>

#include "enterprise/common/lyx/data_field.h"
#include "enterprise/common/lyx/field_access.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/serialize/unit_constants.h"

namespace NRV {
namespace {

const Serialization::UnitConstants kUnitConstants;

const Common::String kOperationResultTag = Lyx::MakeTypeName("NRV::OperationResult");
const Lyx::StaticName kOperationResultName("OperationResult");
constinit const Lyx::DataField<ArchiveEvents> kOperationResult =
    Lyx::MakeDataField<ArchiveEvents>(kOperationResultName);
const Lyx::FieldDescription kOperationResultFields[] = {kOperationResult};
const Lyx::RecordDescription kOperationResultDescription{&kOperationResultTag, kOperationResultFields,
                                                         std::size(kOperationResultFields)};
constinit Lyx::Util::StaticInstance kOperationResultDefault(&Lyx::CreateRecordDefault<OperationResult>);

const Common::String kExportOperationResultTag = Lyx::MakeTypeName("NRV::ExportOperationResult");
const Lyx::StaticName kKeyArchiveUriName("KeyArchiveUri");
constinit const Lyx::DataField<Common::String> kKeyArchiveUri =
    Lyx::MakeDataField<Common::String>(kKeyArchiveUriName);
const Lyx::FieldDescription kExportOperationResultFields[] = {kKeyArchiveUri};
const Lyx::RecordDescription kExportOperationResultDescription{
    &kExportOperationResultTag, kExportOperationResultFields, std::size(kExportOperationResultFields)};
constinit Lyx::Util::StaticInstance kExportOperationResultDefault(
    &Lyx::CreateRecordDefault<ExportOperationResult>);

const Common::String kBackupOperationResultTag = Lyx::MakeTypeName("NRV::BackupOperationResult");
const Lyx::StaticName kStreamPathName("StreamPath");
constinit const Lyx::DataField<Common::String> kStreamPath = Lyx::MakeDataField<Common::String>(kStreamPathName);
const Lyx::FieldDescription kBackupOperationResultFields[] = {kStreamPath};
const Lyx::RecordDescription kBackupOperationResultDescription{
    &kBackupOperationResultTag, kBackupOperationResultFields, std::size(kBackupOperationResultFields)};
constinit Lyx::Util::StaticInstance kBackupOperationResultDefault(
    &Lyx::CreateRecordDefault<BackupOperationResult>);

const Common::String kMspOptionsTag = Lyx::MakeTypeName("NRV::MspOptions");
const Lyx::StaticName kOwnerIDName("OwnerID");
const Lyx::StaticName kSequencedIDName("SequencedID");
constinit const Lyx::DataField<Common::String> kOwnerID = Lyx::MakeDataField<Common::String>(kOwnerIDName);
const Lyx::FieldDescription kMspOptionsFields[] = {kOwnerID, {&kSequencedIDName, Lyx::FieldDefault::kQWord}};
const Lyx::RecordDescription kMspOptionsDescription{&kMspOptionsTag, kMspOptionsFields,
                                                    std::size(kMspOptionsFields)};
constinit Lyx::Util::StaticInstance kMspOptionsDefault(&Lyx::CreateRecordDefault<MspOptions>);

const bool kRegistered = [] {
  Lyx::RegisterType(kOperationResultTag, &OperationResult::BuildSchema);
  Lyx::RegisterType(kExportOperationResultTag, &ExportOperationResult::BuildSchema);
  Lyx::RegisterType(kBackupOperationResultTag, &BackupOperationResult::BuildSchema);
  Lyx::RegisterType(kMspOptionsTag, &MspOptions::BuildSchema);
  return true;
}();

}  // namespace

const Lyx::RecordDescription& OperationResult::Description() { return kOperationResultDescription; }
const Lyx::Util::StaticInstance& OperationResult::DefaultHolder() { return kOperationResultDefault; }
const Common::String& OperationResult::TypeName() { return kOperationResultTag; }

void OperationResult::SetOperationResult(const ArchiveEvents& value) {
  Lyx::Construction::Unit& branch = Branch();
  Lyx::UnmarkNil(branch, kOperationResultName);
  Lyx::SetObjectProperty(value, branch, kOperationResultName, Factory());
}

ArchiveEvents OperationResult::GetOperationResult() const {
  Lyx::Construction::Unit& branch = Branch();
  Lyx::UnmarkNil(branch, kOperationResultName);
  const Lyx::Construction::Property* property = Lyx::Util::FindProperty(branch, kOperationResultName);
  if (property == nullptr) {
    Handler().PropertyNotFound(kOperationResultName);
    return {};
  }
  ArchiveEvents events;
  try {
    Lyx::Serialization::DeserializeFromUnit(property->GetValue(), events, Factory());
  } catch (const Common::Error& error) {
    Handler().PropertyProcessingError(kOperationResultName, error);
    return {};
  }
  return events;
}

bool OperationResult::HasOperationResult() const { return Lyx::HasField(*this, kOperationResult); }

const Lyx::RecordDescription& ExportOperationResult::Description() { return kExportOperationResultDescription; }
const Lyx::Util::StaticInstance& ExportOperationResult::DefaultHolder() { return kExportOperationResultDefault; }

const Lyx::RecordDescription& BackupOperationResult::Description() { return kBackupOperationResultDescription; }
const Lyx::Util::StaticInstance& BackupOperationResult::DefaultHolder() { return kBackupOperationResultDefault; }
void BackupOperationResult::SetStreamPath(const Common::String& value) { Lyx::SetField(*this, kStreamPath, value); }
Common::String BackupOperationResult::GetStreamPath() const { return Lyx::GetField(*this, kStreamPath); }

const Lyx::RecordDescription& MspOptions::Description() { return kMspOptionsDescription; }
const Lyx::Util::StaticInstance& MspOptions::DefaultHolder() { return kMspOptionsDefault; }

}  // namespace NRV

void Serialization::ItemWriter<NRV::ArchiveEvent>::Write(Serializer& serializer, const Key& key,
                                                          const NRV::ArchiveEvent& value) {
  ObjectScope item(serializer, key);
  {
    FlagsScope flags(serializer, 0);
    serializer.Write(Key(Names::kFirst, false), value.first);
  }
  WriteElement(serializer, Names::kSecond, value.second);
}

namespace Lyx::Serialization {

void DeserializeFromUnit(const View::Unit& unit, NRV::ArchiveEvents& list, const Construction::UnitFactory& factory) {
  namespace S = ::Serialization;
  std::unique_ptr<S::Deserializer> deserializer = CreateDeserializer(&unit, 0, factory);
  S::DeserializationScope root(*deserializer, S::Key(Names::kRoot, false));
  list.clear();
  S::DeserializationScope vector(*deserializer, S::Key(Names::kVector, false));
  const S::Key item(S::kItemKeyName, true);
  while (deserializer->GetNextKey() == item) {
    NRV::ArchiveEvent& event = list.emplace_back();
    S::DeserializationScope element(*deserializer, item);
    deserializer->Read(S::Key(S::Names::kFirst, false), event.first);
    S::DeserializationScope second(*deserializer, S::Key(S::Names::kSecond, false));
    *deserializer >> event.second;
  }
}

}  // namespace Lyx::Serialization
