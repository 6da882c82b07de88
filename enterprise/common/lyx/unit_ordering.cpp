// Three-way ordering of unit trees.
#include "enterprise/common/lyx/unit_ordering.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/common/guid.h"
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/array_value_holder.h"
#include "enterprise/common/lyx/binary_value_operation.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/composite_value_holder.h"
#include "enterprise/common/lyx/detail/in_memory_dispatch.h"
#include "enterprise/common/lyx/error_comparison.h"
#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/object.h"
#include "enterprise/common/lyx/pair_walks.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/trait_pair_walk.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/value_holder.h"
#include "enterprise/common/lyx/value_interfaces.h"

namespace Lyx::Util {
namespace {

// -1 when `a` is before `b`; otherwise 0 when they are equal, else 1. A pair that is neither
// (a NaN on either side) gives 1.
template <typename T>
int Order(const T& a, const T& b) {
  if (a < b) return -1;
  return a == b ? 0 : 1;
}

int Sign(int c) {
  if (c < 0) return -1;
  return c > 0 ? 1 : 0;
}

int CompareBlobs(const ByteArray& a, const ByteArray& b) {
  const size_t common = std::min(a.size(), b.size());
  if (common > 0) {
    const int c = std::memcmp(a.data(), b.data(), common);
    if (c != 0) return Sign(c);
  }
  return Order(a.size(), b.size());
}

// The order of the GUIDs' text forms: the 32-bit field, the two 16-bit fields, then the bytes.
int CompareGuids(const Common::Guid& a, const Common::Guid& b) {
  if (a.Data1() != b.Data1()) return Order(a.Data1(), b.Data1());
  if (a.Data2() != b.Data2()) return Order(a.Data2(), b.Data2());
  if (a.Data3() != b.Data3()) return Order(a.Data3(), b.Data3());
  return Sign(std::memcmp(a.Data4().data(), b.Data4().data(), a.Data4().size()));
}

// Code units as unsigned 16-bit numbers, the shorter string first when one begins the other.
int CompareStrings(std::u16string_view a, std::u16string_view b) { return Sign(a.compare(b)); }

// Value order for the binary value operation: values of different kinds by their kind index.
class PerformValueCompare {
 public:
  explicit PerformValueCompare(int& result) : result_(result) {}

  template <typename L, typename R>
  void Apply(const L& a, const R& b) {
    GetValueTypeIndexVisitor left;
    GetValueTypeIndexVisitor right;
    left.Visit(a);
    right.Visit(b);
    result_ = left.GetIndex() < right.GetIndex() ? -1 : 1;
  }
  void Apply(const View::NilValue&, const View::NilValue&) { result_ = 0; }
  template <typename T>
  void Apply(const View::ScalarValue<T>& a, const View::ScalarValue<T>& b) {
    result_ = Order(a.Get(), b.Get());
  }
  void Apply(const View::ComplexValue<ByteArray>& a, const View::ComplexValue<ByteArray>& b) {
    result_ = CompareBlobs(a.Get(), b.Get());
  }
  void Apply(const View::ComplexValue<Common::Guid>& a, const View::ComplexValue<Common::Guid>& b) {
    result_ = CompareGuids(a.Get(), b.Get());
  }
  void Apply(const View::ComplexValue<Common::String>& a, const View::ComplexValue<Common::String>& b) {
    result_ = CompareStrings(::Lyx::Detail::TextOf(a), ::Lyx::Detail::TextOf(b));
  }
  void Apply(const View::ComplexValue<Common::Error>& a, const View::ComplexValue<Common::Error>& b) {
    result_ = CompareErrorValues(a, b);
  }
  void Apply(const View::ArrayValue& a, const View::ArrayValue& b) { result_ = CompareArrays(a, b); }
  void Apply(const View::CompositeValue& a, const View::CompositeValue& b) { result_ = CompareComposites(a, b); }

 private:
  int& result_;
};

class ArrayComparisonWalker final : public ArrayElementsWalker {
 public:
  bool Pair(const View::Unit& left, const View::Unit& right) override {
    result_ = Compare(left, right);
    return result_ != 0;
  }
  bool LeftOverflow(const View::Unit&) override {
    result_ = 1;
    return true;
  }
  bool RightOverflow(const View::Unit&) override {
    result_ = -1;
    return true;
  }
  int Result() const { return result_; }

 private:
  int result_ = 0;
};

// Keeps the first one-sided name of each side (by pointer: the composites outlive the walk)
// and, while there is none, the first pair of values that is not level.
class CompositeComparisonWalker final : public CompositePropertyWalker {
 public:
  bool Pair(const View::Property& left, const View::Property& right) override {
    if (Recorded(left_name_) || Recorded(right_name_)) return false;
    if (result_ == 0) result_ = Compare(left.GetValue(), right.GetValue());
    return false;
  }
  bool LeftOnly(const View::Property& left) override {
    if (Recorded(left_name_)) return false;
    left_name_ = &left.GetName();
    return Recorded(right_name_);
  }
  bool RightOnly(const View::Property& right) override {
    if (Recorded(right_name_)) return false;
    right_name_ = &right.GetName();
    return Recorded(left_name_);
  }

  // A side with a one-sided property comes after one without; an empty name is recorded too
  // and comes before every other, so the order stays antisymmetric and level only for equal
  // names.
  int Result() const {
    if (!Recorded(left_name_) && !Recorded(right_name_)) return result_;
    if (!Recorded(right_name_)) return 1;
    if (!Recorded(left_name_)) return -1;
    return Sign(std::strcmp(left_name_->GetText(), right_name_->GetText()));
  }

 private:
  static bool Recorded(const StaticName* name) { return name != nullptr; }

  int result_ = 0;
  const StaticName* left_name_ = nullptr;
  const StaticName* right_name_ = nullptr;
};

// Sets matched traits aside; keeps, per side, the least unmatched value under the first
// unmatched name.
class TraitsComparisonWalker final : public UnitTraitsWalker {
 public:
  bool EqualPair(const View::Trait& left, const View::Trait& right) override {
    if (left_candidate_ != nullptr || right_candidate_ != nullptr) return false;
    result_ = Compare(left.GetValue(), right.GetValue());
    return result_ != 0;
  }
  bool LeftOnly(const View::Trait& left) override { return Unmatched(left, left_candidate_, left_done_, right_done_); }
  bool RightOnly(const View::Trait& right) override {
    return Unmatched(right, right_candidate_, right_done_, left_done_);
  }

  int Result() const {
    if (left_candidate_ != nullptr && right_candidate_ == nullptr) return 1;
    if (right_candidate_ != nullptr && left_candidate_ == nullptr) return -1;
    if (left_candidate_ == nullptr) return result_;
    const int by_name = CompareNames(left_candidate_->GetName(), right_candidate_->GetName());
    if (by_name != 0) return Sign(by_name);
    return Compare(left_candidate_->GetValue(), right_candidate_->GetValue());
  }

 private:
  static bool Unmatched(const View::Trait& trait, const View::Trait*& candidate, bool& done, bool other_done) {
    if (done) return other_done;
    if (candidate == nullptr) {
      candidate = &trait;
      return false;
    }
    if (CompareNames(trait.GetName(), candidate->GetName()) != 0) {
      done = true;
      return other_done;
    }
    if (Less(trait.GetValue(), candidate->GetValue())) candidate = &trait;
    return false;
  }

  int result_ = 0;
  bool left_done_ = false;
  bool right_done_ = false;
  const View::Trait* left_candidate_ = nullptr;
  const View::Trait* right_candidate_ = nullptr;
};

// Names by their texts; names that point at one text are level without reading it.
int CompareNameTexts(const StaticName& a, const StaticName& b) {
  if (a.GetText() == b.GetText()) return 0;
  return std::strcmp(a.GetText(), b.GetText());
}

// Two in-memory arrays, or two in-memory composites, whose values are being compared: the
// element walk by index, or the merge of the name-sorted property lists that the property
// walk makes, with the state of the walkers above.
struct OrderFrame {
  const View::Unit* left;
  const View::Unit* right;
  const ArrayValueHolder* left_array;  // else composites
  const ArrayValueHolder* right_array;
  const CompositeValueHolder* left_composite;
  const CompositeValueHolder* right_composite;
  size_t i = 0;
  size_t j = 0;
  size_t paired = 0;
  bool right_phase = false;
  bool done = false;
  int result = 0;
  const StaticName* left_name = nullptr;
  const StaticName* right_name = nullptr;
};

bool SameHeldContainers(const View::Unit& a, const View::Unit& b) {
  const uint32_t tag = a.InMemoryTag();
  return tag >= ::Lyx::Detail::InMemoryTag(ValueTypeIndex::kArray) && tag == b.InMemoryTag();
}

OrderFrame FrameOf(const View::Unit& a, const View::Unit& b) {
  OrderFrame frame{&a, &b, nullptr, nullptr, nullptr, nullptr};
  if (const auto* left = Object<ArrayValueHolder>::From(a)) {
    frame.left_array = &left->GetValue();
    frame.right_array = &static_cast<const Object<ArrayValueHolder>&>(b).GetValue();
    const size_t size_a = frame.left_array->Elements().size();
    const size_t size_b = frame.right_array->Elements().size();
    if (size_a != size_b) {
      frame.result = size_a < size_b ? -1 : 1;
      frame.done = true;
    }
    return frame;
  }
  frame.left_composite = &static_cast<const Object<CompositeValueHolder>&>(a).GetValue();
  frame.right_composite = &static_cast<const Object<CompositeValueHolder>&>(b).GetValue();
  return frame;
}

// The order of the frame's values once done, as the walkers' results give it.
int ValueResult(const OrderFrame& f) {
  if (f.left_array != nullptr) return f.result;
  if (f.left_name == nullptr && f.right_name == nullptr) return f.result;
  if (f.right_name == nullptr) return 1;
  if (f.left_name == nullptr) return -1;
  return Sign(std::strcmp(f.left_name->GetText(), f.right_name->GetText()));
}

// A child's order handed back to the frame that asked for it.
void Deliver(OrderFrame& f, int order) {
  f.result = order;
  if (f.left_array != nullptr && order != 0) f.done = true;
}

// Goes on with the frame's walk until it needs the order of a pair of children, which it puts
// in `left` and `right`, or ends (false).
bool NextPair(OrderFrame& f, const View::Unit*& left, const View::Unit*& right) {
  if (f.done) return false;
  if (f.left_array != nullptr) {
    const ArrayValueHolder::ElementList& l = f.left_array->Elements();
    if (f.i == l.size()) return false;
    left = l[f.i].get();
    right = f.right_array->Elements()[f.i].get();
    ++f.i;
    return true;
  }
  const CompositeValueHolder::PropertyList& l = f.left_composite->Properties();
  const CompositeValueHolder::PropertyList& r = f.right_composite->Properties();
  while (!f.right_phase) {
    if (f.i == l.size()) {
      if (f.paired == r.size()) return false;  // every right name was paired: none is right-only
      f.right_phase = true;
      f.i = 0;
      f.j = 0;
      break;
    }
    const Construction::Property& left_property = *l[f.i++];
    const StaticName& name = left_property.GetName();
    int order = 1;
    while (f.j < r.size() && (order = CompareNameTexts(r[f.j]->GetName(), name)) < 0) ++f.j;
    if (f.j < r.size() && order == 0) {
      ++f.paired;
      const Construction::Property& right_property = *r[f.j++];
      if (f.left_name != nullptr || f.right_name != nullptr || f.result != 0) continue;
      left = &left_property.GetValue();
      right = &right_property.GetValue();
      return true;
    }
    if (f.left_name != nullptr) continue;
    f.left_name = &name;
    if (f.right_name != nullptr) return false;
  }
  for (; f.j < r.size(); ++f.j) {
    const StaticName& name = r[f.j]->GetName();
    int order = 1;
    while (f.i < l.size() && (order = CompareNameTexts(l[f.i]->GetName(), name)) < 0) ++f.i;
    if (f.i < l.size() && order == 0) {
      ++f.i;
      continue;
    }
    if (f.right_name != nullptr) continue;
    f.right_name = &name;
    if (f.left_name != nullptr) return false;
  }
  return false;
}

// Two in-memory arrays or composites of one kind: as Compare, with the values below compared
// in a loop over frames on the heap, pair by pair in the order of the walks; traits, and units
// that are no such pair, through Compare.
int CompareHeldContainers(const View::Unit& a, const View::Unit& b) {
  std::vector<OrderFrame> frames;
  frames.push_back(FrameOf(a, b));
  for (;;) {
    OrderFrame& top = frames.back();
    const View::Unit* left = nullptr;
    const View::Unit* right = nullptr;
    if (NextPair(top, left, right)) {
      if (left != right && SameHeldContainers(*left, *right)) {
        frames.push_back(FrameOf(*left, *right));  // `top` is not used after this
      } else {
        Deliver(top, Compare(*left, *right));
      }
      continue;
    }
    const int by_value = ValueResult(top);
    const int order = by_value != 0 ? by_value : CompareTraits(*top.left, *top.right);
    frames.pop_back();
    if (frames.empty()) return order;
    Deliver(frames.back(), order);
  }
}

}  // namespace

int Compare(const View::Unit& a, const View::Unit& b) {
  if (&a == &b) return 0;
  if (SameHeldContainers(a, b)) return CompareHeldContainers(a, b);
  const int by_value = CompareValues(a, b);
  if (by_value != 0) return by_value;
  return CompareTraits(a, b);
}

bool Less(const View::Unit& a, const View::Unit& b) { return Compare(a, b) == -1; }

int CompareValues(const View::Unit& a, const View::Unit& b) {
  // A unit that visits no value leaves the values level.
  int result = 0;
  PerformValueCompare operation(result);
  const uint32_t left_tag = a.InMemoryTag();
  const uint32_t right_tag = b.InMemoryTag();
  if (left_tag != 0 && right_tag != 0) {
    // In-memory units: kinds by their tags, which follow the kind order, and values of one kind
    // handed over as their visits hand them.
    if (left_tag != right_tag) return left_tag < right_tag ? -1 : 1;
    ::Lyx::Detail::WithObject(a, [&](const auto& left) {
      const auto& right = static_cast<decltype(left)>(b);
      operation.Apply(::Lyx::Detail::AsView(left.GetValue()), ::Lyx::Detail::AsView(right.GetValue()));
    });
    return result;
  }
  BinaryValueOperation::Run(operation, a, b);
  return result;
}

int CompareTraits(const View::Unit& a, const View::Unit& b) {
  TraitsComparisonWalker walker;
  WalkTraitPairs(a, b, walker);
  return walker.Result();
}

int CompareArrays(const View::ArrayValue& a, const View::ArrayValue& b) {
  const uint64_t size_a = a.Size();
  const uint64_t size_b = b.Size();
  if (size_a != size_b) return size_a < size_b ? -1 : 1;
  ArrayComparisonWalker walker;
  WalkElementPairs(a, b, walker);
  return walker.Result();
}

int CompareComposites(const View::CompositeValue& a, const View::CompositeValue& b) {
  CompositeComparisonWalker walker;
  WalkPropertyPairs(a, b, walker);
  return walker.Result();
}

}  // namespace Lyx::Util
