// Units as the host's string maps and back, the overlay of a map, and the integer reply.
#include "enterprise/common/vum/escalation_utils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;

constexpr char kReserved[] = "316E1DFB-0850-4BF9-91EB-6B80D368C870";
// The byte form of {"a": "x", "b": "y"} with the flag trait "StringMap", worked out by hand, in
// base64.
constexpr char16_t kMarkedForm[] =
    u"VUNQDQIAAABhAFUNAgAAAHgARVANAgAAAGIAVQ0CAAAAeQBFVA0SAAAAUwB0AHIAaQBuAGcATQBhAHAAVQBFRQ==";

void ExpectTree(const Lyx::View::Unit* actual, const UnitPtr& expected) {
  ASSERT_NE(actual, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*actual, *expected))
      << "tree:\n" << ConvertToUtf8(Lyx::Util::ToString(*actual)) << "expected:\n"
      << ConvertToUtf8(Lyx::Util::ToString(*expected));
}

UnitPtr Marked(UnitPtr unit) { return WithTrait(std::move(unit), "StringMap", Nil()); }

UnitPtr MapToUnit(const Vum::StringMap& map) {
  UnitPtr result = Str(u"previous");
  Vum::StringMapToUnit(map, result, Factory());
  return result;
}

TEST(UnitToStringMap, AnUnmarkedUnitTravelsWholeUnderTheReservedKey) {
  Vum::StringMap map;
  Vum::UnitToStringMap(*WithTrait(Composite(Prop("Name", Str(u"abc"))), "Is", Str(u"X")), map);
  const Vum::StringMap expected{{kReserved, u"VUNQDQgAAABOAGEAbQBlAFUNBgAAAGEAYgBjAEVUDQQAAABJAHMAVQ0CAAAAWABFRQ=="}};
  EXPECT_EQ(map, expected);
  ExpectTree(MapToUnit(map).get(), WithTrait(Composite(Prop("Name", Str(u"abc"))), "Is", Str(u"X")));

  Vum::StringMap empty_composite{{"kept", u"1"}, {kReserved, u"old"}};
  Vum::UnitToStringMap(*Composite(), empty_composite);
  EXPECT_EQ(empty_composite, (Vum::StringMap{{"kept", u"1"}, {kReserved, u"VUNF"}}));
}

TEST(UnitToStringMap, AMarkedCompositeAlsoTravelsEntryByEntry) {
  Vum::StringMap map;
  Vum::UnitToStringMap(*Marked(Composite(Prop("a", Str(u"x")), Prop("b", Str(u"y")))), map);
  EXPECT_EQ(map, (Vum::StringMap{{kReserved, kMarkedForm}, {"a", u"x"}, {"b", u"y"}}));

  // Reading back takes the reserved key, not the plain entries.
  map["a"] = u"changed";
  map["c"] = u"added";
  ExpectTree(MapToUnit(map).get(), Marked(Composite(Prop("a", Str(u"x")), Prop("b", Str(u"y")))));
}

TEST(UnitToStringMap, AMarkedCompositeWithAValueOtherThanAStringLeavesTheMap) {
  const Vum::StringMap before{{"kept", u"1"}};
  UnitPtr (*const kMakers[])() = {[] { return DWord(7); }, [] { return Nil(); }, [] { return Array(Str(u"x")); },
                                   [] { return Composite(Prop("s", Str(u"x"))); }, [] { return Blob({1}); }};
  for (const auto make : kMakers) {
    SCOPED_TRACE(ConvertToUtf8(Lyx::Util::ToString(*make())));
    Vum::StringMap map = before;
    const UnitPtr unit = Marked(Composite(Prop("a", Str(u"x")), Prop("n", make())));
    const Lyx::ModuleError error = ExpectThrows<Lyx::ModuleError>([&] { Vum::UnitToStringMap(*unit, map); });
    EXPECT_THAT(error, HasCode(0x0135001Au));
    EXPECT_STREQ(error.GetLocation().function, "GetError");
    EXPECT_FALSE(error.GetText().empty());
    EXPECT_EQ(map, before);
  }
}

TEST(UnitToStringMap, AMarkedUnitThatIsNoCompositeAddsOnlyTheReservedKey) {
  Vum::StringMap map;
  Vum::UnitToStringMap(*Marked(DWord(7)), map);
  ASSERT_EQ(map.size(), 1u);
  ASSERT_EQ(map.count(kReserved), 1u);
  ExpectTree(MapToUnit(map).get(), Marked(DWord(7)));
}

TEST(UnitToStringMap, KeysAreNarrowedToTheirLowBytes) {
  Vum::StringMap map;
  // U+0100 narrows to the empty key; U+00E9 to the byte E9; a name like the reserved key
  // overwrites the unit's form.
  Vum::UnitToStringMap(*Marked(Composite(Prop("\xC4\x80", Str(u"v")), Prop("\xC3\xA9", Str(u"e")),
                                         Prop(kReserved, Str(u"plain")))),
                       map);
  EXPECT_EQ(map, (Vum::StringMap{{"", u"v"}, {kReserved, u"plain"}, {"\xE9", u"e"}}));
}

TEST(StringMapToUnit, WithoutTheReservedKeyBuildsAMarkedCompositeOfStrings) {
  ExpectTree(MapToUnit({{"Name", u"value"}}).get(), Marked(Composite(Prop("Name", Str(u"value")))));
  ExpectTree(MapToUnit({}).get(), Marked(Composite()));
  // Each byte widens to one unit: C3 A9 becomes U+00C3 U+00A9, a name of four UTF-8 bytes.
  ExpectTree(MapToUnit({{"\xC3\xA9", u"e"}}).get(), Marked(Composite(Prop("\xC3\x83\xC2\xA9", Str(u"e")))));
  // A key ends at its first zero byte, so two keys may widen alike: the later one wins.
  ExpectTree(MapToUnit({{std::string("k\0a", 3), u"1"}, {std::string("k\0b", 3), u"2"}}).get(),
             Marked(Composite(Prop("k", Str(u"2")))));
}

TEST(StringMapToUnit, TheReservedValueIsReadAsStrictBase64) {
  struct Case {
    const char16_t* value;
    bool gives_unit;
  };
  const Case kCases[] = {
      {u"VUNF", true},         {u"VUNF\r\n", true},  {u" VU\tNF ", true}, {u"VUN", false},
      {u"VUNF*", false},       {u"VU=F", false},     {u"VUNF====", false}, {u"", false},
      {u"\u00D6UNF", false},   {u"VUNF\u000B", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(ConvertToUtf8(c.value));
    const UnitPtr result = MapToUnit({{kReserved, c.value}, {"a", u"x"}});
    if (c.gives_unit) {
      ExpectTree(result.get(), Composite());
    } else {
      EXPECT_EQ(result, nullptr);
    }
  }
  // Bytes that are no unit byte form fail as the byte-form reader does.
  UnitPtr result;
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { Vum::StringMapToUnit({{kReserved, u"/w=="}}, result, Factory()); }),
              HasCode(0xfa0021u));
}

TEST(OverlayStringMap, LaysTheMapOverACompositeBase) {
  const std::shared_ptr<const Lyx::View::Unit> base =
      WithTrait(Composite(Prop("a", Str(u"1")), Prop("c", Str(u"3"))), "Is", Str(u"Args"));
  Vum::StringMap map;
  Vum::UnitToStringMap(*Composite(Prop("a", Str(u"x")), Prop("b", DWord(2))), map);
  ExpectTree(Vum::OverlayStringMap(base, map, Factory()).get(),
             WithTrait(Composite(Prop("a", Str(u"x")), Prop("b", DWord(2)), Prop("c", Str(u"3"))), "Is", Str(u"Args")));
  // A map that gives no unit leaves the copy of the base as it is.
  ExpectTree(Vum::OverlayStringMap(base, {{kReserved, u"*"}}, Factory()).get(),
             WithTrait(Composite(Prop("a", Str(u"1")), Prop("c", Str(u"3"))), "Is", Str(u"Args")));
}

TEST(OverlayStringMap, WithoutACompositeBaseGivesTheMapsUnit) {
  const Vum::StringMap map{{"a", u"x"}};
  ExpectTree(Vum::OverlayStringMap(nullptr, map, Factory()).get(), Marked(Composite(Prop("a", Str(u"x")))));
  ExpectTree(Vum::OverlayStringMap(Str(u"base"), map, Factory()).get(), Marked(Composite(Prop("a", Str(u"x")))));
  EXPECT_EQ(Vum::OverlayStringMap(Str(u"base"), {{kReserved, u"*"}}, Factory()), nullptr);
}

TEST(EqualsOne, IsTrueOnlyForOne) {
  EXPECT_TRUE(Vum::EqualsOne(1));
  for (const int32_t value : {0, 2, -1}) EXPECT_FALSE(Vum::EqualsOne(value)) << value;
}

}  // namespace
