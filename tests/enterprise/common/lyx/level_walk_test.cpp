/*
 * Checks the walk that hands a tree's units to a processor level by level, the root first, until
 * the processor returns true or no unit is left. Small trees check the order and the stop through
 * processors that record or count what they get. Long chains then bound how often a unit is read
 * and how much stack the walk takes.
 */
#include "enterprise/common/lyx/level_walk.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/deep_chain.h"
#include "tests/enterprise/common/lyx/test_units.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace {

using LyxTest::Array;
using LyxTest::Composite;
using LyxTest::DWord;
using LyxTest::Prop;
using LyxTest::UnitPtr;

// Names each unit it gets by a short form of its value, and stops at `stop_at`.
class Recorder final : public Lyx::ItemProcessor<const Lyx::View::Unit> {
 public:
  explicit Recorder(std::string stop_at = "") : stop_at_(std::move(stop_at)) {}
  // The name is recorded before it is compared, so the unit that stops the walk is itself in the
  // list: stopping at "2" leaves a list that ends with "2".
  bool Process(const Lyx::View::Unit& unit) override {
    const std::string name = Name(unit);
    seen.push_back(name);
    return name == stop_at_;
  }
  std::vector<std::string> seen;

 private:
  static std::string Name(const Lyx::View::Unit& unit) {
    // A negative answer sends the unit on to its printed form. The long long has room for each
    // 32-bit value beside the negative ones.
    const long long dword = LyxTest::DWordOf(unit);
    if (dword >= 0) return std::to_string(dword);
    std::string text = Common::MakeUtf8String(Lyx::Util::ToString(unit).c_str());
    // Only the first line is kept, as the printed form of a container may go on with its content.
    // Without a line break find gives npos and substr keeps the whole text.
    return text.substr(0, text.find('\n'));
  }
  std::string stop_at_;
};

// Three levels: the root, then the values of a and b, then 1, 2 and 3. A depth-first walk would
// report 1 before the array, so the tree tells the two orders apart.
UnitPtr Sample() {
  return Composite(Prop("a", Composite(Prop("c", DWord(1)))), Prop("b", Array(DWord(2), DWord(3))));
}

TEST(EnumerateUnitsByLevel, ReportsLevelByLevelAndStopsWhenAsked) {
  struct Case {
    const char* stop_at;
    std::vector<std::string> seen;
  };
  // Stopping at "1" ends the walk at the first unit of the third level; stopping at "2" ends it
  // inside the array, with 3 still to come.
  const Case cases[] = {
      {"", {" Root (Composite)", " Root (Composite)", " Root (Array)", "1", "2", "3"}},
      {"2", {" Root (Composite)", " Root (Composite)", " Root (Array)", "1", "2"}},
      {"1", {" Root (Composite)", " Root (Composite)", " Root (Array)", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop_at);
    UnitPtr tree = Sample();
    Recorder recorder(c.stop_at);
    Lyx::EnumerateUnitsByLevel(recorder, *tree);
    EXPECT_EQ(recorder.seen, c.seen);
  }
}

// Stops at the value of 'a', the first composite below the root.
class StopAtSecondUnit final : public Lyx::ItemProcessor<const Lyx::View::Unit> {
 public:
  bool Process(const Lyx::View::Unit&) override { return ++count == 2; }
  int count = 0;
};

TEST(EnumerateUnitsByLevel, StopAtTheValueOfAEndsTheWalk) {
  UnitPtr tree = Sample();
  StopAtSecondUnit stopper;
  Lyx::EnumerateUnitsByLevel(stopper, *tree);
  // One more call after the stop would have made the count 3.
  EXPECT_EQ(stopper.count, 2);
}

TEST(EnumerateUnitsByLevel, ScalarsAndEmptyContainers) {
  UnitPtr text = LyxTest::Str(u"x");
  Recorder on_text;
  Lyx::EnumerateUnitsByLevel(on_text, *text);
  EXPECT_EQ(on_text.seen.size(), 1u);
  UnitPtr empty = Composite();
  Recorder on_empty;
  Lyx::EnumerateUnitsByLevel(on_empty, *empty);
  EXPECT_EQ(on_empty.seen, std::vector<std::string>{" Root (Composite)"});
  // Empty containers are reported like other units and add nothing to the level below.
  UnitPtr nested = Array(Array(), Composite());
  Recorder on_nested;
  Lyx::EnumerateUnitsByLevel(on_nested, *nested);
  EXPECT_EQ(on_nested.seen, (std::vector<std::string>{" Root (Array)", " Root (Array)", " Root (Composite)"}));
}

}  // namespace

namespace {

// A unit whose value is an array of at most one borrowed unit; counts the calls of Accept.
class CountedLink final : public Lyx::View::Unit {
 public:
  // A null next makes an empty array, the end of the chain. The links share one counter and own
  // neither it nor the next link, so both must outlive them.
  CountedLink(const Lyx::View::Unit* next, size_t* accepts)
      : array_(next == nullptr ? std::vector<const Lyx::View::Unit*>{} : std::vector<const Lyx::View::Unit*>{next}),
        accepts_(accepts) {}
  void Accept(Lyx::View::UnitReader& reader) const override {
    ++*accepts_;
    reader.Visit(array_);
  }
  const Lyx::View::Traits& GetTraits() const override { return traits_; }

 private:
  LyxTest::FakeArray array_;
  LyxTest::NoTraits traits_;
  size_t* accepts_;
};

class CountUnits final : public Lyx::ItemProcessor<const Lyx::View::Unit> {
 public:
  bool Process(const Lyx::View::Unit&) override {
    ++count;
    return false;
  }
  size_t count = 0;
};

// The units of a chain `levels` deep are each read once: the walk does not descend from the
// root again for every level.
TEST(EnumerateUnitsByLevel, ReadsEachUnitOfADeepChainOnce) {
  for (const size_t levels : {size_t{1000}, size_t{4000}}) {
    SCOPED_TRACE(levels);
    size_t accepts = 0;
    // The links point at each other by raw address. Held by unique_ptr, they stay where they are
    // when the vector grows.
    std::vector<std::unique_ptr<CountedLink>> links;
    const Lyx::View::Unit* next = nullptr;
    // The chain is built from its end upwards: each new link borrows the one before, and after the
    // loop next is the root.
    for (size_t level = 0; level < levels; ++level) {
      links.push_back(std::make_unique<CountedLink>(next, &accepts));
      next = links.back().get();
    }
    CountUnits counter;
    Lyx::EnumerateUnitsByLevel(counter, *next);
    EXPECT_EQ(counter.count, levels);
    // Two reads a unit are allowed. Going down from the root again for each level would take about
    // levels * levels / 2 reads, some 500000 for 1000 levels against the 2000 allowed here.
    EXPECT_LE(accepts, 2 * levels);
  }
}

// A chain deeper than the stack holds frames for, its leaf reported last.
TEST(EnumerateUnitsByLevel, WalksADeepChainOnASmallStack) {
  const LyxTest::UnitPtr chain = LyxTest::NestedChain(5000, LyxTest::DWord(7));
  LyxTest::OnSmallStack([&] {
    struct Last final : Lyx::ItemProcessor<const Lyx::View::Unit> {
      bool Process(const Lyx::View::Unit& unit) override {
        ++count;
        last = &unit;
        return false;
      }
      size_t count = 0;
      const Lyx::View::Unit* last = nullptr;
    } last;
    // In a chain each level has one unit, so the last one reported is the deepest, the leaf 7. The
    // pointer kept to it stays valid because chain outlives the call.
    Lyx::EnumerateUnitsByLevel(last, *chain);
    EXPECT_EQ(last.count, 5000u);
    // A failed ASSERT returns from the lambda, which keeps the next line from reading through
    // null.
    ASSERT_NE(last.last, nullptr);
    EXPECT_EQ(LyxTest::DWordOf(*last.last), 7);
  });
}

}  // namespace
