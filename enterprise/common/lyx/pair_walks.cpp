// Walks over two arrays or two composites side by side.
#include "enterprise/common/lyx/pair_walks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/array_value_holder.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/composite_value_holder.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"

namespace Lyx::Util {
namespace {

// Hands the left element and the right element of the same index to the walker.
class SecondArrayProcessor final : public ItemProcessor<const View::Unit> {
 public:
  SecondArrayProcessor(const View::Unit& left, ArrayElementsWalker& walker) : left_(left), walker_(walker) {}
  bool Process(const View::Unit& right) override {
    answer_ = walker_.Pair(left_, right);
    return true;
  }
  bool Answer() const { return answer_; }

 private:
  const View::Unit& left_;
  ArrayElementsWalker& walker_;
  bool answer_ = false;
};

// Gets the left element of its index and finds the right one of the same index.
class FirstArrayProcessor final : public ItemProcessor<const View::Unit> {
 public:
  FirstArrayProcessor(const View::ArrayValue& right, ArrayElementsWalker& walker) : right_(right), walker_(walker) {}
  bool Process(const View::Unit& left) override {
    SecondArrayProcessor second(left, walker_);
    right_.At(index_, second);
    ++index_;
    stop_ = second.Answer();
    return true;
  }
  bool Stop() const { return stop_; }

 private:
  const View::ArrayValue& right_;
  ArrayElementsWalker& walker_;
  uint64_t index_ = 0;
  bool stop_ = false;
};

class OverflowProcessor : public ItemProcessor<const View::Unit> {
 public:
  explicit OverflowProcessor(ArrayElementsWalker& walker) : walker_(walker) {}
  bool Stop() const { return stop_; }

 protected:
  ArrayElementsWalker& walker_;
  bool stop_ = false;
};

class LeftOverflowProcessor final : public OverflowProcessor {
 public:
  using OverflowProcessor::OverflowProcessor;
  bool Process(const View::Unit& left) override {
    stop_ = walker_.LeftOverflow(left);
    return true;
  }
};

class RightOverflowProcessor final : public OverflowProcessor {
 public:
  using OverflowProcessor::OverflowProcessor;
  bool Process(const View::Unit& right) override {
    stop_ = walker_.RightOverflow(right);
    return true;
  }
};

// Hands the elements of `array` from `from` to its end to `processor`, one At each, until the
// processor asks to stop.
void WalkOverflow(const View::ArrayValue& array, uint64_t from, OverflowProcessor& processor) {
  const uint64_t size = array.Size();
  for (uint64_t i = from; i < size; ++i) {
    array.At(i, processor);
    if (processor.Stop()) return;
  }
}

// Hands the left property and the right property of its name to the walker.
class PairProcessor final : public ItemProcessor<const View::Property> {
 public:
  PairProcessor(const View::Property& left, CompositePropertyWalker& walker) : left_(left), walker_(walker) {}
  bool Process(const View::Property& right) override {
    answer_ = walker_.Pair(left_, right);
    return true;
  }
  bool Answer() const { return answer_; }

 private:
  const View::Property& left_;
  CompositePropertyWalker& walker_;
  bool answer_ = false;
};

class LeftPropertyProcessor final : public ItemProcessor<const View::Property> {
 public:
  LeftPropertyProcessor(const View::CompositeValue& right, CompositePropertyWalker& walker)
      : right_(right), walker_(walker) {}
  bool Process(const View::Property& left) override {
    PairProcessor pair(left, walker_);
    stop_ = right_.FindNamed(left.GetName(), pair) ? pair.Answer() : walker_.LeftOnly(left);
    return stop_;
  }
  bool Stop() const { return stop_; }

 private:
  const View::CompositeValue& right_;
  CompositePropertyWalker& walker_;
  bool stop_ = false;
};

// Ends a lookup at once: only whether there was a property counts.
class StubProcessor final : public ItemProcessor<const View::Property> {
 public:
  bool Process(const View::Property&) override { return true; }
};

class RightOnlyProcessor final : public ItemProcessor<const View::Property> {
 public:
  RightOnlyProcessor(const View::CompositeValue& left, CompositePropertyWalker& walker)
      : left_(left), walker_(walker) {}
  bool Process(const View::Property& right) override {
    StubProcessor stub;
    if (left_.FindNamed(right.GetName(), stub)) return false;
    return walker_.RightOnly(right);
  }

 private:
  const View::CompositeValue& left_;
  CompositePropertyWalker& walker_;
};

// Name order of two property names; names that point at one text (a literal and its copies)
// are equal without reading it.
int CompareNameTexts(const StaticName& a, const StaticName& b) {
  if (a.GetText() == b.GetText()) return 0;
  return std::strcmp(a.GetText(), b.GetText());
}

// The element walk over two in-memory arrays: the same calls in the same order, by index.
void WalkHeldElements(const ArrayValueHolder& left, const ArrayValueHolder& right, ArrayElementsWalker& walker) {
  const auto& l = left.Elements();
  const auto& r = right.Elements();
  const size_t common = std::min(l.size(), r.size());
  for (size_t i = 0; i < common; ++i) {
    if (walker.Pair(*l[i], *r[i])) return;
  }
  if (r.size() >= l.size()) {
    for (size_t i = common; i < r.size(); ++i) {
      if (walker.RightOverflow(*r[i])) return;
    }
    return;
  }
  for (size_t i = common; i < l.size(); ++i) {
    if (walker.LeftOverflow(*l[i])) return;
  }
}

// The property walk over two in-memory composites, both sorted by name: a merge of the two
// lists makes the same calls in the same order as the lookups by name.
void WalkHeldProperties(const CompositeValueHolder& left, const CompositeValueHolder& right,
                        CompositePropertyWalker& walker) {
  const auto& l = left.Properties();
  const auto& r = right.Properties();
  size_t paired = 0;
  size_t j = 0;
  for (size_t i = 0; i < l.size(); ++i) {
    const StaticName& name = l[i]->GetName();
    int order = 1;
    while (j < r.size() && (order = CompareNameTexts(r[j]->GetName(), name)) < 0) ++j;
    bool stop = false;
    if (j < r.size() && order == 0) {
      ++paired;
      stop = walker.Pair(*l[i], *r[j++]);
    } else {
      stop = walker.LeftOnly(*l[i]);
    }
    if (stop) return;
  }
  if (paired == r.size()) return;  // every right name was paired: none is right-only
  size_t i = 0;
  for (j = 0; j < r.size(); ++j) {
    const StaticName& name = r[j]->GetName();
    int order = 1;
    while (i < l.size() && (order = CompareNameTexts(l[i]->GetName(), name)) < 0) ++i;
    if (i < l.size() && order == 0) {
      ++i;
      continue;
    }
    if (walker.RightOnly(*r[j])) return;
  }
}

}  // namespace

void WalkElementPairs(const View::ArrayValue& left, const View::ArrayValue& right, ArrayElementsWalker& walker) {
  const ArrayValueHolder* held_left = ArrayValueHolder::From(left);
  const ArrayValueHolder* held_right = ArrayValueHolder::From(right);
  if (held_left != nullptr && held_right != nullptr) return WalkHeldElements(*held_left, *held_right, walker);
  const uint64_t left_size = left.Size();
  const uint64_t right_size = right.Size();
  const uint64_t common = std::min(left_size, right_size);
  FirstArrayProcessor first(right, walker);
  for (uint64_t i = 0; i < common; ++i) {
    left.At(i, first);
    if (first.Stop()) return;
  }
  if (right_size >= left_size) {
    RightOverflowProcessor overflow(walker);
    WalkOverflow(right, common, overflow);
    return;
  }
  LeftOverflowProcessor overflow(walker);
  WalkOverflow(left, common, overflow);
}

void WalkPropertyPairs(const View::CompositeValue& left, const View::CompositeValue& right,
                       CompositePropertyWalker& walker) {
  const CompositeValueHolder* held_left = CompositeValueHolder::From(left);
  const CompositeValueHolder* held_right = CompositeValueHolder::From(right);
  if (held_left != nullptr && held_right != nullptr) return WalkHeldProperties(*held_left, *held_right, walker);
  LeftPropertyProcessor pairs(right, walker);
  left.ForEach(pairs);
  if (pairs.Stop()) return;
  RightOnlyProcessor right_only(left, walker);
  right.ForEach(right_only);
}

}  // namespace Lyx::Util
