// The backup command's description of a run.
#include "enterprise/managers/vesk/backupers/backup_command/backup_command_description.h"

#include "enterprise/common/lyx/data_field.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/generated/qeb_common.h"
#include "enterprise/serialize/unit_constants.h"

namespace Vesk::Backup {
namespace {

using Texts = std::vector<Common::String>;

const Serialization::UnitConstants kUnitConstants;

// Class by class: tag, field names, the rows, the default holder.
const Common::String kItemInfoTag = Lyx::MakeTypeName("Vesk::Backup::ItemInfo");
const Lyx::StaticName kItemBackupTypeName("BackupType");
const Lyx::StaticName kItemPathesName("ItemPathes");
const Lyx::StaticName kItemPathName("ItemPath");
const Lyx::StaticName kItemKeyName("ItemKey");
constinit const Lyx::DataField<Common::String> kItemBackupType = Lyx::MakeDataField<Common::String>(kItemBackupTypeName);
constinit const Lyx::DataField<Texts> kItemPathes = Lyx::MakeDataField<Texts>(kItemPathesName);
constinit const Lyx::DataField<Common::String> kItemPath = Lyx::MakeDataField<Common::String>(kItemPathName);
constinit const Lyx::DataField<Qeb::ItemKey> kItemKey = Lyx::MakeDataField<Qeb::ItemKey>(kItemKeyName);
const Lyx::FieldDescription kItemInfoFields[] = {kItemBackupType, kItemPathes, kItemPath, kItemKey};
const Lyx::RecordDescription kItemInfoDescription{&kItemInfoTag, kItemInfoFields, std::size(kItemInfoFields)};
constinit Lyx::Util::StaticInstance kItemInfoDefault(&Lyx::CreateRecordDefault<ItemInfo>);

const Common::String kPersistentDataTag = Lyx::MakeTypeName("Vesk::Backup::PersistentData");
const Lyx::StaticName kPersistentSourcesName("Sources");
constinit const Lyx::DataField<Texts> kPersistentSources = Lyx::MakeDataField<Texts>(kPersistentSourcesName);
const Lyx::FieldDescription kPersistentDataFields[] = {kPersistentSources};
const Lyx::RecordDescription kPersistentDataDescription{&kPersistentDataTag, kPersistentDataFields,
                                                        std::size(kPersistentDataFields)};
constinit Lyx::Util::StaticInstance kPersistentDataDefault(&Lyx::CreateRecordDefault<PersistentData>);

const Common::String kDescriptionTag = Lyx::MakeTypeName("Vesk::Backup::BackupCommandDescription");
const Lyx::StaticName kBackupPlanIDName("BackupPlanID");
const Lyx::StaticName kBackupFrameIDName("BackupFrameID");
const Lyx::StaticName kSourcesName("Sources");
const Lyx::StaticName kArchiveNameName("ArchiveName");
const Lyx::StaticName kArchiveLocationName("ArchiveLocation");
const Lyx::StaticName kCommentsName("Comments");
const Lyx::StaticName kBackupPlanNameName("BackupPlanName");
const Lyx::StaticName kBackupTypeName("BackupType");
const Lyx::StaticName kPersistentName("Persistent");
constinit const Lyx::DataField<Common::Guid> kBackupPlanID = Lyx::MakeDataField<Common::Guid>(kBackupPlanIDName);
constinit const Lyx::DataField<Common::String> kBackupFrameID = Lyx::MakeDataField<Common::String>(kBackupFrameIDName);
constinit const Lyx::DataField<std::vector<ItemInfo>> kSources = Lyx::MakeDataField<std::vector<ItemInfo>>(kSourcesName);
constinit const Lyx::DataField<Common::String> kArchiveName = Lyx::MakeDataField<Common::String>(kArchiveNameName);
constinit const Lyx::DataField<Common::String> kArchiveLocation =
    Lyx::MakeDataField<Common::String>(kArchiveLocationName);
constinit const Lyx::DataField<Common::String> kComments = Lyx::MakeDataField<Common::String>(kCommentsName);
constinit const Lyx::DataField<Common::String> kBackupPlanName = Lyx::MakeDataField<Common::String>(kBackupPlanNameName);
constinit const Lyx::DataField<unsigned int> kBackupType = Lyx::MakeDataField<unsigned int>(kBackupTypeName);
constinit const Lyx::DataField<PersistentData> kPersistent = Lyx::MakeDataField<PersistentData>(kPersistentName);
const Lyx::FieldDescription kDescriptionFields[] = {kBackupPlanID, kBackupFrameID, kSources,
                                                    kArchiveName,  kArchiveLocation, kComments,
                                                    kBackupPlanName, kBackupType,  kPersistent};
const Lyx::RecordDescription kDescriptionDescription{&kDescriptionTag, kDescriptionFields,
                                                     std::size(kDescriptionFields)};
constinit Lyx::Util::StaticInstance kDescriptionDefault(&Lyx::CreateRecordDefault<BackupCommandDescription>);

const bool kRegistered = [] {
  Lyx::RegisterType(kItemInfoTag, &ItemInfo::BuildSchema);
  Lyx::RegisterType(kPersistentDataTag, &PersistentData::BuildSchema);
  Lyx::RegisterType(kDescriptionTag, &BackupCommandDescription::BuildSchema);
  return true;
}();

}  // namespace

const Lyx::RecordDescription& ItemInfo::Description() { return kItemInfoDescription; }
const Lyx::Util::StaticInstance& ItemInfo::DefaultHolder() { return kItemInfoDefault; }
Common::String ItemInfo::GetBackupType() const { return Lyx::GetField(*this, kItemBackupType); }
void ItemInfo::SetBackupType(const Common::String& value) { Lyx::SetField(*this, kItemBackupType, value); }
bool ItemInfo::HasBackupType() const { return Lyx::HasField(*this, kItemBackupType); }
Texts ItemInfo::GetItemPathes() const { return Lyx::GetField(*this, kItemPathes); }
void ItemInfo::SetItemPathes(const Texts& value) { Lyx::SetField(*this, kItemPathes, value); }
bool ItemInfo::HasItemPathes() const { return Lyx::HasField(*this, kItemPathes); }
Common::String ItemInfo::GetItemPath() const { return Lyx::GetField(*this, kItemPath); }
void ItemInfo::SetItemPath(const Common::String& value) { Lyx::SetField(*this, kItemPath, value); }
bool ItemInfo::HasItemPath() const { return Lyx::HasField(*this, kItemPath); }
Qeb::ItemKey ItemInfo::GetItemKey() const { return Lyx::GetField(*this, kItemKey); }
void ItemInfo::SetItemKey(const Qeb::ItemKey& value) { Lyx::SetField(*this, kItemKey, value); }
bool ItemInfo::HasItemKey() const { return Lyx::HasField(*this, kItemKey); }

const Lyx::RecordDescription& PersistentData::Description() { return kPersistentDataDescription; }
const Lyx::Util::StaticInstance& PersistentData::DefaultHolder() { return kPersistentDataDefault; }
bool PersistentData::HasSources() const { return Lyx::HasField(*this, kPersistentSources); }

const Lyx::RecordDescription& BackupCommandDescription::Description() { return kDescriptionDescription; }
const Lyx::Util::StaticInstance& BackupCommandDescription::DefaultHolder() { return kDescriptionDefault; }
Common::Guid BackupCommandDescription::GetBackupPlanID() const { return Lyx::GetField(*this, kBackupPlanID); }
void BackupCommandDescription::SetBackupPlanID(const Common::Guid& value) { Lyx::SetField(*this, kBackupPlanID, value); }
bool BackupCommandDescription::HasBackupPlanID() const { return Lyx::HasField(*this, kBackupPlanID); }
Common::String BackupCommandDescription::GetBackupFrameID() const { return Lyx::GetField(*this, kBackupFrameID); }
void BackupCommandDescription::SetBackupFrameID(const Common::String& value) {
  Lyx::SetField(*this, kBackupFrameID, value);
}
bool BackupCommandDescription::HasBackupFrameID() const { return Lyx::HasField(*this, kBackupFrameID); }
std::vector<ItemInfo> BackupCommandDescription::GetSources() const { return Lyx::GetField(*this, kSources); }
void BackupCommandDescription::SetSources(const std::vector<ItemInfo>& value) { Lyx::SetField(*this, kSources, value); }
bool BackupCommandDescription::HasSources() const { return Lyx::HasField(*this, kSources); }
Common::String BackupCommandDescription::GetArchiveName() const { return Lyx::GetField(*this, kArchiveName); }
void BackupCommandDescription::SetArchiveName(const Common::String& value) { Lyx::SetField(*this, kArchiveName, value); }
bool BackupCommandDescription::HasArchiveName() const { return Lyx::HasField(*this, kArchiveName); }
Common::String BackupCommandDescription::GetArchiveLocation() const { return Lyx::GetField(*this, kArchiveLocation); }
void BackupCommandDescription::SetArchiveLocation(const Common::String& value) {
  Lyx::SetField(*this, kArchiveLocation, value);
}
bool BackupCommandDescription::HasArchiveLocation() const { return Lyx::HasField(*this, kArchiveLocation); }
Common::String BackupCommandDescription::GetComments() const { return Lyx::GetField(*this, kComments); }
void BackupCommandDescription::SetComments(const Common::String& value) { Lyx::SetField(*this, kComments, value); }
bool BackupCommandDescription::HasComments() const { return Lyx::HasField(*this, kComments); }
Common::String BackupCommandDescription::GetBackupPlanName() const { return Lyx::GetField(*this, kBackupPlanName); }
void BackupCommandDescription::SetBackupPlanName(const Common::String& value) {
  Lyx::SetField(*this, kBackupPlanName, value);
}
bool BackupCommandDescription::HasBackupPlanName() const { return Lyx::HasField(*this, kBackupPlanName); }
unsigned int BackupCommandDescription::GetBackupType() const { return Lyx::GetField(*this, kBackupType); }
void BackupCommandDescription::SetBackupType(const unsigned int& value) { Lyx::SetField(*this, kBackupType, value); }
bool BackupCommandDescription::HasBackupType() const { return Lyx::HasField(*this, kBackupType); }
PersistentData BackupCommandDescription::GetPersistent() const { return Lyx::GetField(*this, kPersistent); }
void BackupCommandDescription::SetPersistent(const PersistentData& value) { Lyx::SetField(*this, kPersistent, value); }
bool BackupCommandDescription::HasPersistent() const { return Lyx::HasField(*this, kPersistent); }

}  // namespace Vesk::Backup
