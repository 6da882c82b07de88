// Walks over two arrays by position and two composites by property name.
#include "enterprise/common/lyx/pair_walks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_iterator.h"
#include "enterprise/common/lyx/static_name.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace Lyx::Util {
namespace {

using namespace LyxTest;  // NOLINT: the unit makers

// Read-only views that forward to an in-memory array or composite: the walks then go through
// the interfaces instead of the holders' own lists.
class ForwardingArray final : public View::ArrayValue {
 public:
  explicit ForwardingArray(const View::ArrayValue& target) : target_(target) {}
  bool IsEmpty() const override { return target_.IsEmpty(); }
  uint64_t Size() const override { return target_.Size(); }
  bool First(ItemProcessor<const View::Unit>& p) const override { return target_.First(p); }
  bool Last(ItemProcessor<const View::Unit>& p) const override { return target_.Last(p); }
  bool At(uint64_t i, ItemProcessor<const View::Unit>& p) const override { return target_.At(i, p); }
  void ForEach(ItemProcessor<const View::Unit>& p) const override { target_.ForEach(p); }

 private:
  const View::ArrayValue& target_;
};

class ForwardingComposite final : public View::CompositeValue {
 public:
  explicit ForwardingComposite(const View::CompositeValue& target) : target_(target) {}
  void ForEach(ItemProcessor<const View::Property>& p) const override { target_.ForEach(p); }
  bool FindNamed(const StaticName& name, ItemProcessor<const View::Property>& p) const override {
    return target_.FindNamed(name, p);
  }
  PropertyIterator<const View::Property> GetIterator() const override { return target_.GetIterator(); }

 private:
  const View::CompositeValue& target_;
};

// Which sides are seen through a forwarding view.
enum class Sides { kHeld, kLeftForwarded, kRightForwarded, kBothForwarded };
constexpr Sides kAllSides[] = {Sides::kHeld, Sides::kLeftForwarded, Sides::kRightForwarded, Sides::kBothForwarded};

bool ForwardsLeft(Sides s) { return s == Sides::kLeftForwarded || s == Sides::kBothForwarded; }
bool ForwardsRight(Sides s) { return s == Sides::kRightForwarded || s == Sides::kBothForwarded; }

// Logs every call as "P l r", "L l" or "R r" (dword values) and answers true at call `stop_at`.
class ElementLog final : public ArrayElementsWalker {
 public:
  explicit ElementLog(int stop_at) : stop_at_(stop_at) {}
  bool Pair(const View::Unit& l, const View::Unit& r) override {
    return Log("P " + std::to_string(DWordOf(l)) + " " + std::to_string(DWordOf(r)));
  }
  bool LeftOverflow(const View::Unit& l) override { return Log("L " + std::to_string(DWordOf(l))); }
  bool RightOverflow(const View::Unit& r) override { return Log("R " + std::to_string(DWordOf(r))); }
  std::vector<std::string> calls;

 private:
  bool Log(std::string call) {
    calls.push_back(std::move(call));
    return static_cast<int>(calls.size()) == stop_at_;
  }
  int stop_at_;
};

// [0, 1, ..., n - 1] plus `offset` on each value.
UnitPtr Counting(unsigned n, unsigned offset) {
  UnitPtr array = Array();
  for (unsigned i = 0; i < n; ++i) ArrayOf(*array).PushBack(DWord(i + offset));
  return array;
}

TEST(WalkElementPairs, PairsByPositionThenReportsTheLongerSide) {
  struct Case {
    unsigned left;
    unsigned right;
    int stop_at;
    std::vector<std::string> calls;
  } const cases[] = {
      {0, 0, 0, {}},
      {2, 3, 0, {"P 0 10", "P 1 11", "R 12"}},
      {3, 2, 0, {"P 0 10", "P 1 11", "L 2"}},
      {2, 2, 0, {"P 0 10", "P 1 11"}},
      {1, 3, 1, {"P 0 10"}},
      {0, 3, 2, {"R 10", "R 11"}},
      {4, 1, 3, {"P 0 10", "L 1", "L 2"}},
      {2, 0, 0, {"L 0", "L 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + " / " + std::to_string(c.right) + " stop at " + std::to_string(c.stop_at));
    const UnitPtr left = Counting(c.left, 0);
    const UnitPtr right = Counting(c.right, 10);
    const ForwardingArray left_view(GetArrayValue(std::as_const(*left)));
    const ForwardingArray right_view(GetArrayValue(std::as_const(*right)));
    for (Sides sides : kAllSides) {
      SCOPED_TRACE(static_cast<int>(sides));
      ElementLog log(c.stop_at);
      WalkElementPairs(ForwardsLeft(sides) ? static_cast<const View::ArrayValue&>(left_view) : GetArrayValue(*left),
                       ForwardsRight(sides) ? static_cast<const View::ArrayValue&>(right_view) : GetArrayValue(*right),
                       log);
      EXPECT_EQ(log.calls, c.calls);
    }
  }
}

// Logs every call as "P name", "L name" or "R name" and answers true for the call `stop_at`.
class PropertyLog final : public CompositePropertyWalker {
 public:
  explicit PropertyLog(std::string stop_at) : stop_at_(std::move(stop_at)) {}
  bool Pair(const View::Property& l, const View::Property& r) override {
    EXPECT_EQ(l.GetName(), r.GetName());
    EXPECT_EQ(DWordOf(l.GetValue()), 1);
    EXPECT_EQ(DWordOf(r.GetValue()), 2);
    return Log("P " + std::string(l.GetName().GetView()));
  }
  bool LeftOnly(const View::Property& l) override { return Log("L " + std::string(l.GetName().GetView())); }
  bool RightOnly(const View::Property& r) override { return Log("R " + std::string(r.GetName().GetView())); }
  std::vector<std::string> calls;

 private:
  bool Log(std::string call) {
    calls.push_back(call);
    return call == stop_at_;
  }
  std::string stop_at_;
};

// A composite with a property of each name, holding `value`.
UnitPtr Named(const std::vector<std::string>& names, unsigned value) {
  UnitPtr composite = Composite();
  for (const std::string& name : names) {
    CompositeOf(*composite).Set(Factory().CreateProperty(StaticName::Owning(name), DWord(value)));
  }
  return composite;
}

const View::CompositeValue& CompositeValueOf(Construction::Unit& unit) { return CompositeOf(unit); }

TEST(WalkPropertyPairs, PairsByNameThenReportsRightOnlyNames) {
  struct Case {
    std::vector<std::string> left;
    std::vector<std::string> right;
    std::string stop_at;
    std::vector<std::string> calls;
  } const cases[] = {
      {{}, {}, "", {}},
      {{"a", "b"}, {"b", "c"}, "", {"L a", "P b", "R c"}},
      {{"a", "b"}, {"b", "c"}, "L a", {"L a"}},
      {{"a"}, {"a", "b", "c"}, "R b", {"P a", "R b"}},
      {{"b", "d"}, {"a", "b", "c", "d"}, "", {"P b", "P d", "R a", "R c"}},
      {{"x"}, {}, "", {"L x"}},
      {{"a", "b"}, {"a", "b"}, "P a", {"P a"}},
      {{"a", "b"}, {"a", "b"}, "", {"P a", "P b"}},
      {{"a", "c", "e"}, {"b", "c", "d", "f"}, "", {"L a", "P c", "L e", "R b", "R d", "R f"}},
      {{"b", "c"}, {"a", "b", "c"}, "", {"P b", "P c", "R a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.left) + " / " + ::testing::PrintToString(c.right));
    const UnitPtr left = Named(c.left, 1);
    const UnitPtr right = Named(c.right, 2);
    const ForwardingComposite left_view(CompositeValueOf(*left));
    const ForwardingComposite right_view(CompositeValueOf(*right));
    for (Sides sides : kAllSides) {
      SCOPED_TRACE(static_cast<int>(sides));
      PropertyLog log(c.stop_at);
      WalkPropertyPairs(ForwardsLeft(sides) ? left_view : CompositeValueOf(*left),
                        ForwardsRight(sides) ? right_view : CompositeValueOf(*right), log);
      EXPECT_EQ(log.calls, c.calls);
    }
  }
}

}  // namespace
}  // namespace Lyx::Util
