// A reader that forwards every Visit to another reader. A derived reader overrides the Visit
// operations it wants to change and keeps forwarding for the rest.
#pragma once
#include "enterprise/common/lyx/detail/value_interface_list.h"
#include "enterprise/common/lyx/unit_visitor.h"

#define LYX_DELEGATE_VISIT(type) \
  void Visit(const type& value) override { target_->Visit(value); }

namespace Lyx::View {

class DelegatingUnitReader : public UnitReader {
 public:
  // `target` is borrowed; it must outlive the visits. Another delegating reader is passed as
  // a UnitReader& (the copy constructor is deleted).
  explicit DelegatingUnitReader(UnitReader& target) : target_(&target) {}
  LYX_FOR_EACH_VALUE_INTERFACE(LYX_DELEGATE_VISIT)

 private:
  UnitReader* target_;
};

}  // namespace Lyx::View

#undef LYX_DELEGATE_VISIT
