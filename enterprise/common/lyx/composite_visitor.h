// Visitors that accept composites: the composite Visit does nothing (derived visitors override
// it); every other kind throws the type mismatch with expected kind 16 ("composite") as
// Common::Error.
#pragma once
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/type_mismatch_throwing_visitor.h"

namespace Lyx {
namespace View {

class CompositeVisitor : public TypeMismatchThrowingVisitor {
 public:
  CompositeVisitor() : TypeMismatchThrowingVisitor(IndexOf(ValueTypeIndex::kComposite)) {}
  using TypeMismatchThrowingVisitor::Visit;
  void Visit(const CompositeValue&) override {}
};

}  // namespace View

namespace Construction {

class CompositeVisitor : public TypeMismatchThrowingVisitor {
 public:
  CompositeVisitor() : TypeMismatchThrowingVisitor(IndexOf(ValueTypeIndex::kComposite)) {}
  using TypeMismatchThrowingVisitor::Visit;
  void Visit(CompositeValue&) override {}
};

}  // namespace Construction
}  // namespace Lyx
