// The data classes of the commands that turn an archive's last slice into a virtual machine.
#include "enterprise/migration/commands/common/migration_command_data.h"

#include <memory>

#include "enterprise/common/lyx/data_field.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/generated/backup_plan_common.h"
#include "enterprise/generated/credentials_common.h"
#include "enterprise/generated/protection_configuration_common.h"
#include "enterprise/serialize/unit_constants.h"

namespace MigrationManagement::Commands {
namespace {

using Lyx::DataField;
using Lyx::FieldDefault;
using Lyx::FieldDescription;
using Lyx::MakeDataField;
using OptionalCredentials = Core::Optional<Common::Credentials>;

const Serialization::UnitConstants kUnitConstants;

// Unset optional credentials are an empty composite, not the unit of an empty optional.
std::unique_ptr<Lyx::Construction::Unit> EmptyComposite(const Lyx::Construction::UnitFactory& factory) {
  return factory.CreateComposite();
}

const Common::String kArchiveDescriptionTag = Lyx::MakeTypeName("MigrationManagement::Commands::ArchiveDescription");
const Lyx::StaticName kDescriptionLocationUriName("LocationUri");
const Lyx::StaticName kDescriptionCredentialsName("LocationCredentials");
const Lyx::StaticName kDescriptionArchiveNameName("ArchiveName");
const Lyx::StaticName kDescriptionPasswordName("ArchivePassword");
const Lyx::StaticName kObscuredName("Obscured");
const Lyx::FieldTrait kObscuredTraits[] = {{&kObscuredName}};
constinit const DataField<Common::String> kDescriptionLocationUri =
    MakeDataField<Common::String>(kDescriptionLocationUriName);
constinit const DataField<AccessManagement::Logon> kDescriptionCredentials =
    MakeDataField<AccessManagement::Logon>(kDescriptionCredentialsName);
constinit const DataField<Common::String> kDescriptionArchiveName =
    MakeDataField<Common::String>(kDescriptionArchiveNameName);
constinit const DataField<Common::String> kDescriptionPassword =
    MakeDataField<Common::String>(kDescriptionPasswordName, kObscuredTraits);
const FieldDescription kArchiveDescriptionFields[] = {
    kDescriptionLocationUri,
    kDescriptionCredentials,
    kDescriptionArchiveName,
    kDescriptionPassword,
};
const Lyx::RecordDescription kArchiveDescriptionDescription =
    Lyx::DescribeRecord(kArchiveDescriptionTag, kArchiveDescriptionFields);
constinit Lyx::Util::StaticInstance kArchiveDescriptionDefault(&Lyx::CreateRecordDefault<ArchiveDescription>);

const Common::String kActionTag = Lyx::MakeTypeName("MigrationManagement::Commands::ConversionToVMAction");
const Lyx::StaticName kParametersName("Parameters");
constinit const DataField<PolicyManagement::ConversionToVMInfo> kParameters =
    MakeDataField<PolicyManagement::ConversionToVMInfo>(kParametersName);
const FieldDescription kActionFields[] = {kParameters};
const Lyx::RecordDescription kActionDescription = Lyx::DescribeRecord(kActionTag, kActionFields);
constinit Lyx::Util::StaticInstance kActionDefault(&Lyx::CreateRecordDefault<ConversionToVMAction>);

const Common::String kLocalTag = Lyx::MakeTypeName("MigrationManagement::Commands::ConvertLastSliceParameters");
const Lyx::StaticName kLocalArchiveName("Archive");
const Lyx::StaticName kLocalVmName("VM");
const Lyx::StaticName kLocalAccessName("VMAccessCredentials");
const Lyx::StaticName kLocalFlagsName("Flags");
constinit const DataField<ArchiveDescription> kLocalArchive = MakeDataField<ArchiveDescription>(kLocalArchiveName);
constinit const DataField<MigrationManagement::VMConfiguration> kLocalVm =
    MakeDataField<MigrationManagement::VMConfiguration>(kLocalVmName);
constinit const DataField<OptionalCredentials> kLocalAccess = {
    FieldDescription{&kLocalAccessName, FieldDefault::kStructure, nullptr, 0, nullptr, &EmptyComposite}};
constinit const DataField<uint32_t> kLocalFlags = MakeDataField<uint32_t>(kLocalFlagsName);
const FieldDescription kLocalFields[] = {kLocalArchive, kLocalVm, kLocalAccess, kLocalFlags};
const Lyx::RecordDescription kLocalDescription = Lyx::DescribeRecord(kLocalTag, kLocalFields);
constinit Lyx::Util::StaticInstance kLocalDefault(&Lyx::CreateRecordDefault<ConvertLastSliceParameters>);

const Common::String kRemoteTag = Lyx::MakeTypeName("MigrationManagement::Commands::RemoteConvertLastSliceParameters");
const Lyx::StaticName kRemoteProtectionName("ArchiveProtection");
const Lyx::StaticName kRemoteStageName("Stage");
constinit const DataField<ConfigurationManagement::ArchiveProtectionConfiguration> kRemoteProtection =
    MakeDataField<ConfigurationManagement::ArchiveProtectionConfiguration>(kRemoteProtectionName);
constinit const DataField<Vesk::Dto::Stage> kRemoteStage = MakeDataField<Vesk::Dto::Stage>(kRemoteStageName);
const FieldDescription kRemoteFields[] = {kRemoteProtection, kRemoteStage};
const Lyx::RecordDescription kRemoteDescription = Lyx::DescribeRecord(kRemoteTag, kRemoteFields);
constinit Lyx::Util::StaticInstance kRemoteDefault(&Lyx::CreateRecordDefault<RemoteConvertLastSliceParameters>);

const Common::String kArchiveDetailsTag = Lyx::MakeTypeName("MigrationManagement::Commands::ArchiveDetails");
const Lyx::StaticName kDetailsLocationUri("LocationUri");
const Lyx::StaticName kDetailsArchiveName("ArchiveName");
const FieldDescription kArchiveDetailsFields[] = {
    {&kDetailsLocationUri, FieldDefault::kString},
    {&kDetailsArchiveName, FieldDefault::kString},
};
const Lyx::RecordDescription kArchiveDetailsDescription =
    Lyx::DescribeRecord(kArchiveDetailsTag, kArchiveDetailsFields);
constinit Lyx::Util::StaticInstance kArchiveDetailsDefault(&Lyx::CreateRecordDefault<ArchiveDetails>);

const Common::String kRestoreTag = Lyx::MakeTypeName("MigrationManagement::Commands::RestoreDetails");
const Lyx::StaticName kRestoreFlags("Flags");
const Lyx::StaticName kRestoreArchive("Archive");
const Lyx::StaticName kRestoreSourceArchiveUri("SourceArchiveUri");
const Lyx::StaticName kRestoreSourceObjects("SourceObjects");
const Lyx::StaticName kRestoreVmName("VM");
const FieldDescription kRestoreFields[] = {
    {&kRestoreFlags, FieldDefault::kDWord},
    MakeDataField<ArchiveDetails>(kRestoreArchive),
    {&kRestoreSourceArchiveUri, FieldDefault::kString},
    {&kRestoreSourceObjects, FieldDefault::kArray},
    MakeDataField<MigrationManagement::VMConfiguration>(kRestoreVmName),
};
const Lyx::RecordDescription kRestoreDescription = Lyx::DescribeRecord(kRestoreTag, kRestoreFields);
constinit Lyx::Util::StaticInstance kRestoreDefault(&Lyx::CreateRecordDefault<RestoreDetails>);

const Common::String kConvertTag = Lyx::MakeTypeName("MigrationManagement::Commands::ConvertDetails");
const Lyx::StaticName kConvertFlags("Flags");
const Lyx::StaticName kConvertArchive("Archive");
const Lyx::StaticName kConvertSourceArchiveUri("SourceArchiveUri");
const Lyx::StaticName kConvertVmName("VM");
const FieldDescription kConvertFields[] = {
    {&kConvertFlags, FieldDefault::kDWord},
    MakeDataField<ArchiveDetails>(kConvertArchive),
    {&kConvertSourceArchiveUri, FieldDefault::kString},
    MakeDataField<MigrationManagement::VMConfiguration>(kConvertVmName),
};
const Lyx::RecordDescription kConvertDescription = Lyx::DescribeRecord(kConvertTag, kConvertFields);
constinit Lyx::Util::StaticInstance kConvertDefault(&Lyx::CreateRecordDefault<ConvertDetails>);

const Common::String kLastSliceTag = Lyx::MakeTypeName("MigrationManagement::Commands::ConvertLastSliceDetails");
const Lyx::StaticName kLastSliceArchive("Archive");
const FieldDescription kLastSliceFields[] = {MakeDataField<ArchiveDetails>(kLastSliceArchive)};
const Lyx::RecordDescription kLastSliceDescription = Lyx::DescribeRecord(kLastSliceTag, kLastSliceFields);
constinit Lyx::Util::StaticInstance kLastSliceDefault(&Lyx::CreateRecordDefault<ConvertLastSliceDetails>);

const Common::String kBackupTag = Lyx::MakeTypeName("MigrationManagement::Commands::BackupDetails");
const Lyx::StaticName kBackupVmName("VMName");
const FieldDescription kBackupFields[] = {{&kBackupVmName, FieldDefault::kString}};
const Lyx::RecordDescription kBackupDescription = Lyx::DescribeRecord(kBackupTag, kBackupFields);
constinit Lyx::Util::StaticInstance kBackupDefault(&Lyx::CreateRecordDefault<BackupDetails>);

const bool kRegistered = [] {
  Lyx::RegisterType(kArchiveDescriptionTag, &ArchiveDescription::BuildSchema);
  Lyx::RegisterType(kActionTag, &ConversionToVMAction::BuildSchema);
  Lyx::RegisterType(kLocalTag, &ConvertLastSliceParameters::BuildSchema);
  Lyx::RegisterType(kRemoteTag, &RemoteConvertLastSliceParameters::BuildSchema);
  Lyx::RegisterType(kArchiveDetailsTag, &ArchiveDetails::BuildSchema);
  Lyx::RegisterType(kRestoreTag, &RestoreDetails::BuildSchema);
  Lyx::RegisterType(kConvertTag, &ConvertDetails::BuildSchema);
  Lyx::RegisterType(kLastSliceTag, &ConvertLastSliceDetails::BuildSchema);
  Lyx::RegisterType(kBackupTag, &BackupDetails::BuildSchema);
  return true;
}();

}  // namespace

LYX_DECLARED_RECORD_STATICS(ArchiveDescription, kArchiveDescriptionDescription, kArchiveDescriptionDefault)
void ArchiveDescription::SetLocationUri(const Common::String& value) {
  Lyx::SetField(*this, kDescriptionLocationUri, value);
}
void ArchiveDescription::SetArchiveName(const Common::String& value) {
  Lyx::SetField(*this, kDescriptionArchiveName, value);
}
void ArchiveDescription::SetArchivePassword(const Common::String& value) {
  Lyx::SetField(*this, kDescriptionPassword, value);
}
void ArchiveDescription::SetLocationCredentials(const AccessManagement::Logon& value) {
  Lyx::SetField(*this, kDescriptionCredentials, value);
}

LYX_DECLARED_RECORD_STATICS(ConversionToVMAction, kActionDescription, kActionDefault)
bool ConversionToVMAction::HasParameters() const { return Lyx::HasField(*this, kParameters); }
PolicyManagement::ConversionToVMInfo ConversionToVMAction::GetParameters() const {
  return Lyx::GetField(*this, kParameters);
}
void ConversionToVMAction::SetParameters(const PolicyManagement::ConversionToVMInfo& value) {
  Lyx::SetField(*this, kParameters, value);
}

LYX_DECLARED_RECORD_STATICS(ConvertLastSliceParameters, kLocalDescription, kLocalDefault)
void ConvertLastSliceParameters::SetArchive(const ArchiveDescription& value) {
  Lyx::SetField(*this, kLocalArchive, value);
}
void ConvertLastSliceParameters::SetVM(const MigrationManagement::VMConfiguration& value) {
  Lyx::SetField(*this, kLocalVm, value);
}
void ConvertLastSliceParameters::SetVMAccessCredentials(const OptionalCredentials& value) {
  Lyx::SetField(*this, kLocalAccess, value);
}
void ConvertLastSliceParameters::SetFlags(const uint32_t& value) { Lyx::SetField(*this, kLocalFlags, value); }

LYX_DECLARED_RECORD_STATICS(RemoteConvertLastSliceParameters, kRemoteDescription, kRemoteDefault)
void RemoteConvertLastSliceParameters::SetArchiveProtection(
    const ConfigurationManagement::ArchiveProtectionConfiguration& value) {
  Lyx::SetField(*this, kRemoteProtection, value);
}
void RemoteConvertLastSliceParameters::SetStage(const Vesk::Dto::Stage& value) {
  Lyx::SetField(*this, kRemoteStage, value);
}

LYX_DECLARED_RECORD_STATICS(ArchiveDetails, kArchiveDetailsDescription, kArchiveDetailsDefault)
LYX_DECLARED_RECORD_STATICS(RestoreDetails, kRestoreDescription, kRestoreDefault)
LYX_DECLARED_RECORD_STATICS(ConvertDetails, kConvertDescription, kConvertDefault)
LYX_DECLARED_RECORD_STATICS(ConvertLastSliceDetails, kLastSliceDescription, kLastSliceDefault)
LYX_DECLARED_RECORD_STATICS(BackupDetails, kBackupDescription, kBackupDefault)

}  // namespace MigrationManagement::Commands
