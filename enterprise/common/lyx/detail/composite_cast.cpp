// The composite value of a unit.
#include "enterprise/common/lyx/detail/composite_cast.h"

#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/null_visitor.h"
#include "enterprise/common/lyx/type_mismatch_throwing_visitor.h"
#include "enterprise/common/lyx/types_mismatch.h"
#include "enterprise/common/lyx/unit.h"

namespace Lyx::Detail {
namespace {

constexpr uint32_t kComposite = IndexOf(ValueTypeIndex::kComposite);

class RequiredViewComposite final : public View::TypeMismatchThrowingVisitor {
 public:
  RequiredViewComposite() : TypeMismatchThrowingVisitor(kComposite) {}
  using TypeMismatchThrowingVisitor::Visit;
  void Visit(const View::CompositeValue& composite) override { found = &composite; }
  const View::CompositeValue* found = nullptr;
};

class RequiredConstructionComposite final : public Construction::TypeMismatchThrowingVisitor {
 public:
  RequiredConstructionComposite() : TypeMismatchThrowingVisitor(kComposite) {}
  using TypeMismatchThrowingVisitor::Visit;
  void Visit(Construction::CompositeValue& composite) override { found = &composite; }
  Construction::CompositeValue* found = nullptr;
};

class ViewCompositeCast final : public View::NullVisitor {
 public:
  using NullVisitor::Visit;
  void Visit(const View::CompositeValue& composite) override { found = &composite; }
  const View::CompositeValue* found = nullptr;
};

class ConstructionCompositeCast final : public Construction::NullVisitor {
 public:
  using NullVisitor::Visit;
  void Visit(Construction::CompositeValue& composite) override { found = &composite; }
  Construction::CompositeValue* found = nullptr;
};

// A unit that visits no value has no kind to name.
template <typename V>
auto& Found(const V& visitor) {
  if (visitor.found == nullptr) throw Util::Detail::MakeTypeMismatchError(kComposite, kNoValueTypeIndex);
  return *visitor.found;
}

}  // namespace

const View::CompositeValue& RequireComposite(const View::Unit& unit) {
  RequiredViewComposite visitor;
  unit.Accept(visitor);
  return Found(visitor);
}

Construction::CompositeValue& RequireComposite(Construction::Unit& unit) {
  RequiredConstructionComposite visitor;
  unit.Accept(visitor);
  return Found(visitor);
}

const View::CompositeValue* AsComposite(const View::Unit& unit) {
  ViewCompositeCast visitor;
  unit.Accept(visitor);
  return visitor.found;
}

Construction::CompositeValue* AsComposite(Construction::Unit& unit) {
  ConstructionCompositeCast visitor;
  unit.Accept(visitor);
  return visitor.found;
}

}  // namespace Lyx::Detail
