// Reaching the holder of an in-memory unit from its tag, without a visit.
//
//   if (unit.InMemoryTag() != 0) {
//     return Lyx::Detail::WithObject(unit, [](const auto& object) { return Size(object.GetValue()); });
//   }
#pragma once
#include <cstdint>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/common/lyx/array_value_holder.h"
#include "enterprise/common/lyx/composite_value_holder.h"
#include "enterprise/common/lyx/object.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/value_holder.h"
#include "enterprise/common/lyx/value_type_index.h"

namespace Lyx::Detail {

// Calls `f` with `unit` as the Lyx::Object its in-memory tag names and returns what it returns;
// every call of `f` must return the same type. `unit.InMemoryTag()` must not be 0.
template <typename F>
decltype(auto) WithObject(const View::Unit& unit, F&& f) {
  switch (unit.InMemoryTag()) {
    case InMemoryTag(ValueTypeIndex::kNil):
      return f(static_cast<const Object<NilValueHolder>&>(unit));
    case InMemoryTag(ValueTypeIndex::kBoolean):
      return f(static_cast<const Object<ScalarValueHolder<bool>>&>(unit));
    case InMemoryTag(ValueTypeIndex::kByte):
      return f(static_cast<const Object<ScalarValueHolder<unsigned char>>&>(unit));
    case InMemoryTag(ValueTypeIndex::kSByte):
      return f(static_cast<const Object<ScalarValueHolder<signed char>>&>(unit));
    case InMemoryTag(ValueTypeIndex::kWord):
      return f(static_cast<const Object<ScalarValueHolder<unsigned short>>&>(unit));
    case InMemoryTag(ValueTypeIndex::kSWord):
      return f(static_cast<const Object<ScalarValueHolder<short>>&>(unit));
    case InMemoryTag(ValueTypeIndex::kDWord):
      return f(static_cast<const Object<ScalarValueHolder<unsigned int>>&>(unit));
    case InMemoryTag(ValueTypeIndex::kSDWord):
      return f(static_cast<const Object<ScalarValueHolder<int>>&>(unit));
    case InMemoryTag(ValueTypeIndex::kQWord):
      return f(static_cast<const Object<ScalarValueHolder<unsigned long long>>&>(unit));
    case InMemoryTag(ValueTypeIndex::kSQWord):
      return f(static_cast<const Object<ScalarValueHolder<long long>>&>(unit));
    case InMemoryTag(ValueTypeIndex::kDouble):
      return f(static_cast<const Object<ScalarValueHolder<double>>&>(unit));
    case InMemoryTag(ValueTypeIndex::kBlob):
      return f(static_cast<const Object<ComplexValueHolder<ByteArray>>&>(unit));
    case InMemoryTag(ValueTypeIndex::kGuid):
      return f(static_cast<const Object<ComplexValueHolder<Common::Guid>>&>(unit));
    case InMemoryTag(ValueTypeIndex::kString):
      return f(static_cast<const Object<ComplexValueHolder<Common::String>>&>(unit));
    case InMemoryTag(ValueTypeIndex::kError):
      return f(static_cast<const Object<ComplexValueHolder<Common::Error>>&>(unit));
    case InMemoryTag(ValueTypeIndex::kArray):
      return f(static_cast<const Object<ArrayValueHolder>&>(unit));
    default:
      // Only Lyx::Object sets a tag, one of the 17 above.
      return f(static_cast<const Object<CompositeValueHolder>&>(unit));
  }
}

// The read-only value interface of a holder, as a visit hands it over.
inline const View::NilValue& AsView(const NilValueHolder& value) { return value; }
template <typename T>
const View::ScalarValue<T>& AsView(const ScalarValueHolder<T>& value) {
  return value;
}
template <typename T>
const View::ComplexValue<T>& AsView(const ComplexValueHolder<T>& value) {
  return value;
}
inline const View::ArrayValue& AsView(const ArrayValueHolder& value) { return value; }
inline const View::CompositeValue& AsView(const CompositeValueHolder& value) { return value; }

}  // namespace Lyx::Detail
