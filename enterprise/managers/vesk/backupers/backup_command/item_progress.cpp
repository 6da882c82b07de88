// The per-item progress records.
#include "enterprise/managers/vesk/backupers/backup_command/item_progress.h"

#include "enterprise/common/lyx/data_field.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/generated/qeb_common.h"
#include "enterprise/serialize/unit_constants.h"

namespace Vesk::Dto {
namespace {

const Serialization::UnitConstants kUnitConstants;

// Class by class: tag, field names, extra trait names and texts, the rows, the default holder.
const Common::String kItemProgressKeyTag = Lyx::MakeTypeName("Vesk::Dto::ItemProgressKey");
const Lyx::StaticName kActivityIDName("ActivityID");
const Lyx::StaticName kItemKeyName("ItemKey");
constinit const Lyx::DataField<Common::Guid> kActivityID = Lyx::MakeDataField<Common::Guid>(kActivityIDName);
constinit const Lyx::DataField<Qeb::ItemKey> kItemKey = Lyx::MakeDataField<Qeb::ItemKey>(kItemKeyName);
const Lyx::FieldDescription kItemProgressKeyFields[] = {kActivityID, kItemKey};
const Lyx::RecordDescription kItemProgressKeyDescription{&kItemProgressKeyTag, kItemProgressKeyFields,
                                                         std::size(kItemProgressKeyFields)};
constinit Lyx::Util::StaticInstance kItemProgressKeyDefault(&Lyx::CreateRecordDefault<ItemProgressKey>);

const Common::String kItemProgressTag = Lyx::MakeTypeName("Vesk::Dto::ItemProgress");
const Lyx::StaticName kKeyName("Key");
const Lyx::StaticName kProgressName("Progress");
const Lyx::StaticName kCompletionResultName("CompletionResult");
const Lyx::StaticName kPrimaryKeyName("PrimaryKey");
const Lyx::StaticName kTypeName("Type");
// The type whose primary key "Key" is.
const Common::String kKeyTypeText = Lyx::MakeTypeName("Vesk::Dto::ItemProgress");
const Lyx::FieldTrait kKeyTraits[] = {{&kPrimaryKeyName, nullptr}, {&kTypeName, &kKeyTypeText}};
constinit const Lyx::DataField<ItemProgressKey> kKey = Lyx::MakeDataField<ItemProgressKey>(kKeyName, kKeyTraits);
constinit const Lyx::DataField<unsigned int> kProgress = Lyx::MakeDataField<unsigned int>(kProgressName);
constinit const Lyx::DataField<Common::Error> kCompletionResult =
    Lyx::MakeDataField<Common::Error>(kCompletionResultName);
const Lyx::FieldDescription kItemProgressFields[] = {kKey, kProgress, kCompletionResult};
const Lyx::RecordDescription kItemProgressDescription{&kItemProgressTag, kItemProgressFields,
                                                      std::size(kItemProgressFields)};
constinit Lyx::Util::StaticInstance kItemProgressDefault(&Lyx::CreateRecordDefault<ItemProgress>);

const bool kRegistered = [] {
  Lyx::RegisterType(kItemProgressKeyTag, &ItemProgressKey::BuildSchema);
  Lyx::RegisterType(kItemProgressTag, &ItemProgress::BuildSchema);
  return true;
}();

}  // namespace

const Lyx::RecordDescription& ItemProgressKey::Description() { return kItemProgressKeyDescription; }
const Lyx::Util::StaticInstance& ItemProgressKey::DefaultHolder() { return kItemProgressKeyDefault; }
Common::Guid ItemProgressKey::GetActivityID() const { return Lyx::GetField(*this, kActivityID); }
void ItemProgressKey::SetActivityID(const Common::Guid& value) { Lyx::SetField(*this, kActivityID, value); }
bool ItemProgressKey::HasActivityID() const { return Lyx::HasField(*this, kActivityID); }
Qeb::ItemKey ItemProgressKey::GetItemKey() const { return Lyx::GetField(*this, kItemKey); }
void ItemProgressKey::SetItemKey(const Qeb::ItemKey& value) { Lyx::SetField(*this, kItemKey, value); }
bool ItemProgressKey::HasItemKey() const { return Lyx::HasField(*this, kItemKey); }
const Lyx::StaticName& ItemProgressKey::ActivityIDName() { return kActivityIDName; }
const Common::String& ItemProgressKey::TypeName() { return kItemProgressKeyTag; }

const Lyx::RecordDescription& ItemProgress::Description() { return kItemProgressDescription; }
const Lyx::Util::StaticInstance& ItemProgress::DefaultHolder() { return kItemProgressDefault; }
ItemProgressKey ItemProgress::GetKey() const { return Lyx::GetField(*this, kKey); }
void ItemProgress::SetKey(const ItemProgressKey& value) { Lyx::SetField(*this, kKey, value); }
bool ItemProgress::HasKey() const { return Lyx::HasField(*this, kKey); }
unsigned int ItemProgress::GetProgress() const { return Lyx::GetField(*this, kProgress); }
void ItemProgress::SetProgress(const unsigned int& value) { Lyx::SetField(*this, kProgress, value); }
bool ItemProgress::HasProgress() const { return Lyx::HasField(*this, kProgress); }
Common::Error ItemProgress::GetCompletionResult() const { return Lyx::GetField(*this, kCompletionResult); }
void ItemProgress::SetCompletionResult(const Common::Error& value) {
  Lyx::SetField(*this, kCompletionResult, value);
}
bool ItemProgress::HasCompletionResult() const { return Lyx::HasField(*this, kCompletionResult); }
const Lyx::StaticName& ItemProgress::KeyName() { return kKeyName; }
const Common::String& ItemProgress::TypeName() { return kItemProgressTag; }

}  // namespace Vesk::Dto
