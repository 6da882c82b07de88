// The specific parameters of a plan.
#include "enterprise/managers/vesk/backupers/backup_command/specific_protection_parameters.h"

#include "enterprise/common/lyx/data_field.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/generated/centralized_rules_common.h"
#include "enterprise/generated/disk_parameters_common.h"
#include "enterprise/generated/file_parameters_common.h"
#include "enterprise/serialize/unit_constants.h"

namespace Vesk::Dto {
namespace {

using Lyx::DataField;
using Lyx::FieldDefault;
using Lyx::FieldDescription;
using Lyx::MakeDataField;

const Serialization::UnitConstants kUnitConstants;

const Common::String kParametersTag = Lyx::MakeTypeName("Vesk::Dto::SpecificProtectionParameters");
const Lyx::StaticName kBackupTypeName("BackupType");
const Lyx::StaticName kDiskLevelOptionsName("DiskLevelOptions");
const Lyx::StaticName kFileLevelOptionsName("FileLevelOptions");
const Lyx::StaticName kInclusionRulesName("InclusionRules");
const Lyx::StaticName kCdpEnabledName("CdpEnabled");
const Lyx::StaticName kMetaName("Meta");
constinit const DataField<Common::String> kBackupType = MakeDataField<Common::String>(kBackupTypeName);
constinit const DataField<DiskBackupOptions> kDiskLevelOptions =
    MakeDataField<DiskBackupOptions>(kDiskLevelOptionsName);
constinit const DataField<FileBackupOptions> kFileLevelOptions =
    MakeDataField<FileBackupOptions>(kFileLevelOptionsName);
constinit const DataField<CentralizedProtectionRules> kInclusionRules =
    MakeDataField<CentralizedProtectionRules>(kInclusionRulesName);
const FieldDescription kParametersFields[] = {
    kBackupType,
    kDiskLevelOptions,
    kFileLevelOptions,
    kInclusionRules,
    {&kCdpEnabledName, FieldDefault::kBool},
    {&kMetaName, FieldDefault::kArray},
};
const Lyx::RecordDescription kParametersDescription = Lyx::DescribeRecord(kParametersTag, kParametersFields);
constinit Lyx::Util::StaticInstance kParametersDefault(&Lyx::CreateRecordDefault<SpecificProtectionParameters>);

const Common::String kFactoryTag = Lyx::MakeTypeName("Vesk::Dto::FactoryConfigurationParameters");
const Lyx::StaticName kIsFactoryConfigurationName("IsFactoryConfiguration");
const FieldDescription kFactoryFields[] = {{&kIsFactoryConfigurationName, FieldDefault::kBool}};
const Lyx::RecordDescription kFactoryDescription = Lyx::DescribeRecord(kFactoryTag, kFactoryFields);
constinit Lyx::Util::StaticInstance kFactoryDefault(&Lyx::CreateRecordDefault<FactoryConfigurationParameters>);

const bool kRegistered = [] {
  Lyx::RegisterType(kParametersTag, &SpecificProtectionParameters::BuildSchema);
  Lyx::RegisterType(kFactoryTag, &FactoryConfigurationParameters::BuildSchema);
  return true;
}();

}  // namespace

LYX_DECLARED_RECORD_STATICS(SpecificProtectionParameters, kParametersDescription, kParametersDefault)
Common::String SpecificProtectionParameters::GetBackupType() const { return Lyx::GetField(*this, kBackupType); }

LYX_DECLARED_RECORD_STATICS(FactoryConfigurationParameters, kFactoryDescription, kFactoryDefault)

}  // namespace Vesk::Dto
