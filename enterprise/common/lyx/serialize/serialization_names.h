// The object names and trait names of the unit form of serialized data, shared by the
// object-model serializer and deserializer.
#pragma once
#include "enterprise/common/lyx/static_name.h"

namespace Lyx::Serialization::Names {

// Reserved object names: containers, optional values and pointers.
inline constexpr char kVector[] = "vector";
inline constexpr char kList[] = "list";
inline constexpr char kSet[] = "set";
inline constexpr char kMultimap[] = "multimap";
inline constexpr char kMap[] = "map";
inline constexpr char kOptionalType[] = "optional_type";
inline constexpr char kOptional[] = "optional";
inline constexpr char kCheckedType[] = "checked_type";
inline constexpr char kSharedPtr[] = "shared_ptr";
inline constexpr char kAutoPtr[] = "auto_ptr";
inline constexpr char kRawPtr[] = "raw_ptr";
// Member names with a meaning of their own.
inline constexpr char kItem[] = "item";
inline constexpr char kPtrValue[] = "ptr_value";
inline constexpr char kPtrMark[] = "ptr_mark";
inline constexpr char kIsNull[] = "is_null";
inline constexpr char kIsInit[] = "is_init";
inline constexpr char kValue[] = "value";
inline constexpr char kClassId[] = "ClassID";
inline constexpr char kObject[] = "Object";
inline constexpr char kRoot[] = "Root";

// Traits of the unit form.
inline const StaticName kVersionTrait("Version");
inline const StaticName kIsContainerTrait("IsContainer");
inline const StaticName kIsOptionalTrait("IsOptional");
inline const StaticName kIsRecursiveTrait("IsRecursive");
inline const StaticName kIsReferenceTrait("IsReference");
inline const StaticName kIsPolymorphTrait("IsPolymorph");
inline const StaticName kPtrMarkTrait("ptr_mark");
inline const StaticName kIsEmptyTrait("IsEmpty");
inline const StaticName kValueProperty("value");

// The type names under which the object-model serializer and deserializer register their
// object-model interfaces.
inline constexpr char kLyxAwareSerializerType[] = "PN3Lyx13Serialization18LyxAwareSerializerE";
inline constexpr char kLyxAwareDeserializerType[] = "PN3Lyx13Serialization20LyxAwareDeserializerE";
// A container-aware interface, which the object-model serializer does not offer.
inline constexpr char kContainerAwareSerializerType[] = "PN13Serialization24ContainerAwareSerializerE";

}  // namespace Lyx::Serialization::Names
