// The last property search: the first property at every level, down to a unit that has none.
#include "enterprise/common/lyx/last_property.h"

#include <gtest/gtest.h>

#include <functional>

#include "enterprise/common/lyx/property_utilities.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace {

using namespace LyxTest;  // NOLINT: the unit makers

// Gives a reference into the tree itself, so that the address of the unit can be compared with the
// one the search returns.
Lyx::Construction::Unit& PropertyUnit(Lyx::Construction::Unit& unit, const Lyx::StaticName& name) {
  return Lyx::Util::GetProperty(unit, name).GetValue();
}

// Each case builds its tree only when it runs, so the expected unit cannot be stored in the table;
// it is looked up from the new root instead.
struct SearchCase {
  const char* name;
  UnitPtr (*make)();
  // The unit expected, reached from the root.
  std::function<Lyx::Construction::Unit&(Lyx::Construction::Unit&)> expected;
};

TEST(FindLastProperty, FollowsTheFirstPropertyAtEveryLevel) {
  // First means first by name, not by order of setting: d is set before a and c before b, yet the
  // search goes through a to b and ends at DWord(2). An array ends the search even when it holds a
  // composite with properties.
  const SearchCase cases[] = {
      {"a string", [] { return Str(u"x"); }, [](Lyx::Construction::Unit& root) -> auto& { return root; }},
      {"a dword", [] { return DWord(1); }, [](Lyx::Construction::Unit& root) -> auto& { return root; }},
      {"a nil", [] { return Nil(); }, [](Lyx::Construction::Unit& root) -> auto& { return root; }},
      {"an empty composite", [] { return Composite(); }, [](Lyx::Construction::Unit& root) -> auto& { return root; }},
      {"the first property by name",
       [] { return Composite(Prop("d", DWord(4)), Prop("a", Composite(Prop("c", DWord(3)), Prop("b", DWord(2))))); },
       [](Lyx::Construction::Unit& root) -> auto& { return PropertyUnit(PropertyUnit(root, "a"), "b"); }},
      {"a chain ending at an array",
       [] { return Composite(Prop("a", Composite(Prop("b", Array(Composite(Prop("c", Nil()))))))); },
       [](Lyx::Construction::Unit& root) -> auto& { return PropertyUnit(PropertyUnit(root, "a"), "b"); }},
      {"a chain ending at an empty composite", [] { return Composite(Prop("a", Composite(Prop("b", Composite())))); },
       [](Lyx::Construction::Unit& root) -> auto& { return PropertyUnit(PropertyUnit(root, "a"), "b"); }},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    const UnitPtr root = c.make();
    // Addresses are compared, so an equal unit elsewhere in the tree would not pass. For a root
    // without properties the answer is the root itself.
    EXPECT_EQ(Lyx::FindLastProperty(*root), &c.expected(*root));
  }
}

}  // namespace
