// A read-only unit that presents another unit's value without any traits.
#pragma once
#include "enterprise/common/lyx/unit.h"

namespace Lyx::View {

class HideTraitsUnit final : public Unit {
 public:
  // `wrapped` is borrowed: it must outlive this unit.
  explicit HideTraitsUnit(const Unit& wrapped) : wrapped_(&wrapped) {}

  // The wrapped unit's Accept: the value seen is the wrapped unit's.
  void Accept(UnitReader& reader) const override { wrapped_->Accept(reader); }
  // One empty collection shared by every such unit, valid until unload.
  const Traits& GetTraits() const override;

 private:
  const Unit* wrapped_;
};

}  // namespace Lyx::View
