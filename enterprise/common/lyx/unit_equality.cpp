// Equality of unit trees.
#include "enterprise/common/lyx/unit_equality.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/array_value_holder.h"
#include "enterprise/common/lyx/binary_value_operation.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/composite_value_holder.h"
#include "enterprise/common/lyx/detail/in_memory_dispatch.h"
#include "enterprise/common/lyx/error_comparison.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/pair_walks.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/trait_holder.h"
#include "enterprise/common/lyx/traits.h"
#include "enterprise/common/lyx/traits_holder.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/value_holder.h"
#include "enterprise/common/lyx/value_interfaces.h"

namespace Lyx::Util {
namespace {

// Value equality for the binary value operation: values of different kinds are unequal.
struct ValueComparator {
  template <typename L, typename R>
  void Apply(const L&, const R&) {
    equal = false;
  }
  void Apply(const View::NilValue&, const View::NilValue&) { equal = true; }
  // Doubles compare in IEEE 754: a NaN equals nothing, +0.0 equals -0.0.
  template <typename T>
  void Apply(const View::ScalarValue<T>& a, const View::ScalarValue<T>& b) {
    equal = a.Get() == b.Get();
  }
  template <typename T>
  void Apply(const View::ComplexValue<T>& a, const View::ComplexValue<T>& b) {
    equal = a.Get() == b.Get();
  }
  void Apply(const View::ComplexValue<Common::Error>& a, const View::ComplexValue<Common::Error>& b) {
    equal = CompareErrorValues(a, b) == 0;
  }
  void Apply(const View::ArrayValue& a, const View::ArrayValue& b) { equal = ArrayValuesEqual(a, b); }
  void Apply(const View::CompositeValue& a, const View::CompositeValue& b) { equal = CompositeValuesEqual(a, b); }

  bool equal = false;
};

// Looks among the traits of one name for a value equal to the one it holds.
class TargetTraitsProcessor final : public ItemProcessor<const View::Trait> {
 public:
  explicit TargetTraitsProcessor(const View::Unit& value) : value_(value) {}
  bool Process(const View::Trait& trait) override {
    found_ = UnitsEqual(value_, trait.GetValue());
    return found_;
  }
  bool Found() const { return found_; }

 private:
  const View::Unit& value_;
  bool found_ = false;
};

// Stops at the first trait of the first unit that the second unit's traits lack. The second
// unit's traits are asked for only when the first unit has a trait.
class SourceTraitsIncludeProcessor final : public ItemProcessor<const View::Trait> {
 public:
  explicit SourceTraitsIncludeProcessor(const View::Unit& target) : target_(target) {}
  bool Process(const View::Trait& trait) override {
    if (target_traits_ == nullptr) target_traits_ = &target_.GetTraits();
    TargetTraitsProcessor finder(trait.GetValue());
    target_traits_->ForEachNamed(trait.GetName(), finder);
    included_ = finder.Found();
    return !included_;
  }
  bool Included() const { return included_; }

 private:
  const View::Unit& target_;
  const View::Traits* target_traits_ = nullptr;
  bool included_ = true;
};

class ArrayEqualityChecker final : public ArrayElementsWalker {
 public:
  bool Pair(const View::Unit& left, const View::Unit& right) override {
    equal_ = UnitsEqual(left, right);
    return !equal_;
  }
  bool LeftOverflow(const View::Unit&) override { return Differ(); }
  bool RightOverflow(const View::Unit&) override { return Differ(); }
  bool Equal() const { return equal_; }

 private:
  bool Differ() {
    equal_ = false;
    return true;
  }
  bool equal_ = true;
};

class CompositeEqualityChecker final : public CompositePropertyWalker {
 public:
  bool Pair(const View::Property& left, const View::Property& right) override {
    equal_ = UnitsEqual(left.GetValue(), right.GetValue());
    return !equal_;
  }
  bool LeftOnly(const View::Property&) override { return Differ(); }
  bool RightOnly(const View::Property&) override { return Differ(); }
  bool Equal() const { return equal_; }

 private:
  bool Differ() {
    equal_ = false;
    return true;
  }
  bool equal_ = true;
};

// True when both hold the same number of traits, equal at every position.
bool SameTraitsInOrder(const TraitsHolder& a, const TraitsHolder& b) {
  auto left_at = a.Begin();
  auto right_at = b.Begin();
  for (; left_at && right_at; left_at.Next(), right_at.Next()) {
    const View::Trait& left = *left_at;
    const View::Trait& right = *right_at;
    const TraitHolder* held_left = TraitHolder::From(left);
    const TraitHolder* held_right = TraitHolder::From(right);
    const StaticName& left_name = held_left != nullptr ? held_left->Name() : left.GetName();
    const StaticName& right_name = held_right != nullptr ? held_right->Name() : right.GetName();
    if (left_name.GetText() != right_name.GetText() && CompareNames(left_name, right_name) != 0) return false;
    const View::Unit& left_value = held_left != nullptr ? held_left->Value() : left.GetValue();
    const View::Unit& right_value = held_right != nullptr ? held_right->Value() : right.GetValue();
    if (!UnitsEqual(left_value, right_value)) return false;
  }
  return !left_at && !right_at;
}

// Values of two in-memory units of one kind, compared as ValueComparator compares them.
bool HeldValuesEqual(const NilValueHolder&, const NilValueHolder&) { return true; }
template <typename T>
bool HeldValuesEqual(const ScalarValueHolder<T>& a, const ScalarValueHolder<T>& b) {
  return a.Get() == b.Get();
}
template <typename T>
bool HeldValuesEqual(const ComplexValueHolder<T>& a, const ComplexValueHolder<T>& b) {
  return a.Get() == b.Get();
}
bool HeldValuesEqual(const ComplexValueHolder<Common::Error>& a, const ComplexValueHolder<Common::Error>& b) {
  return CompareErrorValues(a, b) == 0;
}
// One pair still to compare in the loop below; properties also have their names compared,
// just before their values.
struct PendingPair {
  const View::Unit* left;
  const View::Unit* right;
  const StaticName* left_name;
  const StaticName* right_name;
};

// The pairs still to compare, last in first out: the first few in place, any more on the heap.
class PendingPairs {
 public:
  bool empty() const { return held_ == 0 && spilled_.empty(); }
  void push_back(const PendingPair& pair) {
    if (spilled_.empty() && held_ < kInPlace) {
      in_place_[held_++] = pair;
    } else {
      spilled_.push_back(pair);
    }
  }
  PendingPair Pop() {
    if (!spilled_.empty()) {
      const PendingPair pair = spilled_.back();
      spilled_.pop_back();
      return pair;
    }
    return in_place_[--held_];
  }

 private:
  static constexpr size_t kInPlace = 16;
  PendingPair in_place_[kInPlace];
  size_t held_ = 0;
  std::vector<PendingPair> spilled_;
};

// Both lists are sorted by name with one property per name, so they pair up by position or
// not at all. Pairs are queued last first, so they come off in order.
bool QueueHeldChildren(const ArrayValueHolder& a, const ArrayValueHolder& b, PendingPairs& pending) {
  const ArrayValueHolder::ElementList& left = a.Elements();
  const ArrayValueHolder::ElementList& right = b.Elements();
  if (left.size() != right.size()) return false;
  for (size_t i = left.size(); i-- > 0;) pending.push_back({left[i].get(), right[i].get(), nullptr, nullptr});
  return true;
}
bool QueueHeldChildren(const CompositeValueHolder& a, const CompositeValueHolder& b,
                       PendingPairs& pending) {
  const CompositeValueHolder::PropertyList& left = a.Properties();
  const CompositeValueHolder::PropertyList& right = b.Properties();
  if (left.size() != right.size()) return false;
  for (size_t i = left.size(); i-- > 0;) {
    pending.push_back({&left[i]->GetValue(), &right[i]->GetValue(), &left[i]->GetName(), &right[i]->GetName()});
  }
  return true;
}
template <typename H>
bool QueueHeldChildren(const H& a, const H& b, PendingPairs&) {
  return HeldValuesEqual(a, b);
}

// One level of two units: false when they differ there; their children, when they have any,
// are queued for the loop below.
bool LevelEqual(const View::Unit& left_unit, const View::Unit& right_unit, PendingPairs& pending) {
  if (&left_unit == &right_unit) return true;
  const uint32_t tag = left_unit.InMemoryTag();
  if (tag == 0 || right_unit.InMemoryTag() == 0) return UnitsEqual(left_unit, right_unit);
  if (right_unit.InMemoryTag() != tag) return false;  // values of different kinds are unequal
  return ::Lyx::Detail::WithObject(left_unit, [&](const auto& left) {
    const auto& right = static_cast<decltype(left)>(right_unit);
    const TraitsHolder& left_traits = left.GetTraitsHolder();
    const TraitsHolder& right_traits = right.GetTraitsHolder();
    if (!SameTraitsInOrder(left_traits, right_traits) &&
        !(TraitsIncluded(left_unit, right_unit) && TraitsIncluded(right_unit, left_unit))) {
      return false;
    }
    return QueueHeldChildren(left.GetValue(), right.GetValue(), pending);
  });
}

// The values of two in-memory units, their own traits aside: as ValuesEqual. Their children are
// queued for the loop below.
bool TopValuesEqual(const View::Unit& left_unit, const View::Unit& right_unit, PendingPairs& pending) {
  if (right_unit.InMemoryTag() != left_unit.InMemoryTag()) return false;  // values of different kinds
  return ::Lyx::Detail::WithObject(left_unit, [&](const auto& left) {
    const auto& right = static_cast<decltype(left)>(right_unit);
    return QueueHeldChildren(left.GetValue(), right.GetValue(), pending);
  });
}

// Two in-memory units: as UnitsEqual, or as ValuesEqual when `with_traits` is false (the traits
// of the two units themselves are then not compared), with traits and values read directly.
// Elements and properties are compared in a loop over a list, in the order a recursive
// comparison takes them; trait values, and units of other sources, through UnitsEqual.
bool HeldUnitsEqual(const View::Unit& a, const View::Unit& b, bool with_traits) {
  PendingPairs pending;
  if (!(with_traits ? LevelEqual(a, b, pending) : TopValuesEqual(a, b, pending))) return false;
  while (!pending.empty()) {
    const PendingPair next = pending.Pop();
    if (next.left_name != nullptr && next.left_name->GetText() != next.right_name->GetText() &&
        CompareNames(*next.left_name, *next.right_name) != 0) {
      return false;
    }
    if (!LevelEqual(*next.left, *next.right, pending)) return false;
  }
  return true;
}

// Two in-memory units of one kind that is neither array nor composite, both without traits:
// 1 when their values are equal, else 0; -1 for any other two units.
int PlainHeldEqual(const View::Unit& a, const View::Unit& b) {
  const uint32_t tag = a.InMemoryTag();
  if (tag != b.InMemoryTag() || tag == ::Lyx::Detail::kInMemoryTagOf<ArrayValueHolder> ||
      tag == ::Lyx::Detail::kInMemoryTagOf<CompositeValueHolder>) {
    return -1;
  }
  return ::Lyx::Detail::WithObject(a, [&](const auto& left) {
    const auto& right = static_cast<decltype(left)>(b);
    if (left.GetTraitsHolder().Count() != 0 || right.GetTraitsHolder().Count() != 0) return -1;
    PendingPairs none;  // a plain value queues nothing
    return QueueHeldChildren(left.GetValue(), right.GetValue(), none) ? 1 : 0;
  });
}

}  // namespace

bool UnitsEqual(const View::Unit& a, const View::Unit& b) {
  if (&a == &b) return true;
  const uint32_t tag = a.InMemoryTag();
  if (tag != 0 && b.InMemoryTag() != 0) {
    if (const int plain = PlainHeldEqual(a, b); plain >= 0) return plain == 1;
    return HeldUnitsEqual(a, b, true);
  }
  if (!TraitsEqual(a, b)) return false;
  return ValuesEqual(a, b);
}

bool ValuesEqual(const View::Unit& a, const View::Unit& b) {
  if (a.InMemoryTag() != 0 && b.InMemoryTag() != 0) return HeldUnitsEqual(a, b, false);
  // A unit that visits no value leaves the result unequal.
  ValueComparator comparator;
  BinaryValueOperation::Run(comparator, a, b);
  return comparator.equal;
}

bool TraitsIncluded(const View::Unit& first, const View::Unit& second) {
  SourceTraitsIncludeProcessor processor(second);
  first.GetTraits().ForEach(processor);
  return processor.Included();
}

bool TraitsEqual(const View::Unit& a, const View::Unit& b) {
  // Two in-memory collections that hold equal traits at every position include each other;
  // otherwise each inclusion is looked up by name.
  const TraitsHolder* held_a = TraitsHolder::From(a.GetTraits());
  const TraitsHolder* held_b = TraitsHolder::From(b.GetTraits());
  if (held_a != nullptr && held_b != nullptr && SameTraitsInOrder(*held_a, *held_b)) return true;
  return TraitsIncluded(a, b) && TraitsIncluded(b, a);
}

bool ArrayValuesEqual(const View::ArrayValue& a, const View::ArrayValue& b) {
  // Arrays of different lengths differ whatever their elements hold.
  if (a.Size() != b.Size()) return false;
  ArrayEqualityChecker checker;
  WalkElementPairs(a, b, checker);
  return checker.Equal();
}

bool CompositeValuesEqual(const View::CompositeValue& a, const View::CompositeValue& b) {
  CompositeEqualityChecker checker;
  WalkPropertyPairs(a, b, checker);
  return checker.Equal();
}

}  // namespace Lyx::Util
