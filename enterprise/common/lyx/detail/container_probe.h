// Visitors that find the array or composite value of a unit, in the read and build layers.
#pragma once
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/null_visitor.h"

namespace Lyx::Detail {

// After `unit.Accept(probe)`: the unit's array or composite value, or null for other kinds.
class ViewContainerProbe final : public View::NullVisitor {
 public:
  using NullVisitor::Visit;
  void Visit(const View::ArrayValue& value) override { array = &value; }
  void Visit(const View::CompositeValue& value) override { composite = &value; }
  const View::ArrayValue* array = nullptr;
  const View::CompositeValue* composite = nullptr;
};

class ConstructionContainerProbe final : public Construction::NullVisitor {
 public:
  using NullVisitor::Visit;
  void Visit(Construction::ArrayValue& value) override { array = &value; }
  void Visit(Construction::CompositeValue& value) override { composite = &value; }
  Construction::ArrayValue* array = nullptr;
  Construction::CompositeValue* composite = nullptr;
};

}  // namespace Lyx::Detail
