// Item keys as fields of records.
#include "enterprise/generated/qeb_common.h"

#include <memory>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/localized_text.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/serialize/plain_object_serialization.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/managers/vesk/qeb/common/item_key_unit.h"
#include "enterprise/serialize/unit_constants.h"

namespace {

// The object model's error of a missing unit.
constexpr uint32_t kErrorNoUnit = 0xfa000b;

const Serialization::UnitConstants kUnitConstants;
const Serialization::MetaInfo kItemKeyRecord =
    Serialization::MakeTypeRecord("Vesk::Qeb::ItemKey", {{"PrimaryKey", Serialization::kNilValue, ""}});
const Serialization::MetaInfo kItemIdRecord = Serialization::MakeTypeRecord("Vesk::Qeb::ItemID");

}  // namespace

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Qeb::ItemKey>() {
  return kItemKeyRecord;
}

namespace Vesk::Qeb {

Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const ItemKey& value) {
  const std::unique_ptr<Lyx::Construction::Unit> unit = ItemKey2Unit(value, Lyx::GetDefaultUnitFactory());
  Lyx::Serialization::WriteOwnedUnit(serializer, unit);
  return serializer;
}

Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, ItemKey& value) {
  std::unique_ptr<Lyx::Construction::Unit> unit;
  Lyx::Serialization::ReadOwnedUnit(deserializer, unit);
  // Outside input may hold an empty unit; the conversion needs one.
  if (unit == nullptr) {
    throw Common::Error(kErrorNoUnit, Common::LookupLocalizedText(Common::Texts::kLyxNullItem), COMMON_ERROR_LOCATION());
  }
  value = Unit2ItemKey(*unit);
  return deserializer;
}

namespace {

// The object-model serializer takes the item's unit over, made with its own factory.
void WriteItem(Serialization::Serializer& serializer, const Item* item) {
  const Lyx::Construction::UnitFactory* hand_over = Lyx::Serialization::HandOverFactory(serializer);
  std::unique_ptr<Lyx::Construction::Unit> unit;
  if (item != nullptr) {
    unit = Item2Unit(*item, Common::String(), hand_over != nullptr ? *hand_over : Lyx::GetDefaultUnitFactory());
  }
  Lyx::Serialization::TakeOwnedUnit(serializer, std::move(unit));
}

// Null when no unit was read. The item is made from the unit where it stands in the tree read.
std::unique_ptr<Item> ReadItem(Serialization::Deserializer& deserializer) {
  return Lyx::Serialization::ReadUnitInPlace(deserializer, [](const Lyx::View::Unit* unit) -> std::unique_ptr<Item> {
    if (unit == nullptr) return nullptr;
    return Unit2Item(*unit, Lyx::GetDefaultUnitFactory());
  });
}

}  // namespace

Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const std::shared_ptr<Item>& value) {
  WriteItem(serializer, value.get());
  return serializer;
}

Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, std::shared_ptr<Item>& value) {
  value = ReadItem(deserializer);
  return deserializer;
}

Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const std::shared_ptr<const Item>& value) {
  WriteItem(serializer, value.get());
  return serializer;
}

Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, std::shared_ptr<const Item>& value) {
  value = ReadItem(deserializer);
  return deserializer;
}

}  // namespace Vesk::Qeb
