// The Get, Set and Has accessors of one field of a data object, for data classes to call.
//
//   unsigned int Count() const { return Lyx::GetFieldValue<unsigned int>(*this, "Count"); }
//   void SetCount(unsigned int value) { Lyx::SetFieldValue(*this, "Count", value); }
//   bool HasCount() const { return Lyx::HasFieldValue(*this, "Count"); }
//
// Get and Set first remove the field's "Nil" mark, so Has is true after either.
#pragma once
#include <memory>
#include <type_traits>

#include "enterprise/common/lyx/data_accessor.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/lyx/value_setter.h"

namespace Lyx {
namespace Detail {

// A new unit of T's kind holding `value`, made by `factory`.
inline std::unique_ptr<Construction::Unit> CreateValueUnit(const Construction::UnitFactory& factory, bool value) {
  return factory.CreateBoolean(value);
}
inline std::unique_ptr<Construction::Unit> CreateValueUnit(const Construction::UnitFactory& factory,
                                                           unsigned char value) {
  return factory.CreateByte(value);
}
inline std::unique_ptr<Construction::Unit> CreateValueUnit(const Construction::UnitFactory& factory,
                                                           unsigned short value) {
  return factory.CreateWord(value);
}
inline std::unique_ptr<Construction::Unit> CreateValueUnit(const Construction::UnitFactory& factory, short value) {
  return factory.CreateSWord(value);
}
inline std::unique_ptr<Construction::Unit> CreateValueUnit(const Construction::UnitFactory& factory,
                                                           unsigned int value) {
  return factory.CreateDWord(value);
}
inline std::unique_ptr<Construction::Unit> CreateValueUnit(const Construction::UnitFactory& factory, int value) {
  return factory.CreateSDWord(value);
}
inline std::unique_ptr<Construction::Unit> CreateValueUnit(const Construction::UnitFactory& factory,
                                                           unsigned long long value) {
  return factory.CreateQWord(value);
}
inline std::unique_ptr<Construction::Unit> CreateValueUnit(const Construction::UnitFactory& factory,
                                                           long long value) {
  return factory.CreateSQWord(value);
}
inline std::unique_ptr<Construction::Unit> CreateValueUnit(const Construction::UnitFactory& factory, double value) {
  return factory.CreateDouble(value);
}
inline std::unique_ptr<Construction::Unit> CreateValueUnit(const Construction::UnitFactory& factory,
                                                           const ByteArray& value) {
  return factory.CreateBlob(value);
}
inline std::unique_ptr<Construction::Unit> CreateValueUnit(const Construction::UnitFactory& factory,
                                                           const Common::Guid& value) {
  return factory.CreateGuid(value);
}
inline std::unique_ptr<Construction::Unit> CreateValueUnit(const Construction::UnitFactory& factory,
                                                           const Common::String& value) {
  return factory.CreateString(value);
}
inline std::unique_ptr<Construction::Unit> CreateValueUnit(const Construction::UnitFactory& factory,
                                                           const Common::Error& value) {
  return factory.CreateError(value);
}

}  // namespace Detail

// The field `name` of `object` as T (a copy for complex types). A missing property goes to
// the object's handler as PropertyNotFound, a unit of another kind as PropertyTypeMismatch;
// when the handler returns the result is T's zero value (an empty text for strings). Throws
// as the object's Branch and Handler do.
template <typename T>
T GetFieldValue(const PlainObject& object, const StaticName& name) {
  using Tag = Util::Detail::ValueTagOfT<T>;
  using Policy = Util::Detail::TypeMismatchHandlers::ReportError<T, Tag>;
  using Getter = Util::Detail::UnitValueGetter<T, Tag, Policy>;
  Construction::Unit& branch = object.Branch();
  UnmarkNil(branch, name);
  const Construction::Property* property = Util::FindProperty(branch, name);
  if (property == nullptr) {
    object.Handler().PropertyNotFound(name);
    return T{};
  }
  if constexpr (std::is_same_v<Tag, Util::Detail::ScalarValueTag>) {
    T result{};
    Getter getter(result, object.Handler(), name, T{});
    View::Detail::UnitVisitorAdaptor<Getter> reader(getter);
    property->GetValue().Accept(reader);
    return result;
  } else {
    static const T kZero{};
    const T* result = nullptr;
    Getter getter(result, object.Handler(), name, &kZero);
    View::Detail::UnitVisitorAdaptor<Getter> reader(getter);
    property->GetValue().Accept(reader);
    return *result;
  }
}

// Sets the field `name` of `object` to `value`: into its unit when the property exists (a
// unit of another kind throws Lyx::ModuleError 0xfa000a and is unchanged), otherwise as a new
// property made with the object's factory.
template <typename T>
void SetFieldValue(const PlainObject& object, const StaticName& name, const T& value) {
  Construction::Unit& branch = object.Branch();
  UnmarkNil(branch, name);
  Construction::Property* property = Util::FindProperty(branch, name);
  if (property != nullptr) {
    Util::SetValue(property->GetValue(), value);
    return;
  }
  const Construction::UnitFactory& factory = object.Factory();
  Util::AddProperty(branch, name, Detail::CreateValueUnit(factory, value), factory);
}

// True when the field `name` exists and is not marked "Nil".
inline bool HasFieldValue(const PlainObject& object, const StaticName& name) {
  return HasValue(ConstDataAccessor(&object.Branch())[name]);
}

}  // namespace Lyx
