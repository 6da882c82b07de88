// The base of explorers: a depth-first walk over a whole mutable unit tree that gives a derived
// class one call per unit, property and array element.
//
//   class MarkCounter final : public Lyx::Construction::BaseUnitExplorer {
//    public:
//     using BaseUnitExplorer::Process;
//     bool Process(Lyx::Construction::Unit& unit) override {
//       if (Lyx::Util::HasTrait(unit, "Mark")) ++count;
//       return BaseUnitExplorer::Process(unit);  // goes on below the unit
//     }
//     int count = 0;
//   } counter;
//   counter.Process(root);
#pragma once
#include <cstdint>

#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/null_visitor.h"

namespace Lyx::Construction {

// Run by calling Process(unit) on the top unit. The walk visits a unit, then for a composite
// each property's value with everything below it before the next property, and for an array
// each element with everything below it before the next element. Traits and their values are
// never explored. Lives on the stack of one walk; units may be changed in place as they are
// met, as long as the collection being walked keeps its elements.
class BaseUnitExplorer : public ItemProcessor<Unit>, public NullVisitor, public ItemProcessor<Property> {
 public:
  BaseUnitExplorer() = default;
  ~BaseUnitExplorer() override = default;

  // Visits the unit's value: arrays go to VisitArray, composites to VisitComposite, other kinds
  // to nothing. False.
  bool Process(Unit& unit) override;
  // Process of the property's value unit. Always false, whatever that returned.
  bool Process(Property& property) override;
  // ProcessElement for every element, with indexes 0, 1, 2, ... afresh for each array; a true
  // answer stops this array's enumeration.
  virtual void VisitArray(ArrayValue& array);
  // Process(property) for every property in name order.
  virtual void VisitComposite(CompositeValue& composite);
  // Process(unit) of the element; the index is for derived explorers.
  virtual bool ProcessElement(uint32_t index, Unit& unit);

  using NullVisitor::Visit;
  void Visit(ArrayValue& array) override { VisitArray(array); }
  void Visit(CompositeValue& composite) override { VisitComposite(composite); }
};

}  // namespace Lyx::Construction
