// A read-only unit over a value holder that it does not own, without traits.
//
//   Lyx::ArrayValueHolder list;
//   Lyx::ViewObjectRef<Lyx::ArrayValueHolder> unit(list);
//   Lyx::ArrayContainsValue(unit, element);
#pragma once
#include "enterprise/common/lyx/traits_holder.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_visitor.h"

namespace Lyx {

// `H` is a value holder of one kind (ArrayValueHolder, CompositeValueHolder, ...).
template <typename H>
class ViewObjectRef final : public View::Unit {
 public:
  // `holder` is borrowed: it must outlive this unit.
  explicit ViewObjectRef(const H& holder) : holder_(&holder) {}

  void Accept(View::UnitReader& reader) const override { reader.Visit(*holder_); }
  const View::Traits& GetTraits() const override { return traits_; }

 private:
  const H* holder_;
  TraitsHolder traits_;
};

}  // namespace Lyx
