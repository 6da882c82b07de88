#include "enterprise/common/lyx/hierarchy_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/enterprise/common/lyx/recording_walker.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace {

using namespace LyxTest;
using Events = std::vector<std::string>;

Events Walked(const Lyx::View::Unit& unit) {
  RecordingWalker walker;
  Lyx::Util::WalkValueFirstGuide guide;
  Lyx::Util::WalkHierarchy(unit, guide, walker);
  return walker.events;
}

TEST(HierarchyWalk, ValueFirstGuideGivesTheValueWithItsContentsThenTheTraits) {
  struct Case {
    const char* label;
    UnitPtr unit;
    Events events;
  };
  Case cases[] = {
      {"scalar without traits", DWord(5), {"BeginUnit", "DWord(5)", "End"}},
      {"empty array", Array(), {"BeginUnit", "Array", "End"}},
      {"empty composite", Composite(), {"BeginUnit", "Composite", "End"}},
      {"composite with a property and a trait",
       WithTrait(Composite(Prop("Name", Str(u"abc"))), "Is", Str(u"X")),
       {"BeginUnit", "Composite", "Property(Name)", "BeginUnit", "String(abc)", "End", "Trait(Is)", "BeginUnit",
        "String(X)", "End", "End"}},
      {"array elements in index order, each with its traits",
       WithTrait(Array(Byte(2), WithTrait(Nil(), "n", Bool(false)), Byte(1)), "a", Nil()),
       {"BeginUnit", "Array",     "BeginUnit",   "Byte(2)", "End", "BeginUnit", "Nil",
        "Trait(n)",  "BeginUnit", "Bool(false)", "End",     "End", "BeginUnit", "Byte(1)",
        "End",       "Trait(a)",  "BeginUnit",   "Nil",     "End", "End"}},
      {"properties by name",
       Composite(Prop("b", SByte(-1)), Prop("a", Composite(Prop("c", Word(3))))),
       {"BeginUnit", "Composite", "Property(a)", "BeginUnit", "Composite", "Property(c)", "BeginUnit", "Word(3)", "End",
        "End", "Property(b)", "BeginUnit", "SByte(-1)", "End", "End"}},
      {"a trait whose value has traits of its own",
       WithTrait(Nil(), "Is", WithTrait(Str(u"X"), "Nil", Nil())),
       {"BeginUnit", "Nil", "Trait(Is)", "BeginUnit", "String(X)", "Trait(Nil)", "BeginUnit", "Nil", "End", "End",
        "End"}},
      {"traits by name, then by value",
       WithTrait(WithTrait(WithTrait(Nil(), "b", Nil()), "a", DWord(2)), "a", DWord(1)),
       {"BeginUnit", "Nil", "Trait(a)", "BeginUnit", "DWord(1)", "End", "Trait(a)", "BeginUnit", "DWord(2)", "End",
        "Trait(b)", "BeginUnit", "Nil", "End", "End"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Walked(*c.unit), c.events);
  }
}

TEST(HierarchyWalk, ContentLeavesOutTheUnitsOwnBeginAndEnd) {
  const UnitPtr unit = WithTrait(Composite(Prop("Name", Str(u"abc"))), "Is", Str(u"X"));
  RecordingWalker walker;
  Lyx::Util::WalkValueFirstGuide guide;
  Lyx::Util::WalkHierarchyContent(*unit, guide, walker);
  const Events expected = {"Composite", "Property(Name)", "BeginUnit", "String(abc)", "End",
                           "Trait(Is)", "BeginUnit",      "String(X)", "End"};
  EXPECT_EQ(walker.events, expected);
}

// Traits first, and the contents of the outermost unit only.
class TraitsFirstShallowGuide final : public Lyx::Util::TraitValueGuide {
 public:
  void Guide(Lyx::Util::TraitValueCrossroad& crossroad) override {
    const bool outermost = calls_++ == 0;
    crossroad.WalkTraits();
    crossroad.WalkValue(outermost);
  }

 private:
  int calls_ = 0;
};

TEST(HierarchyWalk, TheGuideChoosesTheOrderAndTheContentsAtEveryUnit) {
  const UnitPtr unit =
      WithTrait(Composite(Prop("list", WithTrait(Array(Byte(1)), "t", Nil())), Prop("s", Str(u"x"))), "Is", Nil());
  RecordingWalker walker;
  TraitsFirstShallowGuide guide;
  Lyx::Util::WalkHierarchy(*unit, guide, walker);
  const Events expected = {"BeginUnit",   "Trait(Is)", "BeginUnit", "Nil", "End", "Composite", "Property(list)",
                           "BeginUnit",   "Trait(t)",  "BeginUnit", "Nil", "End", "Array",     "End",
                           "Property(s)", "BeginUnit", "String(x)", "End", "End"};
  EXPECT_EQ(walker.events, expected);
}

}  // namespace
