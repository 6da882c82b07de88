// Visitors that accept arrays: the array Visit does nothing (derived visitors override it);
// every other kind throws the type mismatch with expected kind 15 ("array") as Common::Error.
#pragma once
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/type_mismatch_throwing_visitor.h"

namespace Lyx {
namespace View {

class ArrayVisitor : public TypeMismatchThrowingVisitor {
 public:
  ArrayVisitor() : TypeMismatchThrowingVisitor(IndexOf(ValueTypeIndex::kArray)) {}
  using TypeMismatchThrowingVisitor::Visit;
  void Visit(const ArrayValue&) override {}
};

// Hands every element of the array to `processor` (borrowed; it must outlive the visit) until
// it returns true.
class ForEachArrayElementVisitor : public ArrayVisitor {
 public:
  explicit ForEachArrayElementVisitor(ItemProcessor<const Unit>& processor) : processor_(&processor) {}
  using ArrayVisitor::Visit;
  void Visit(const ArrayValue& array) override { array.ForEach(*processor_); }

 private:
  ItemProcessor<const Unit>* processor_;
};

}  // namespace View

namespace Construction {

class ArrayVisitor : public TypeMismatchThrowingVisitor {
 public:
  ArrayVisitor() : TypeMismatchThrowingVisitor(IndexOf(ValueTypeIndex::kArray)) {}
  using TypeMismatchThrowingVisitor::Visit;
  void Visit(ArrayValue&) override {}
};

}  // namespace Construction
}  // namespace Lyx
