// Visitors that hand every property of a composite unit to a processor and ignore every other
// kind, in the View and the Construction layer.
//
//   Lyx::Util::UnitPropertyEnumerator<const Lyx::View::Property> enumerator(processor);
//   unit.Accept(enumerator);
#pragma once
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/null_visitor.h"

namespace Lyx::Util {

// `P` is `const View::Property` or `Construction::Property`.
template <typename P>
class UnitPropertyEnumerator;

// The processor is borrowed: it must outlive the visit. It gets the properties in name order
// until it returns true.
template <>
class UnitPropertyEnumerator<const View::Property> final : public View::NullVisitor {
 public:
  explicit UnitPropertyEnumerator(ItemProcessor<const View::Property>& processor) : processor_(&processor) {}
  using NullVisitor::Visit;
  void Visit(const View::CompositeValue& composite) override { composite.ForEach(*processor_); }

 private:
  ItemProcessor<const View::Property>* processor_;
};

template <>
class UnitPropertyEnumerator<Construction::Property> final : public Construction::NullVisitor {
 public:
  explicit UnitPropertyEnumerator(ItemProcessor<Construction::Property>& processor) : processor_(&processor) {}
  using NullVisitor::Visit;
  void Visit(Construction::CompositeValue& composite) override { composite.ForEach(*processor_); }

 private:
  ItemProcessor<Construction::Property>* processor_;
};

}  // namespace Lyx::Util
