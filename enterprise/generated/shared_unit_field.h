// Fields that hold a read-only object-model unit: an object under the field's key with the
// unit inside, written and read by the shared-unit writer and reader.
#pragma once
#include <cstdint>
#include <memory>

#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/serialize/plain_object_serialization.h"
#include "enterprise/serialize/field_table.h"

// No module switch and no type record on the key. The object-model serializer takes the unit
// whole, any other gets "is_empty" and the byte form in "value". Reading replaces the pointer
// with the unit read, null for an empty one; a failure leaves it as it was.
template <>
struct Serialization::Codec<std::shared_ptr<const Lyx::View::Unit>> {
  static constexpr uint64_t kModule = 0;
  static const MetaInfo& TypeInfo() { return EmptyMetaInfo(); }
  static void Write(Serializer& serializer, const Key& key, const std::shared_ptr<const Lyx::View::Unit>& value) {
    ObjectScope object(serializer, key);
    Lyx::Serialization::WriteSharedUnit(serializer, value);
  }
  static void Read(Deserializer& deserializer, const Key& key, std::shared_ptr<const Lyx::View::Unit>& value) {
    DeserializationScope node(deserializer, key);
    Lyx::Serialization::ReadSharedUnit(deserializer, value);
  }
};
