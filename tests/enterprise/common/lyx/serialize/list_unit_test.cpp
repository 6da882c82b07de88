// Tests of lists as units: their unit form, reading them back, the serializer calls of both
// ways of writing, and replacing a property with one.
#include "enterprise/common/lyx/serialize/list_unit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/trace.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "tests/enterprise/common/lyx/serialize/counting_factory.h"
#include "tests/enterprise/common/lyx/serialize/serialize_checks.h"
#include "tests/enterprise/common/lyx/serialize/unit_trees.h"
#include "tests/enterprise/serialize/text_recording_serializer.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace SerializeTest;
using ::testing::ElementsAre;

// Builds the expected unit form of a text list: an array holding the items, with the trait
// "IsContainer" whose value is the text "vector".
UnitPtr TextVector(std::initializer_list<Element> elements) {
  return With(Array(elements), "IsContainer", Str(u"vector"));
}

TEST(ListUnit, TextsBecomeAVectorAndReadBack) {
  const std::vector<Common::String> texts = {u"a", u"", u"\u00fc"};
  const UnitPtr unit = Lyx::Serialization::SerializeToUnit(texts, Factory());
  ExpectUnit(unit.get(), TextVector({{Str(u"a")}, {Str(u"")}, {Str(u"\u00fc")}}));
  // Starts with an old entry to show that reading replaces the contents of the target instead of
  // appending to them.
  std::vector<Common::String> read = {u"stale"};
  Lyx::Serialization::DeserializeFromUnit(*unit, read, Factory());
  EXPECT_EQ(read, texts);
}

// An empty list still becomes an array with its container trait, not a nil unit, and reading it
// back must empty a filled target.
TEST(ListUnit, EmptyListKeepsItsVector) {
  const UnitPtr unit = Lyx::Serialization::SerializeToUnit(std::vector<Common::String>{}, Factory());
  ExpectUnit(unit.get(), TextVector({}));
  std::vector<Common::String> read = {u"stale"};
  Lyx::Serialization::DeserializeFromUnit(*unit, read, Factory());
  EXPECT_TRUE(read.empty());
}

// Covers a failure at each level: a unit that is no array at all, and a properly marked array
// whose item is a number instead of a text.
TEST(ListUnit, UnitsHoldingNoTextListThrow) {
  const UnitPtr not_array = DWord(7);
  const UnitPtr not_texts = TextVector({{DWord(1)}});
  // Goes over addresses, so the unit pointers need not be copied into the braced list.
  for (const UnitPtr* unit : {&not_array, &not_texts}) {
    SCOPED_TRACE(Printed(unit->get()));
    std::vector<Common::String> read;
    EXPECT_THROW(Lyx::Serialization::DeserializeFromUnit(**unit, read, Factory()), Common::Error);
  }
}

TEST(ListUnit, WriteListOpensRootThenVectorOfItems) {
  TextRecordingSerializer serializer;
  Lyx::Serialization::WriteList(serializer, std::vector<Common::String>{u"a", u"b"});
  EXPECT_THAT(serializer.calls,
              ElementsAre("Begin Root", "Begin vector", "Write item u16 a", "Write item u16 b", "End vector", "End Root"));
}

// Here a single "Vector" call stands in for the "Begin vector" and "End vector" pair, while the
// root calls and the item writes stay the same as for the plain serializer.
TEST(ListUnit, ContainerAwareSerializerGetsTheWholeList) {
  TextRecordingSerializer serializer(/*container_aware=*/true);
  Lyx::Serialization::WriteList(serializer, std::vector<Common::String>{u"a", u"b"});
  EXPECT_THAT(serializer.calls,
              ElementsAre("Begin Root", "Vector vector", "Write item u16 a", "Write item u16 b", "End Root"));
}

// Writing does not advance; only Next does. After two elements and two calls of Next nothing is
// current, and a caller has to ask HasCurrent before writing.
TEST(ListUnit, ValueIteratorWalksItsRange) {
  const std::vector<Common::String> texts = {u"x", u"y"};
  Serialization::ValueIterator elements(texts.begin(), texts.end());
  TextRecordingSerializer serializer;
  ASSERT_TRUE(elements.HasCurrent());
  elements.WriteCurrent(serializer);
  elements.Next();
  elements.WriteCurrent(serializer);
  elements.Next();
  EXPECT_FALSE(elements.HasCurrent());
  EXPECT_THAT(serializer.calls, ElementsAre("Write item u16 x", "Write item u16 y"));
}

// The old unit of "P" carries "IsEmpty", "ptr_mark" and "X" = 1.
UnitPtr BranchWithMarkedProperty() {
  return Composite({{"P", With(Flag(Flag(DWord(0), "IsEmpty"), "ptr_mark"), "X", DWord(1))}});
}

// Of the old property's traits, "IsEmpty" and "ptr_mark" are dropped, and any "X" is carried over
// only if the new unit has none. A new unit's own "X" = 2 therefore wins over the old 1, and its
// own "IsEmpty" stays.
TEST(ListUnit, ReplacingKeepsOnlyOtherTraitsTheNewUnitLacks) {
  struct Case {
    const char* name;
    // Functions instead of finished units, because ReplaceProperty takes over the unit it is
    // given; lambdas without captures convert to these pointers.
    UnitPtr (*new_unit)();
    UnitPtr (*expected)();
  };
  const Case cases[] = {
      {"new unit without X", [] { return Str(u"n"); }, [] { return With(Str(u"n"), "X", DWord(1)); }},
      {"new unit with its own X", [] { return With(Str(u"n"), "X", DWord(2)); },
       [] { return With(Str(u"n"), "X", DWord(2)); }},
      {"new unit with IsEmpty", [] { return Flag(Str(u"n"), "IsEmpty"); },
       [] { return With(Flag(Str(u"n"), "IsEmpty"), "X", DWord(1)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UnitPtr branch = BranchWithMarkedProperty();
    Lyx::Detail::ReplaceProperty(*branch, "P", c.new_unit(), Factory());
    ExpectUnit(branch.get(), Composite({{"P", c.expected()}}));
  }
}

// With no old property there are no traits to carry over, so the result is the plain vector form.
TEST(ListUnit, ReplacingAMissingPropertyAddsIt) {
  UnitPtr branch = Composite({});
  Lyx::SetObjectProperty(std::vector<Common::String>{u"a"}, *branch, "P", Factory());
  ExpectUnit(branch.get(), Composite({{"P", TextVector({{Str(u"a")}})}}));
}

// Lets the first make fail, then the second, and so on, each time with a new factory and a new
// branch, until a run needs fewer makes than fail_at and succeeds.
TEST(ListUnit, FactoryFailingAtEachMakeKeepsTheOldProperty) {
  const UnitPtr expected_old = BranchWithMarkedProperty();
  for (uint64_t fail_at = 1;; ++fail_at) {
    SCOPED_TRACE(fail_at);
    CountingFactory factory(fail_at);
    const ErrorSink sink;
    // Built without the counting factory, so only the makes of the call under test are numbered.
    UnitPtr branch = BranchWithMarkedProperty();
    try {
      Lyx::SetObjectProperty(std::vector<Common::String>{u"a", u"b"}, *branch, "P", factory);
      ExpectUnit(branch.get(), Composite({{"P", With(TextVector({{Str(u"a")}, {Str(u"b")}}), "X", DWord(1))}}));
      // Success ends the test here, so the comparison with the old tree after the try block is
      // reached only by failed rounds.
      break;
    } catch (const Common::Error& e) {
      ExpectFactoryFailure(e, sink);
    }
    // A failure at any make must leave the branch unchanged, old marks included, so the new unit
    // has to be complete before the old property is touched.
    ExpectUnit(branch.get(), expected_old);
    // Bounds the loop in case the call never succeeds.
    ASSERT_LT(fail_at, 100u);
  }
}

}  // namespace
