// A read-only unit that shows the value of another unit; derived units decide its traits.
#pragma once
#include "enterprise/common/lyx/unit.h"

namespace Lyx::View {

class DelegatingUnit : public Unit {
 public:
  // `wrapped` is borrowed: it must outlive this unit.
  explicit DelegatingUnit(const Unit& wrapped) : wrapped_(&wrapped) {}
  ~DelegatingUnit() override = default;

  // The wrapped unit's Accept: the value seen is the wrapped unit's.
  void Accept(UnitReader& reader) const override { wrapped_->Accept(reader); }

 protected:
  const Unit& GetWrapped() const { return *wrapped_; }

 private:
  const Unit* wrapped_;
};

}  // namespace Lyx::View
