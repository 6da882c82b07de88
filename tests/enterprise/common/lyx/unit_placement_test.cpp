// Tests of removing the unit at a path and putting a copy of a unit at a path.
#include "enterprise/common/lyx/unit_placement.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_path.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/test_units.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextContains;
using Lyx::Util::PutUnitInLocation;

// Looks the path up in a read-only view, where '^' means a trait. The pointer leads into the tree
// of `root` and must not be used after a placement has removed that unit.
const Lyx::View::Unit* At(const Lyx::View::Unit& root, const char16_t* path) {
  return Lyx::Util::FindUnitByPath(path, &root);
}

TEST(UnitPlacement, MakesTheRootAndTheCompositesOnTheWay) {
  const UnitPtr source = WithTrait(DWord(7), "k", Nil());
  // With no root given, one is made, and then a composite each for 'x' and 'y'; only the last
  // component 'z' receives the copy.
  const std::shared_ptr<Lyx::Construction::Unit> root = PutUnitInLocation(nullptr, *source, u".x.y.z", Factory());
  const UnitPtr expected = Composite(Prop("x", Composite(Prop("y", Composite(Prop("z", WithTrait(DWord(7), "k", Nil())))))));
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*root, *expected));
  // The tree gets a copy with the trait included, so the source stays with its owner.
  EXPECT_NE(At(*root, u".x.y.z"), source.get());
}

TEST(UnitPlacement, ReplacesTheUnitAtThePathAndKeepsItsNeighbours) {
  std::shared_ptr<Lyx::Construction::Unit> root =
      Composite(Prop("a", Composite(Prop("b", Str(u"old")), Prop("c", DWord(1)))), Prop("d", DWord(2)));
  const Lyx::Construction::Unit* before = root.get();
  root = PutUnitInLocation(root, *DWord(5), u".a.b", Factory());
  // An existing root is changed in place and returned, so others who share the pointer see the
  // change as well.
  EXPECT_EQ(root.get(), before);
  const UnitPtr expected = Composite(Prop("a", Composite(Prop("b", DWord(5)), Prop("c", DWord(1)))), Prop("d", DWord(2)));
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*root, *expected));
  // A missing composite below an existing one is made.
  root = PutUnitInLocation(root, *DWord(6), u".a.e.f", Factory());
  EXPECT_EQ(DWordOf(*At(*root, u".a.e.f")), 6);
  // Making 'e' inside 'a' must leave 'c', already in the same composite, alone.
  EXPECT_EQ(DWordOf(*At(*root, u".a.c")), 1);
}

TEST(UnitPlacement, TheEmptyPathGivesACopyAsTheNewRoot) {
  const std::shared_ptr<Lyx::Construction::Unit> root = Composite(Prop("a", DWord(1)));
  const UnitPtr source = Str(u"s");
  const std::shared_ptr<Lyx::Construction::Unit> result = PutUnitInLocation(root, *source, u"", Factory());
  EXPECT_NE(result, root);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*result, *source));
  // With an empty path the old root is neither changed nor used: the caller gets a new tree and
  // must take the returned pointer to see it.
  EXPECT_EQ(DWordOf(*At(*root, u".a")), 1);
}

TEST(UnitPlacement, EmptyComponentsAreSkipped) {
  // The walk delivers "", "a", "" and "b" for this path, and passing over the empty names gives
  // the same tree as ".a.b".
  const std::shared_ptr<Lyx::Construction::Unit> root = PutUnitInLocation(nullptr, *DWord(3), u"..a..b", Factory());
  const UnitPtr expected = Composite(Prop("a", Composite(Prop("b", DWord(3)))));
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*root, *expected));
}

TEST(UnitPlacement, TheSourceMayBeTheUnitItReplaces) {
  std::shared_ptr<Lyx::Construction::Unit> root =
      Composite(Prop("a", Composite(Prop("b", DWord(1)))), Prop("c", DWord(2)));
  // The source is the unit at the path, removed by the placement.
  const Lyx::View::Unit& a = *At(*root, u".a");
  // `a` refers to a unit that this very call removes, so the copy has to be taken before the
  // removal. After the assignment the reference `a` must not be used again.
  root = PutUnitInLocation(root, a, u".a", Factory());
  EXPECT_EQ(DWordOf(*At(*root, u".a.b")), 1);
  // The source is an ancestor of the path.
  root = PutUnitInLocation(root, *At(*root, u".a"), u".a.b", Factory());
  // 'a' was {b: 1} and its copy went to 'b' inside it, so 'a' is now {b: {b: 1}}. A copy taken
  // during the change could contain itself.
  EXPECT_EQ(DWordOf(*At(*root, u".a.b.b")), 1);
  // The source is the root.
  root = PutUnitInLocation(root, *root, u".c", Factory());
  // The copy under 'c' shows the root as it was before the call: its own 'c' is still the dword 2.
  EXPECT_EQ(DWordOf(*At(*root, u".c.c")), 2);
  EXPECT_EQ(DWordOf(*At(*root, u".c.a.b.b")), 1);
}

TEST(UnitPlacement, RemovesTheUnitTheWholePathResolvesTo) {
  // '^b' resolves to the property 'b' of 'a' and is removed; the walk reads "a^b" as one name.
  std::shared_ptr<Lyx::Construction::Unit> root = Composite(Prop("a", Composite(Prop("b", DWord(1)))));
  root = PutUnitInLocation(root, *DWord(2), u".a^b", Factory());
  // Only 'b' was removed, so 'a' stays behind as an empty composite, and the new unit sits beside
  // it under the name "a^b".
  const UnitPtr expected = Composite(Prop("a", Composite()), Prop("a^b", DWord(2)));
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*root, *expected));
  // A component the walk enters is made anew when the removal takes it away.
  root = Composite(Prop("a..b", Composite(Prop("c", DWord(1)))), Prop("a", Composite(Prop("x", DWord(9)))));
  root = PutUnitInLocation(root, *DWord(4), u".a..b", Factory());
  // Removal reads the path as the one name "a..b" and takes that property away, while the walk
  // reads 'a', an empty name and 'b'. The copy therefore lands inside the existing 'a', next to
  // its 'x'.
  const UnitPtr replaced = Composite(Prop("a", Composite(Prop("b", DWord(4)), Prop("x", DWord(9)))));
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*root, *replaced));
}

// The error `body` throws and whether it was thrown as Lyx::ModuleError.
struct Thrown {
  // Holds only the plain error part of what was caught, which is why the flag has to remember the
  // type.
  Common::Error error;
  bool module_error = false;
};
Thrown Catch(const std::function<void()>& body) {
  // The handler for the more specific type has to come first; behind the one for Common::Error it
  // would not be reached, and each error would count as plain.
  try {
    body();
  } catch (const Lyx::ModuleError& e) {
    return {e, true};
  } catch (const Common::Error& e) {
    return {e, false};
  }
  // Records the failure without ending the test, so a default error still has to be returned to
  // the caller.
  ADD_FAILURE() << "expected an exception";
  return {};
}

struct FailureCase {
  const char* name;
  // A function and not a finished tree, since a UnitPtr has a single owner and the table is const.
  std::function<UnitPtr()> tree;
  const char16_t* path;
  uint32_t code;
  bool module_error;
  const char* text;
};

TEST(UnitPlacement, FailuresLeaveTheTreeAsItWas) {
  // Faults in the path text and indices past the end come as ModuleError, while clashes with the
  // tree come as plain errors. ".arr.0.x" resolves to a unit, but a placement can only pass
  // through composites, so it fails at '0' inside the array. For ".n.a." the walk has already
  // delivered 'n' and 'a' when the trailing separator is refused, and even so no new 'n' may
  // remain.
  const FailureCase kCases[] = {
      {"through a string", [] { return Composite(Prop("x", Str(u"s"))); }, u".x.y.z", 0xfa0001, false,
       "Path .x.y.z contains non composite unit 'y'"},
      {"through an array",
       [] { return Composite(Prop("arr", Array(Composite(Prop("x", DWord(1)))))); }, u".arr.0.x", 0xfa0001, false,
       "Path .arr.0.x contains non composite unit '0'"},
      {"no leading separator", [] { return Composite(Prop("a", DWord(1))); }, u"a", 0xfa0001, true, "\"a\""},
      {"trailing separator", [] { return Composite(Prop("m", DWord(1))); }, u".n.a.", 0xfa0001, true, "\".n.a.\""},
      {"trailing separator after an existing unit", [] { return Composite(Prop("n", Composite(Prop("a", DWord(1))))); },
       u".n.a.", 0xfa0001, true, "\".n.a.\""},
      {"index past the end", [] { return Composite(Prop("arr", Array(DWord(1)))); }, u".arr.1", 0xfa000f, true, ""},
      {"element of an array", [] { return Composite(Prop("arr", Array(DWord(1))), Prop("z", DWord(2))); }, u".arr.0",
       0xfa000a, false, ""},
      {"root not a composite", [] { return Str(u"root"); }, u".x", 0xfa000a, false, ""},
  };
  for (const FailureCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::shared_ptr<Lyx::Construction::Unit> root = c.tree();
    // A copy of the whole tree is needed, because `root` is handed to the call and a second
    // pointer to it would show the same changes.
    const UnitPtr before = Lyx::Util::Copy(*root, Factory());
    const UnitPtr source = DWord(5);
    const Thrown thrown = Catch([&] { PutUnitInLocation(root, *source, c.path, Factory()); });
    EXPECT_THAT(thrown.error, HasCode(c.code));
    EXPECT_EQ(thrown.module_error, c.module_error);
    EXPECT_THAT(thrown.error, TextContains(c.text));
    // Holds in each case, whether the error comes before the first change or in the middle of the
    // walk.
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*root, *before));
  }
}

TEST(UnitPlacement, TheNonCompositeErrorIsAPlainError) {
  const std::shared_ptr<Lyx::Construction::Unit> root = Composite(Prop("x", Str(u"s")));
  const Thrown thrown = Catch([&] { PutUnitInLocation(root, *DWord(1), u".x.y.z", Factory()); });
  EXPECT_FALSE(thrown.module_error);
  // The error comes from the walker's callback, not from the walk, and so carries trace level 0,
  // where the errors of WalkPath carry 1.
  EXPECT_STREQ(thrown.error.GetLocation().function, "OnProperty");
  EXPECT_EQ(thrown.error.GetNumberParameter("TraceLevel"), 0u);
}

TEST(UnitPlacement, ASourceWithoutValueChangesNothing) {
  const std::shared_ptr<Lyx::Construction::Unit> root = Composite(Prop("x", DWord(1)));
  const ValuelessUnit source;
  // The source cannot be copied, and the call must fail with 'x' still in place: removing the old
  // unit for good before the copy exists would lose it.
  EXPECT_THAT(ExpectThrows<Lyx::ModuleError>([&] { PutUnitInLocation(root, source, u".x", Factory()); }),
              HasCode(0xfa000bu));
  EXPECT_EQ(DWordOf(*At(*root, u".x")), 1);
}

TEST(UnitPlacement, RemovesTheNamedProperty) {
  struct Case {
    const char* name;
    const char16_t* path;
    const char* remaining;
  };
  // The tree {a: {b: 1}, "a.": 2, c: 3, arr: [{x: 4}]}; `remaining` lists what is left.
  const Case kCases[] = {
      {"a property", u".c", "a a. arr"},
      {"a nested property", u".a.b", "a a. arr c"},
      {"a missing property", u".q", "a a. arr c"},
      {"below a missing property", u".q.r", "a a. arr c"},
      {"the root", u"", "a a. arr c"},
      {"a trailing separator names \"a.\"", u".a.", "a arr c"},
      {"a property of an array element", u".arr.0.x", "a a. arr c"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    UnitPtr root = Composite(Prop("a", Composite(Prop("b", DWord(1)))), Prop("a.", DWord(2)), Prop("c", DWord(3)),
                             Prop("arr", Array(Composite(Prop("x", DWord(4))))));
    // Takes the last component off and removes it from what the rest resolves to. ".a." thus names
    // the property "a." and leaves 'a' alone, although looking up a path with a trailing separator
    // reaches the unit in front of it. A path that finds nothing, and the empty path, are no
    // error.
    Lyx::Util::RemoveUnitAtPath(root.get(), c.path);
    std::string names;
    // Lists the names of the top level only, so for ".a.b" and ".arr.0.x" it shows that the
    // parents survive. The iterator gives the names in sorted order: 'arr' comes before 'c'
    // although it was added last.
    for (auto it = CompositeOf(*root).GetIterator(); it.IsValid(); it.Next()) {
      if (!names.empty()) names += ' ';
      names += it.Current().GetName().GetView();
    }
    EXPECT_EQ(names, c.remaining);
  }
}

TEST(UnitPlacement, RemovalRefusesArrayElements) {
  UnitPtr root = Composite(Prop("arr", Array(DWord(1))));
  // An element has a position and no name, so it cannot be removed this way. The error is a plain
  // one, with the same code as placing a unit onto an array element.
  const auto e = ExpectThrows<Common::Error>([&] { Lyx::Util::RemoveUnitAtPath(root.get(), u".arr.0"); });
  EXPECT_THAT(e, HasCode(0xfa000au));
  EXPECT_EQ(Lyx::GetArraySize(*At(*root, u".arr")), 1u);
  // A null root is accepted and nothing happens.
  Lyx::Util::RemoveUnitAtPath(nullptr, u".a");
}

}  // namespace
