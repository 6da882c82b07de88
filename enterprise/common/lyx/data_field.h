// Typed rows of a data class's field table, and the Get, Set and Has accessors over a row.
//
//   const Lyx::StaticName kProgressName("Progress");
//   constinit const Lyx::DataField<unsigned int> kProgress = Lyx::MakeDataField<unsigned int>(kProgressName);
//   const Lyx::FieldDescription kFields[] = {kKey, kProgress};   // the class's rows in order
//   unsigned int ItemProgress::GetProgress() const { return Lyx::GetField(*this, kProgress); }
//
// The row's type gives the default of its unit and its accessor form: scalars (GUID, text,
// unsigned 32-bit, signed 64-bit, boolean, error) in place; a data class as a view into the
// object's tree, set by copy; a vector (texts or data objects), a record with a unit form and
// 8-bit text (a string unit read and written as UTF-8) through their units under "Root". Getters and setters first remove the field's "Nil" mark.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/common/lyx/declared_record.h"
#include "enterprise/common/lyx/error_handler.h"
#include "enterprise/common/lyx/field_access.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"

namespace Lyx {

// A row whose accessors take and give a T.
template <typename T>
struct DataField : FieldDescription {};

namespace Detail {

template <typename T>
struct IsVector : std::false_type {};
template <typename X, typename A>
struct IsVector<std::vector<X, A>> : std::true_type {};

template <typename T>
constexpr bool kIsDataObject = std::is_base_of_v<BaseObject, T>;

// Read and set through its unit under "Root", as a record is: a vector, a record with a unit
// form, or 8-bit text.
template <typename T>
constexpr bool kThroughUnit = IsVector<T>::value || Serialization::UnitRecord<T> || std::is_same_v<T, std::string>;

template <typename T>
std::unique_ptr<Construction::Unit> DefaultRecordUnit(const Construction::UnitFactory& factory) {
  return Serialization::SerializeToUnit(T{}, factory);
}

template <typename T>
constexpr FieldDescription DescribeField(const StaticName& name, const FieldTrait* traits, size_t count) {
  FieldDescription row{&name, FieldDefault::kAnyUnit};
  row.traits = traits;
  row.trait_count = count;
  if constexpr (std::is_same_v<T, Common::Guid>) {
    row.value = FieldDefault::kGuid;
  } else if constexpr (std::is_same_v<T, Common::String> || std::is_same_v<T, std::string>) {
    row.value = FieldDefault::kString;
  } else if constexpr (std::is_same_v<T, unsigned int>) {
    row.value = FieldDefault::kDWord;
  } else if constexpr (std::is_same_v<T, long long>) {
    row.value = FieldDefault::kSQWord;
  } else if constexpr (std::is_same_v<T, bool>) {
    row.value = FieldDefault::kBool;
  } else if constexpr (std::is_same_v<T, Common::Error>) {
    row.value = FieldDefault::kError;
  } else if constexpr (IsVector<T>::value) {
    row.value = FieldDefault::kArray;
  } else if constexpr (kIsDataObject<T>) {
    row.value = FieldDefault::kRecord;
    row.record = &T::BuildSchema;
  } else {
    static_assert(Serialization::UnitRecord<T>, "a field type needs a scalar kind, a data class or a unit form");
    row.value = FieldDefault::kStructure;
    row.structure = &DefaultRecordUnit<T>;
  }
  return row;
}

}  // namespace Detail

template <typename T>
constexpr DataField<T> MakeDataField(const StaticName& name) {
  return {Detail::DescribeField<T>(name, nullptr, 0)};
}
// A row whose unit also carries `traits` after "Nil".
template <typename T, size_t N>
constexpr DataField<T> MakeDataField(const StaticName& name, const FieldTrait (&traits)[N]) {
  return {Detail::DescribeField<T>(name, traits, N)};
}

// The field's value. A missing property goes to the object's handler as PropertyNotFound, a
// scalar of another kind as PropertyTypeMismatch, a unit its reader refuses as
// PropertyProcessingError; when the handler returns the result is the fail-safe value: zero or
// empty, a default record, or a new standalone object made with the object's factory. A data
// object is a view sharing the object's tree. Throws as the object's Branch does.
template <typename T>
T GetField(const PlainObject& object, const DataField<T>& field) {
  const StaticName& name = *field.name;
  if constexpr (Detail::kIsDataObject<T>) {
    Construction::Unit& branch = object.Branch();
    UnmarkNil(branch, name);
    Construction::Property* property = Util::FindProperty(branch, name);
    if (property == nullptr) {
      object.Handler().PropertyNotFound(name);
      return T(object.Factory(), nullptr);
    }
    return T(PlainObjectData(object.Root(), &property->GetValue(), object.Factory(), &object.Handler()));
  } else if constexpr (Detail::kThroughUnit<T>) {
    Construction::Unit& branch = object.Branch();
    UnmarkNil(branch, name);
    const Construction::Property* property = Util::FindProperty(branch, name);
    if (property == nullptr) {
      object.Handler().PropertyNotFound(name);
      return T{};
    }
    T result{};
    try {
      Serialization::DeserializeFromUnit(property->GetValue(), result, object.Factory());
    } catch (const Common::Error& error) {
      object.Handler().PropertyProcessingError(name, error);
      return T{};
    }
    return result;
  } else {
    return GetFieldValue<T>(object, name);
  }
}

// Sets the field: a scalar in place (a unit of another kind throws Lyx::ModuleError 0xfa000a),
// a data object as a deep copy of its unit with its own traits only, a vector or record as its
// new unit carrying the old unit's traits (but "IsEmpty" and "ptr_mark") that it lacks. On a
// failure the field keeps its unit; its "Nil" mark is gone.
template <typename T>
void SetField(const PlainObject& object, const DataField<T>& field, const T& value) {
  const StaticName& name = *field.name;
  if constexpr (Detail::kIsDataObject<T>) {
    Construction::Unit& branch = object.Branch();
    UnmarkNil(branch, name);
    Util::AddProperty(branch, name, value.Copy(), object.Factory());
  } else if constexpr (Detail::kThroughUnit<T>) {
    Construction::Unit& branch = object.Branch();
    UnmarkNil(branch, name);
    SetObjectProperty(value, branch, name, object.Factory());
  } else {
    SetFieldValue(object, name, value);
  }
}

// True when the field exists and is not marked "Nil"; changes nothing.
inline bool HasField(const PlainObject& object, const FieldDescription& field) {
  return HasFieldValue(object, *field.name);
}

}  // namespace Lyx
