// Composites as maps of texts and back.
#include "enterprise/serialize/composite_string_map.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/common/error.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "tests/enterprise/common/lyx/serialize/counting_factory.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace Serialization {
namespace {

using namespace LyxTest;  // NOLINT: the unit makers
using TestSupport::ExpectThrows;
using TestSupport::HasCode;

StringMap MapOf(const Lyx::View::Unit& unit) {
  StringMap map;
  CompositeToStringMap(unit, map);
  return map;
}

TEST(CompositeToStringMap, KeepsPropertiesWithATextAndSkipsTheRest) {
  UnitPtr composite = Composite(Prop("A", Str(u"x")), Prop("B", DWord(7)), Prop("C", Composite()), Prop("D", Nil()),
                                Prop("E", Array(Str(u"y"))), Prop("F", WithTrait(Bool(true), "Is", Nil())));
  EXPECT_EQ(MapOf(*composite), (StringMap{{u"A", u"x"}, {u"B", u"7"}, {u"F", u"1"}}));
}

TEST(CompositeToStringMap, AddsToTheMapAndOverwritesEqualKeys) {
  StringMap map{{u"A", u"old"}, {u"Z", u"kept"}};
  CompositeToStringMap(*Composite(Prop("A", Str(u"new")), Prop("\xc3\xa9", SByte(-1))), map);
  EXPECT_EQ(map, (StringMap{{u"A", u"new"}, {u"Z", u"kept"}, {u"\u00e9", u"-1"}}));
}

TEST(CompositeToStringMap, AddsNothingForOtherKinds) {
  UnitPtr units[] = {Str(u"x"), Nil(), Array(Composite(Prop("A", Str(u"x"))))};
  for (const auto& unit : units) EXPECT_TRUE(MapOf(*unit).empty());
}

TEST(StringMapOrder, ComparesCodeUnitsAndPutsPrefixesFirst) {
  const StringMap map{{u"b", u""}, {u"ab", u""}, {u"a", u""}, {u"\uFFFF", u""}, {u"\u00e9", u""}, {u"B", u""}};
  std::u16string keys;
  for (const auto& entry : map) keys += entry.first + u"|";
  EXPECT_EQ(keys, u"B|a|ab|b|\u00e9|\uFFFF|");
}

struct ToCompositeCase {
  const char* name;
  StringMap map;
  StringMap read_back;
};

TEST(StringMapToComposite, SetsOneStringPropertyPerEntry) {
  const ToCompositeCase cases[] = {
      {"empty", {}, {}},
      {"plain", {{u"B", u"2"}, {u"A", u"1"}}, {{u"A", u"1"}, {u"B", u"2"}}},
      {"zero unit in key", {{std::u16string(u"ab\0c", 4), u"v"}}, {{u"ab", u"v"}}},
      {"keys alike up to a zero unit: the later wins",
       {{std::u16string(u"k\0a", 3), u"1"}, {std::u16string(u"k\0b", 3), u"2"}},
       {{u"k", u"2"}}},
      {"value with zero unit", {{u"k", std::u16string(u"x\0y", 3)}}, {{u"k", std::u16string(u"x\0y", 3)}}},
      {"empty key", {{u"", u"e"}}, {{u"", u"e"}}},
      {"non-ASCII and surrogate pair", {{u"\u00e9\U0001F600", u"\U0001F600"}}, {{u"\u00e9\U0001F600", u"\U0001F600"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UnitPtr target = Factory().CreateComposite();
    StringMapToComposite(c.map, target, Factory());
    EXPECT_EQ(MapOf(*target), c.read_back);
  }
}

TEST(StringMapToComposite, GivesStringUnitsNamedInUtf8) {
  UnitPtr target = Factory().CreateComposite();
  StringMapToComposite({{u"\u00e9", u"x"}, {u"n", u"5"}}, target, Factory());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*target, *Composite(Prop("\xc3\xa9", Str(u"x")), Prop("n", Str(u"5")))));
}

TEST(StringMapToComposite, ReplacesPropertiesOfTheSameNameAndKeepsOthers) {
  UnitPtr target = Composite(Prop("A", DWord(1)), Prop("Z", Nil()));
  StringMapToComposite({{u"A", u"x"}}, target, Factory());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*target, *Composite(Prop("A", Str(u"x")), Prop("Z", Nil()))));
}

TEST(StringMapToComposite, RefusesATargetThatIsNotAComposite) {
  UnitPtr target = Str(u"x");
  const auto error = ExpectThrows<Common::Error>([&] { StringMapToComposite({{u"A", u"1"}}, target, Factory()); });
  EXPECT_THAT(error, HasCode(Lyx::kErrorTypeMismatch));
  EXPECT_EQ(error.GetCode(), 0xfa000au);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*target, *Str(u"x")));
}

TEST(StringMapToComposite, KeepsEarlierPropertiesWhenAMakeFails) {
  const StringMap map{{u"A", u"1"}, {u"B", u"2"}, {u"C", u"3"}};
  const StringMap all{{u"A", u"1"}, {u"B", u"2"}, {u"C", u"3"}};
  for (uint64_t fail_at = 1;; ++fail_at) {
    SCOPED_TRACE(fail_at);
    SerializeTest::CountingFactory factory(fail_at);
    UnitPtr target = Factory().CreateComposite();
    try {
      StringMapToComposite(map, target, factory);
    } catch (const Common::Error& e) {
      EXPECT_THAT(e, HasCode(0x0fff0001u));
      // Each entry makes a string unit, then its property.
      const uint64_t done = (fail_at - 1) / 2;
      StringMap expected;
      for (const auto& entry : all) {
        if (expected.size() == done) break;
        expected.insert(entry);
      }
      EXPECT_EQ(MapOf(*target), expected);
      continue;
    }
    EXPECT_EQ(fail_at, 7u);
    EXPECT_EQ(MapOf(*target), all);
    break;
  }
}

}  // namespace
}  // namespace Serialization
