// Equality of unit trees.
#include "enterprise/common/lyx/unit_equality.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/array_value_holder.h"
#include "enterprise/common/lyx/binary_value_operation.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/composite_value_holder.h"
#include "enterprise/common/lyx/detail/in_memory_dispatch.h"
#include "enterprise/common/lyx/detail/unit_prefetch.h"
#include "enterprise/common/lyx/error_comparison.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/object.h"
#include "enterprise/common/lyx/pair_walks.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_holder.h"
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
  void Apply(const View::ComplexValue<Common::String>& a, const View::ComplexValue<Common::String>& b) {
    equal = ::Lyx::Detail::TextOf(a) == ::Lyx::Detail::TextOf(b);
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

// True when `object` is exactly of the final class `T`. Compares the identity of the type
// information, which is unique within one program; where it is not, this answers false and the
// caller takes the general path, which gives the same result.
template <typename T, typename B>
inline bool IsExactly(const B& object) {
  return &typeid(object) == &typeid(T);
}

// CompareNames(a, b) == 0 without a call; names made from one literal share its text.
inline bool SameName(const StaticName& a, const StaticName& b) {
  const char* a_text = a.GetText();
  const char* b_text = b.GetText();
  if (a_text == b_text) return true;
  while (*a_text == *b_text) {
    if (*a_text == '\0') return true;
    ++a_text;
    ++b_text;
  }
  return false;
}

// A trait's or property's name and value; in-memory ones read without a virtual call.
struct NamedValue {
  const StaticName* name;
  const View::Unit* value;
};
template <typename Holder, typename Item>
inline NamedValue ReadItem(const Item& item) {
  if (IsExactly<Holder>(item)) {
    const auto& held = static_cast<const Holder&>(item);
    return {&held.GetName(), &held.GetValue()};
  }
  return {&item.GetName(), &item.GetValue()};
}

bool TraitValuesEqual(const View::Unit& a, const View::Unit& b);

// True when both hold the same number of traits, equal at every position.
bool SameTraitsInOrder(const TraitsHolder& a, const TraitsHolder& b) {
  auto left_at = a.Begin();
  auto right_at = b.Begin();
  for (; left_at && right_at; left_at.Next(), right_at.Next()) {
    const NamedValue left = ReadItem<TraitHolder>(*left_at);
    const NamedValue right = ReadItem<TraitHolder>(*right_at);
    if (!SameName(*left.name, *right.name) || !TraitValuesEqual(*left.value, *right.value)) return false;
  }
  return !left_at && !right_at;
}

// The traits of two in-memory units equal, as TraitsEqual finds them.
bool HeldTraitsEqual(const View::Unit& left_unit, const View::Unit& right_unit, const TraitsHolder& left,
                     const TraitsHolder& right) {
  if (left.Count() == 0 && right.Count() == 0) return true;
  return SameTraitsInOrder(left, right) ||
         (TraitsIncluded(left_unit, right_unit) && TraitsIncluded(right_unit, left_unit));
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
// Equal code units are equal bytes: one compare of the bytes instead of a loop over the units.
bool HeldValuesEqual(const ComplexValueHolder<Common::String>& a, const ComplexValueHolder<Common::String>& b) {
  const std::u16string_view left = a.Text();
  const std::u16string_view right = b.Text();
  return left.size() == right.size() &&
         (left.empty() || std::memcmp(left.data(), right.data(), left.size() * sizeof(char16_t)) == 0);
}
bool HeldValuesEqual(const ComplexValueHolder<Common::Error>& a, const ComplexValueHolder<Common::Error>& b) {
  return CompareErrorValues(a, b) == 0;
}

template <typename H>
constexpr bool kIsContainer = std::is_same_v<H, ArrayValueHolder> || std::is_same_v<H, CompositeValueHolder>;

// A trait's value, most often a plain value without traits: as UnitsEqual, with an in-memory
// value that holds no elements or properties compared here.
bool TraitValuesEqual(const View::Unit& a, const View::Unit& b) {
  if (&a == &b) return true;
  const uint32_t tag = a.InMemoryTag();
  if (tag == 0 || tag != b.InMemoryTag() || tag == ::Lyx::Detail::kInMemoryTagOf<ArrayValueHolder> ||
      tag == ::Lyx::Detail::kInMemoryTagOf<CompositeValueHolder>) {
    return UnitsEqual(a, b);
  }
  return ::Lyx::Detail::WithObject(a, [&](const auto& left) {
    using H = std::remove_cvref_t<decltype(left.GetValue())>;
    if constexpr (kIsContainer<H>) {
      return UnitsEqual(a, b);  // not reached: containers are told apart above
    } else {
      const auto& right = static_cast<decltype(left)>(b);
      return HeldTraitsEqual(a, b, left.GetTraitsHolder(), right.GetTraitsHolder()) &&
             HeldValuesEqual(left.GetValue(), right.GetValue());
    }
  });
}

// One pair still to compare in the loop below.
struct PendingPair {
  const View::Unit* left;
  const View::Unit* right;
};

// The pairs still to compare, last in first out: the first few in place, any more on the heap.
class PendingPairs {
 public:
  bool empty() const { return held_ == 0 && spilled_.empty(); }
  size_t size() const { return held_ + spilled_.size(); }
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
  // The pair `depth` places under the top (0: the one to come off next) when it lies on the
  // heap, else null.
  const PendingPair* PeekSpilled(size_t depth) const {
    return depth < spilled_.size() ? &spilled_[spilled_.size() - 1 - depth] : nullptr;
  }

 private:
  static constexpr size_t kInPlace = 16;
  PendingPair in_place_[kInPlace];
  size_t held_ = 0;
  std::vector<PendingPair> spilled_;
};

// Both lists are sorted by name with one property per name, so they pair up by position or
// not at all; the names of a pair are compared as it is queued. Pairs are queued last first,
// so they come off in order.
bool QueueHeldChildren(const ArrayValueHolder& a, const ArrayValueHolder& b, PendingPairs& pending) {
  const ArrayValueHolder::ElementList& left = a.Elements();
  const ArrayValueHolder::ElementList& right = b.Elements();
  if (left.size() != right.size()) return false;
  for (size_t i = left.size(); i-- > 0;) pending.push_back({left[i].get(), right[i].get()});
  return true;
}
bool QueueHeldChildren(const CompositeValueHolder& a, const CompositeValueHolder& b,
                       PendingPairs& pending) {
  const CompositeValueHolder::PropertyList& left = a.Properties();
  const CompositeValueHolder::PropertyList& right = b.Properties();
  if (left.size() != right.size()) return false;
  for (size_t i = left.size(); i-- > 0;) {
    const NamedValue left_item = ReadItem<PropertyHolder>(static_cast<const View::Property&>(*left[i]));
    const NamedValue right_item = ReadItem<PropertyHolder>(static_cast<const View::Property&>(*right[i]));
    if (!SameName(*left_item.name, *right_item.name)) return false;
    pending.push_back({left_item.value, right_item.value});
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
    return HeldTraitsEqual(left_unit, right_unit, left.GetTraitsHolder(), right.GetTraitsHolder()) &&
           QueueHeldChildren(left.GetValue(), right.GetValue(), pending);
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

// From this many pairs queued on (a long array's elements), the trees are taken to lie out of
// the caches, where asking for blocks ahead saves more than it costs; small trees mostly lie
// in them.
constexpr size_t kPrefetchFromPending = 256;

// Asks for the blocks of the pairs that come off next, which lie anywhere in memory: those of
// the units two places down, and what the units of the next pair hold (trait blocks, text,
// list), whose blocks were asked for two pairs before.
void PrefetchAhead(const PendingPairs& pending) {
  if (const PendingPair* later = pending.PeekSpilled(2)) {
    __builtin_prefetch(later->left);
    __builtin_prefetch(later->right);
  }
  if (const PendingPair* next = pending.PeekSpilled(0)) {
    ::Lyx::Detail::PrefetchUnitParts(*next->left, nullptr, 0);
    ::Lyx::Detail::PrefetchUnitParts(*next->right, nullptr, 0);
  }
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
    if (pending.size() >= kPrefetchFromPending) PrefetchAhead(pending);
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
