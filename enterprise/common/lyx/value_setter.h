// The typed value setter: changes a unit's value of one native type through one Accept.
//
//   const unsigned int value = 7;
//   Lyx::Util::Detail::ValueSetter<unsigned int, Lyx::Modification::ScalarValue<unsigned int>> setter(value);
//   Lyx::Modification::Detail::UnitVisitorAdaptor writer(setter);
//   unit.Accept(writer);
#pragma once
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/types_mismatch.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"

namespace Lyx::Util {
namespace Detail {

// Sets `value` into a unit whose value interface is `Target`; a unit of any other kind throws
// the type mismatch without kinds as Lyx::ModuleError 0xfa000a and is left unchanged. The
// value must outlive the visit.
template <typename V, typename Target>
class ValueSetter {
 public:
  explicit ValueSetter(const V& value) : value_(&value) {}

  void Visit(Target& target) { target.Set(*value_); }
  template <typename Other>
  [[noreturn]] void Visit(Other&) {
    throw ModuleError(MakeTypeMismatchError());
  }

 private:
  const V* value_;
};

}  // namespace Detail

// Sets `value` into `unit`, which must hold a value of T's kind; otherwise throws as the setter.
template <typename T>
void SetValue(Modification::Unit& unit, const T& value) {
  using Setter =
      Detail::ValueSetter<T, typename Detail::GetterResult<T, Detail::ValueTagOfT<T>>::ModificationInterface>;
  Setter setter(value);
  Modification::Detail::UnitVisitorAdaptor<Setter> writer(setter);
  unit.Accept(writer);
}

}  // namespace Lyx::Util
