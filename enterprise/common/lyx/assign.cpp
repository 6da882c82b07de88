// Assignment of one unit's value into another unit of the same kind.
#include "enterprise/common/lyx/assign.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "core/common/localized_text.h"
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/binary_value_operation.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/traits.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"
#include "enterprise/common/lyx/value_interfaces.h"

namespace Lyx::Util {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x783ecc9af307dfa2ull;

// Every trait of the source must be on the target with an equal value; the target may have more.
void EnsureUnitsCanBeAssigned(const View::Unit& source, const View::Unit& target) {
  if (TraitsIncluded(source, target)) return;
  throw ModuleError(::Lyx::Detail::MakeObjectModelError(
      kErrorAssignMissingTrait, Common::LookupLocalizedText(Common::Texts::kLyxAssignMissingTrait),
      COMMON_ERROR_LOCATION_AT(kFileConstant, "EnsureUnitsCanBeAssigned", 152)));
}

[[noreturn]] void ThrowKindMismatch() {
  throw ModuleError(::Lyx::Detail::MakeObjectModelError(
      kErrorAssignKindMismatch, Common::LookupLocalizedText(Common::Texts::kLyxAssignKindMismatch),
      COMMON_ERROR_LOCATION_AT(kFileConstant, "Apply", 178)));
}

[[noreturn]] void ThrowMissingProperty() {
  throw ModuleError(::Lyx::Detail::MakeObjectModelError(
      kErrorAssignMissingProperty, Common::LookupLocalizedText(Common::Texts::kLyxAssignMissingProperty),
      COMMON_ERROR_LOCATION_AT(kFileConstant, "Process", 94)));
}

// Refills a target array with copies of the source's elements, in order. The copies are all
// made before the target is cleared, so a source that is the target or lies inside it is read
// as it was; the same array onto itself is left as it is.
void RefillArray(Modification::ArrayValue& target, const View::ArrayValue& source,
                 const Construction::UnitFactory& factory) {
  if (static_cast<const View::ArrayValue*>(&target) == &source) return;
  class ElementCopier final : public ItemProcessor<const View::Unit> {
   public:
    explicit ElementCopier(const Construction::UnitFactory& factory) : factory_(factory) {}
    bool Process(const View::Unit& element) override {
      std::unique_ptr<Construction::Unit> copy = Copy(element, factory_);
      if (copy != nullptr) copies.push_back(std::move(copy));
      return false;
    }
    std::vector<std::unique_ptr<Construction::Unit>> copies;

   private:
    const Construction::UnitFactory& factory_;
  } copier(factory);
  source.ForEach(copier);
  target.Clear();
  for (const std::unique_ptr<Construction::Unit>& copy : copier.copies) target.PushBackCopy(*copy);
}

// One pass of the assignment over a pair of values: the check pass (kPerform false) only
// raises the errors, the perform pass writes. Pairs of different kinds are refused; there is
// no conversion of any kind.
template <bool kPerform>
class AssignOperation {
 public:
  explicit AssignOperation(const Construction::UnitFactory& factory) : factory_(factory) {}

  template <typename L, typename R>
  [[noreturn]] void Apply(L&, const R&) {
    ThrowKindMismatch();
  }
  void Apply(Modification::NilValue&, const View::NilValue&) {}
  template <typename T>
  void Apply(Modification::ScalarValue<T>& target, const View::ScalarValue<T>& source) {
    if constexpr (kPerform) target.Set(source.Get());
  }
  template <typename T>
  void Apply(Modification::ComplexValue<T>& target, const View::ComplexValue<T>& source) {
    if constexpr (kPerform) target.Set(source.Get());
  }
  // Elements are not examined: arrays of any contents and lengths are assignable.
  void Apply(Modification::ArrayValue& target, const View::ArrayValue& source) {
    if constexpr (kPerform) RefillArray(target, source, factory_);
  }
  void Apply(Modification::CompositeValue& target, const View::CompositeValue& source);

 private:
  const Construction::UnitFactory& factory_;
};

template <bool kPerform>
void RunPass(Modification::Unit& target, const View::Unit& source, const Construction::UnitFactory& factory) {
  AssignOperation<kPerform> operation(factory);
  BinaryValueOperation::RunInPlace(operation, target, source);
}

// Assigns the source property's value into the target property found by name. The check pass
// has covered the whole tree before the perform pass starts, so the perform pass does not
// check again.
template <bool kPerform>
class PropertyValueSetter final : public ItemProcessor<Modification::Property> {
 public:
  PropertyValueSetter(const View::Property& source, const Construction::UnitFactory& factory)
      : source_(source), factory_(factory) {}
  bool Process(Modification::Property& target) override {
    Modification::Unit& target_value = target.GetValue();
    const View::Unit& source_value = source_.GetValue();
    if constexpr (!kPerform) EnsureUnitsCanBeAssigned(source_value, target_value);
    RunPass<kPerform>(target_value, source_value, factory_);
    return true;
  }

 private:
  const View::Property& source_;
  const Construction::UnitFactory& factory_;
};

// Every source property must have a target property of its name.
template <bool kPerform>
class AssignPropertyFilter final : public ItemProcessor<const View::Property> {
 public:
  AssignPropertyFilter(Modification::CompositeValue& target, const Construction::UnitFactory& factory)
      : target_(target), factory_(factory) {}
  bool Process(const View::Property& source) override {
    PropertyValueSetter<kPerform> setter(source, factory_);
    if (!target_.FindNamed(source.GetName(), setter)) ThrowMissingProperty();
    return false;
  }

 private:
  Modification::CompositeValue& target_;
  const Construction::UnitFactory& factory_;
};

template <bool kPerform>
void AssignOperation<kPerform>::Apply(Modification::CompositeValue& target, const View::CompositeValue& source) {
  AssignPropertyFilter<kPerform> filter(target, factory_);
  source.ForEach(filter);
}

// True when `wanted` is the unit walked or lies anywhere below it: elements, properties,
// traits and the values of traits.
class UnitSearch final : public ItemProcessor<const View::Unit>,
                         public ItemProcessor<const View::Property>,
                         public ItemProcessor<const View::Trait> {
 public:
  explicit UnitSearch(const View::Unit& wanted) : wanted_(wanted) {}

  bool Process(const View::Unit& unit) override {
    if (&unit == &wanted_) return found_ = true;
    unit.GetTraits().ForEach(*this);
    if (found_) return true;
    View::Detail::UnitVisitorAdaptor<UnitSearch> reader(*this);
    unit.Accept(reader);
    return found_;
  }
  bool Process(const View::Property& property) override { return Process(property.GetValue()); }
  bool Process(const View::Trait& trait) override { return Process(trait.GetValue()); }

  template <typename V>
  void Visit(const V&) {}
  void Visit(const View::ArrayValue& array) { array.ForEach(*this); }
  void Visit(const View::CompositeValue& composite) { composite.ForEach(*this); }

  bool Found() const { return found_; }

 private:
  const View::Unit& wanted_;
  bool found_ = false;
};

bool LiesWithin(const View::Unit& unit, const View::Unit& tree) {
  UnitSearch search(unit);
  search.Process(tree);
  return search.Found();
}

}  // namespace

void Assign(Modification::Unit& target, const View::Unit& source, const Construction::UnitFactory& factory) {
  EnsureUnitsCanBeAssigned(source, target);
  RunPass<false>(target, source, factory);
  // A unit assigned onto itself keeps what it holds.
  if (&source == static_cast<const View::Unit*>(&target)) return;
  // Refilling an array of the target deletes its elements; a source inside the target is read
  // from a copy, so nothing it is made of goes away while it is read.
  if (LiesWithin(source, target)) {
    std::unique_ptr<Construction::Unit> copy = Copy(source, factory);
    if (copy != nullptr) RunPass<true>(target, *copy, factory);
    return;
  }
  RunPass<true>(target, source, factory);
}

}  // namespace Lyx::Util
