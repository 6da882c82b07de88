// The base of depth-first explorers of mutable unit trees.
#include "enterprise/common/lyx/base_unit_explorer.h"

#include <utility>

#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/unit.h"

namespace Lyx::Construction {
namespace {

// Hands every element with its index to a callable; the index counts from 0 for each array.
template <typename F>
class VisitElementAdapter final : public ItemProcessor<Unit> {
 public:
  explicit VisitElementAdapter(F callable) : callable_(std::move(callable)) {}
  bool Process(Unit& element) override { return callable_(counter_++, element); }

 private:
  F callable_;
  uint32_t counter_ = 0;
};

}  // namespace

bool BaseUnitExplorer::Process(Unit& unit) {
  unit.Accept(static_cast<UnitBuilder&>(*this));
  return false;
}

bool BaseUnitExplorer::Process(Property& property) {
  Process(property.GetValue());
  return false;
}

void BaseUnitExplorer::VisitArray(ArrayValue& array) {
  VisitElementAdapter adapter([this](uint32_t index, Unit& element) { return ProcessElement(index, element); });
  array.ForEach(adapter);
}

void BaseUnitExplorer::VisitComposite(CompositeValue& composite) {
  composite.ForEach(static_cast<ItemProcessor<Property>&>(*this));
}

bool BaseUnitExplorer::ProcessElement(uint32_t, Unit& unit) { return Process(unit); }

}  // namespace Lyx::Construction
