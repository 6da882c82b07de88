/*
 * Checks how BaseUnitExplorer walks a unit tree, using subclasses that note each call and pass it
 * on. The base's own Process and ProcessElement do the descent, so an override that did not call
 * them would cut the walk short at that point.
 */
#include "enterprise/common/lyx/base_unit_explorer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/enterprise/common/lyx/unit_maker.h"

namespace {

using namespace LyxTest;

// Records each unit met (its dword value, or -1) and the index of each array element.
class RecordingExplorer final : public Lyx::Construction::BaseUnitExplorer {
 public:
  using BaseUnitExplorer::Process;
  bool Process(Lyx::Construction::Unit& unit) override {
    // Noted before the call goes to the base, which puts a parent ahead of its children in the
    // list.
    units.push_back(DWordOf(unit));
    return BaseUnitExplorer::Process(unit);
  }
  bool ProcessElement(uint32_t index, Lyx::Construction::Unit& unit) override {
    indexes.push_back(index);
    // The base hands the element on to Process, so it lands in both lists.
    return BaseUnitExplorer::ProcessElement(index, unit);
  }
  std::vector<long long> units;
  std::vector<uint32_t> indexes;
};

TEST(BaseUnitExplorer, VisitsDepthFirstInOrderWithFreshIndexesPerArray) {
  const UnitPtr tree = Composite(Prop("a", Array(DWord(1), Array(DWord(2), DWord(3)), DWord(4))),
                                 Prop("b", Composite(Prop("c", DWord(5)))), Prop("d", Array(DWord(6))));
  RecordingExplorer explorer;
  explorer.Process(*tree);
  // The five entries of -1 are the root, the array `a`, the array inside it, `b` and `d`.
  EXPECT_EQ(explorer.units, (std::vector<long long>{-1, -1, 1, -1, 2, 3, 4, -1, 5, -1, 6}));
  EXPECT_EQ(explorer.indexes, (std::vector<uint32_t>{0, 1, 0, 1, 2, 0}));
}

TEST(BaseUnitExplorer, NeverEntersTraitValues) {
  const UnitPtr tree = WithTrait(Composite(Prop("a", WithTrait(DWord(1), "T", DWord(8)))), "T",
                                 Composite(Prop("x", DWord(9))));
  RecordingExplorer explorer;
  explorer.Process(*tree);
  // The trait values 8 and 9 are missing, as is the composite that holds the 9.
  EXPECT_EQ(explorer.units, (std::vector<long long>{-1, 1}));
}

TEST(BaseUnitExplorer, TrueFromAnElementStopsOnlyThatArray) {
  class StopAtFirst final : public Lyx::Construction::BaseUnitExplorer {
   public:
    bool ProcessElement(uint32_t index, Lyx::Construction::Unit& unit) override {
      seen.push_back(DWordOf(unit));
      BaseUnitExplorer::ProcessElement(index, unit);
      // Skips 2 and 4, but the walk still goes on from `a` to `b`.
      return true;
    }
    std::vector<long long> seen;
  } explorer;
  const UnitPtr tree = Composite(Prop("a", Array(DWord(1), DWord(2))), Prop("b", Array(DWord(3), DWord(4))));
  explorer.Process(*tree);
  EXPECT_EQ(explorer.seen, (std::vector<long long>{1, 3}));
}

}  // namespace
