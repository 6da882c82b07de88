// Item keys as fields of records: one whole unit in the field's object.
#pragma once
#include <cstdint>
#include <memory>

#include "enterprise/managers/vesk/qeb/common/item.h"
#include "enterprise/managers/vesk/qeb/common/item_key.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/serialize/field_table.h"

namespace Vesk::Qeb {

// Writes the key's unit form, made with the default unit factory, through the owned-unit
// writer into the open object; errors of the serializer and the factory pass through.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const ItemKey& value);
// Reads the unit through the owned-unit reader and replaces the key with its conversion. No
// catch of its own: a read that yields no unit throws Common::Error 0xfa000b, and the key is
// then, as on every failure, unchanged.
Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, ItemKey& value);

// Writes the item's unit form (empty base path, default unit factory), or no unit for a null
// pointer, through the owned-unit writer.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const std::shared_ptr<Item>& value);
// Reads the unit through the owned-unit reader: an item made from it, or null when no unit was
// read; the item held before is released. Errors pass through with `value` unchanged.
Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, std::shared_ptr<Item>& value);
// The same for an item held read-only.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const std::shared_ptr<const Item>& value);
Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, std::shared_ptr<const Item>& value);

}  // namespace Vesk::Qeb

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Qeb::ItemKey>();

// An item-key field: an object under the field's key holding the key's unit, with the module
// number 1 of the common types.
template <>
struct Serialization::Codec<Vesk::Qeb::ItemKey> {
  static constexpr uint64_t kModule = 1;
  static const MetaInfo& TypeInfo() { return GetMetaInfo<Vesk::Qeb::ItemKey>(); }
  static void Write(Serializer& serializer, const Key& key, const Vesk::Qeb::ItemKey& value) {
    ObjectScope object(serializer, key);
    serializer << value;
  }
  static void Read(Deserializer& deserializer, const Key& key, Vesk::Qeb::ItemKey& value) {
    DeserializationScope node(deserializer, key);
    deserializer >> value;
  }
};

// An item field: an object under the field's key holding the item's unit or none.
template <>
struct Serialization::Codec<std::shared_ptr<Vesk::Qeb::Item>> {
  static constexpr uint64_t kModule = 0;
  static const MetaInfo& TypeInfo() { return EmptyMetaInfo(); }
  static void Write(Serializer& serializer, const Key& key, const std::shared_ptr<Vesk::Qeb::Item>& value) {
    ObjectScope object(serializer, key);
    serializer << value;
  }
  static void Read(Deserializer& deserializer, const Key& key, std::shared_ptr<Vesk::Qeb::Item>& value) {
    DeserializationScope node(deserializer, key);
    deserializer >> value;
  }
};

// The same for an item held read-only.
template <>
struct Serialization::Codec<std::shared_ptr<const Vesk::Qeb::Item>> {
  static constexpr uint64_t kModule = 0;
  static const MetaInfo& TypeInfo() { return EmptyMetaInfo(); }
  static void Write(Serializer& serializer, const Key& key, const std::shared_ptr<const Vesk::Qeb::Item>& value) {
    ObjectScope object(serializer, key);
    serializer << value;
  }
  static void Read(Deserializer& deserializer, const Key& key, std::shared_ptr<const Vesk::Qeb::Item>& value) {
    DeserializationScope node(deserializer, key);
    deserializer >> value;
  }
};

// An item key in a unit of its own: "Root" with module number 1 and the key's type record.
template <>
struct Lyx::Serialization::UnitForm<Vesk::Qeb::ItemKey> {
  static constexpr uint64_t kModule = 1;
};
