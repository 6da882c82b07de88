// The interface casters: the array or composite value interface of a unit, or null.
//
//   const Lyx::View::ArrayValue* array = nullptr;
//   Lyx::Serialization::Helpers::InterfaceCaster<Lyx::View::ArrayValue> caster(array);
//   Lyx::View::Detail::UnitVisitorAdaptor reader(caster);
//   unit.Accept(reader);
#pragma once
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"

namespace Lyx::Serialization::Helpers {

// `V` is View::ArrayValue or View::CompositeValue. Sets the caller's pointer to the visited
// value interface for that kind, and to null for every other kind; never fails. The pointer
// stays valid while the unit lives and is not changed.
template <typename V>
class InterfaceCaster {
 public:
  explicit InterfaceCaster(const V*& destination) : destination_(&destination) {}

  void Visit(const V& value) { *destination_ = &value; }
  template <typename Other>
  void Visit(const Other&) {
    *destination_ = nullptr;
  }

 private:
  const V** destination_;
};

// The value interface `V` of `unit`, or null for a unit of another kind.
template <typename V>
const V* CastInterface(const View::Unit& unit) {
  const V* result = nullptr;
  InterfaceCaster<V> caster(result);
  View::Detail::UnitVisitorAdaptor<InterfaceCaster<V>> reader(caster);
  unit.Accept(reader);
  return result;
}

}  // namespace Lyx::Serialization::Helpers
