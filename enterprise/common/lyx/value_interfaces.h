// Value interfaces of the nil, scalar and complex kinds in the three layers, and the kind of
// each value type.
//
// A layer's class derives from the class of the layer before: Construction from Modification
// from View. A holder implementing the Construction class serves all three layers at once.
#pragma once
#include <cstdint>

#include "core/common/string.h"
#include "enterprise/common/lyx/detail/non_copyable.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/value_type_index.h"

namespace Lyx {

// The kind of a value type: the ten scalar types, ByteArray, Common::Guid, Common::String and
// Common::Error. Other types have no kind.
template <typename T>
struct ValueTypeIndexOf;

#define LYX_VALUE_TYPE_INDEX_OF(type, kind) \
  template <>                               \
  struct ValueTypeIndexOf<type> {           \
    static constexpr ValueTypeIndex kValue = ValueTypeIndex::kind; \
  };
LYX_VALUE_TYPE_INDEX_OF(bool, kBoolean)
LYX_VALUE_TYPE_INDEX_OF(unsigned char, kByte)
LYX_VALUE_TYPE_INDEX_OF(signed char, kSByte)
LYX_VALUE_TYPE_INDEX_OF(unsigned short, kWord)
LYX_VALUE_TYPE_INDEX_OF(short, kSWord)
LYX_VALUE_TYPE_INDEX_OF(unsigned int, kDWord)
LYX_VALUE_TYPE_INDEX_OF(int, kSDWord)
LYX_VALUE_TYPE_INDEX_OF(unsigned long long, kQWord)
LYX_VALUE_TYPE_INDEX_OF(long long, kSQWord)
LYX_VALUE_TYPE_INDEX_OF(double, kDouble)
LYX_VALUE_TYPE_INDEX_OF(ByteArray, kBlob)
LYX_VALUE_TYPE_INDEX_OF(Common::Guid, kGuid)
LYX_VALUE_TYPE_INDEX_OF(Common::String, kString)
LYX_VALUE_TYPE_INDEX_OF(Common::Error, kError)
#undef LYX_VALUE_TYPE_INDEX_OF

template <typename T>
inline constexpr ValueTypeIndex kValueTypeIndexOf = ValueTypeIndexOf<T>::kValue;

namespace View {

// The value of the nil kind: nothing.
class NilValue : private ::Lyx::Detail::NonCopyable {
 public:
  NilValue() = default;
  virtual ~NilValue() = default;
};

// The value of a scalar kind (bool, unsigned and signed 8, 16, 32, 64 bits, double).
template <typename T>
class ScalarValue : private ::Lyx::Detail::NonCopyable {
 public:
  using ValueType = T;
  ScalarValue() = default;
  virtual ~ScalarValue() = default;
  virtual T Get() const = 0;
};

// The value of a complex kind (ByteArray, Common::Guid, Common::String, Common::Error).
template <typename T>
class ComplexValue : private ::Lyx::Detail::NonCopyable {
 public:
  using ValueType = T;
  ComplexValue() = default;
  virtual ~ComplexValue() = default;
  // Valid while the unit lives and its value is not changed.
  virtual const T& Get() const = 0;
};

}  // namespace View

namespace Modification {

class NilValue : public View::NilValue {};

template <typename T>
class ScalarValue : public View::ScalarValue<T> {
 public:
  // Stores `value` as it is: no range or kind conversion.
  virtual void Set(T value) = 0;
};

template <typename T>
class ComplexValue : public View::ComplexValue<T> {
 public:
  // Replaces the value; `value` may be the unit's own current value.
  virtual void Set(const T& value) = 0;
};

}  // namespace Modification

namespace Construction {

class NilValue : public Modification::NilValue {};

template <typename T>
class ScalarValue : public Modification::ScalarValue<T> {};

template <typename T>
class ComplexValue : public Modification::ComplexValue<T> {};

}  // namespace Construction
}  // namespace Lyx
