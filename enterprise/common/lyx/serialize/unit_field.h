// Object-model units as fields of records with a field table: the field's object holds the
// unit handed over whole.
//
//   struct Details { std::unique_ptr<Lyx::Construction::Unit> Options; };
//   ... Field("Options", &Details::Options) ...
#pragma once
#include <cstdint>
#include <memory>

#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/serialize/plain_object_serialization.h"
#include "enterprise/serialize/field_table.h"

// An owned unit: F { the unit } through the owned-unit writer, no unit at all for a null
// member. Reading replaces the member by the unit read, or empties it when none is read.
template <>
struct Serialization::Codec<std::unique_ptr<Lyx::Construction::Unit>> {
  static constexpr uint64_t kModule = 0;
  static const MetaInfo& TypeInfo() { return EmptyMetaInfo(); }
  static void Write(Serializer& serializer, const Key& key, const std::unique_ptr<Lyx::Construction::Unit>& value) {
    ObjectScope field(serializer, key);
    Lyx::Serialization::WriteOwnedUnit(serializer, value);
  }
  static void Read(Deserializer& deserializer, const Key& key, std::unique_ptr<Lyx::Construction::Unit>& value) {
    DeserializationScope field(deserializer, key);
    Lyx::Serialization::ReadOwnedUnit(deserializer, value);
  }
};

// A shared read-only unit: F { the unit } through the shared-unit writer ("is_empty" true for a
// null member outside the object model). Reading replaces the member once the unit is read,
// by null when the node says empty; a failure leaves it as it was.
template <>
struct Serialization::Codec<std::shared_ptr<const Lyx::View::Unit>> {
  static constexpr uint64_t kModule = 0;
  static const MetaInfo& TypeInfo() { return EmptyMetaInfo(); }
  static void Write(Serializer& serializer, const Key& key, const std::shared_ptr<const Lyx::View::Unit>& value) {
    ObjectScope field(serializer, key);
    Lyx::Serialization::WriteSharedUnit(serializer, value);
  }
  static void Read(Deserializer& deserializer, const Key& key, std::shared_ptr<const Lyx::View::Unit>& value) {
    DeserializationScope field(deserializer, key);
    Lyx::Serialization::ReadSharedUnit(deserializer, value);
  }
};
