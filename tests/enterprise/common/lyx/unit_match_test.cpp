// Match patterns: the matcher, the pattern tests and the value constraints.
#include "enterprise/common/lyx/unit_match.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/serialize/counting_factory.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using Lyx::MatchUnit;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextContains;

std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

// `base` carrying the pattern trait `test` with `value`.
UnitPtr Pattern(UnitPtr base, const Lyx::StaticName& test, UnitPtr value) {
  return WithTrait(std::move(base), test, std::move(value));
}

UnitPtr Flagged(UnitPtr unit, const Lyx::StaticName& name) { return WithTrait(std::move(unit), name, Nil()); }

UnitPtr Range(UnitPtr from, UnitPtr to) { return Composite(Prop("From", std::move(from)), Prop("To", std::move(to))); }

UnitPtr Searchable(UnitPtr array) { return Flagged(std::move(array), "Searchable"); }

struct MatchCase {
  const char* label;
  std::function<UnitPtr()> unit;
  std::function<UnitPtr()> pattern;
  bool expected;
};

const MatchCase kMatchCases[] = {
    // The shape rules.
    {"nil pattern without traits: string", [] { return Str(u"abc"); }, [] { return Nil(); }, true},
    {"nil pattern without traits: composite", [] { return Composite(Prop("a", DWord(1))); }, [] { return Nil(); },
     true},
    {"nil pattern without traits: nil", [] { return Nil(); }, [] { return Nil(); }, true},
    {"nil pattern with AnyValue: nil", [] { return Nil(); }, [] { return Flagged(Nil(), "AnyValue"); }, true},
    {"nil pattern with AnyValue: string", [] { return Str(u"abc"); }, [] { return Flagged(Nil(), "AnyValue"); }, false},
    {"plain string pattern: equal text", [] { return Str(u"abc"); }, [] { return Str(u"abc"); }, true},
    {"plain string pattern: longer text", [] { return Str(u"abcd"); }, [] { return Str(u"abc"); }, false},
    {"plain pattern: the unit's traits aside", [] { return Flagged(Str(u"abc"), "T"); }, [] { return Str(u"abc"); },
     true},
    {"plain pattern: other kind", [] { return Word(1); }, [] { return DWord(1); }, false},
    {"pattern with a test ignores its own text", [] { return Str(u"abcd"); },
     [] { return Pattern(Str(u"abc"), "Like", Str(u"ab%")); }, true},
    {"empty composite pattern: any composite", [] { return Composite(Prop("a", DWord(1))); },
     [] { return Composite(); }, true},
    {"composite pattern: unit lacks a property", [] { return Composite(Prop("a", DWord(1))); },
     [] { return Composite(Prop("b", Nil())); }, false},
    {"composite pattern: property values must match", [] { return Composite(Prop("a", DWord(1))); },
     [] { return Composite(Prop("a", DWord(2))); }, false},
    {"composite pattern: other properties of the unit ignored",
     [] { return Composite(Prop("a", DWord(1)), Prop("b", Str(u"x")), Prop("c", Nil())); },
     [] { return Composite(Prop("a", DWord(1)), Prop("c", Nil())); }, true},
    {"composite pattern: a string unit", [] { return Str(u"a"); }, [] { return Composite(); }, false},
    {"composite pattern with a test and a property test",
     [] { return WithTrait(Composite(Prop("State", DWord(5)), Prop("Name", Str(u"n"))), "Is", Str(u"Act")); },
     [] {
       return Pattern(Composite(Prop("State", Pattern(DWord(0), "In", Array(DWord(4), DWord(5))))), "Is", Str(u"Act"));
     },
     true},
    {"composite pattern: a property test fails",
     [] { return WithTrait(Composite(Prop("State", DWord(6))), "Is", Str(u"Act")); },
     [] {
       return Pattern(Composite(Prop("State", Pattern(DWord(0), "In", Array(DWord(4), DWord(5))))), "Is", Str(u"Act"));
     },
     false},
    {"composite pattern: its own test fails", [] { return Composite(Prop("State", DWord(5))); },
     [] { return Pattern(Composite(Prop("State", DWord(5))), "Is", Str(u"Act")); }, false},
    {"nested composite patterns", [] { return Composite(Prop("a", Composite(Prop("b", Str(u"deep"))))); },
     [] { return Composite(Prop("a", Composite(Prop("b", Pattern(Str(u""), "Like", Str(u"d%")))))); }, true},
    {"array pattern without traits: by value", [] { return Array(DWord(1)); }, [] { return Array(DWord(1)); }, true},
    {"array pattern without traits: other elements", [] { return Array(DWord(2)); }, [] { return Array(DWord(1)); },
     false},
    {"array pattern with a test: elements not matched", [] { return Array(DWord(1)); },
     [] { return Flagged(Array(DWord(9)), "AnyValue"); }, true},

    // "AnyValue".
    {"AnyValue: any unit of the kind", [] { return Str(u"abc"); }, [] { return Flagged(Str(u"zzz"), "AnyValue"); },
     true},
    {"AnyValue: other kind", [] { return DWord(1); }, [] { return Flagged(Str(u"zzz"), "AnyValue"); }, false},

    // "Between", from 1 to 5, both dword.
    {"Between 1..5: 0", [] { return DWord(0); }, [] { return Pattern(DWord(0), "Between", Range(DWord(1), DWord(5))); },
     false},
    {"Between 1..5: 1", [] { return DWord(1); }, [] { return Pattern(DWord(0), "Between", Range(DWord(1), DWord(5))); },
     true},
    {"Between 1..5: 3", [] { return DWord(3); }, [] { return Pattern(DWord(0), "Between", Range(DWord(1), DWord(5))); },
     true},
    {"Between 1..5: 5", [] { return DWord(5); }, [] { return Pattern(DWord(0), "Between", Range(DWord(1), DWord(5))); },
     true},
    {"Between 1..5: 6", [] { return DWord(6); }, [] { return Pattern(DWord(0), "Between", Range(DWord(1), DWord(5))); },
     false},
    {"Between 1..5: byte 3 against a dword pattern", [] { return Byte(3); },
     [] { return Pattern(DWord(0), "Between", Range(DWord(1), DWord(5))); }, false},
    {"Between 1..5: byte 3 against a byte pattern", [] { return Byte(3); },
     [] { return Pattern(Byte(0), "Between", Range(DWord(1), DWord(5))); }, false},

    // "EqualValue".
    {"EqualValue: equal", [] { return Flagged(DWord(4), "T"); },
     [] { return Pattern(DWord(0), "EqualValue", DWord(4)); }, true},
    {"EqualValue: other value", [] { return DWord(5); }, [] { return Pattern(DWord(0), "EqualValue", DWord(4)); },
     false},

    // The orderings.
    {"Greater: 5 > 4", [] { return DWord(5); }, [] { return Pattern(DWord(0), "Greater", DWord(4)); }, true},
    {"Greater: 4 > 4", [] { return DWord(4); }, [] { return Pattern(DWord(0), "Greater", DWord(4)); }, false},
    {"Greater: value of another kind", [] { return DWord(5); }, [] { return Pattern(DWord(0), "Greater", QWord(1)); },
     false},
    {"Greater: the unit's own traits order it after the bare value", [] { return Flagged(DWord(4), "T"); },
     [] { return Pattern(DWord(0), "Greater", DWord(4)); }, true},
    {"GreaterEqual: 4 >= 4", [] { return DWord(4); }, [] { return Pattern(DWord(0), "GreaterEqual", DWord(4)); }, true},
    {"GreaterEqual: 3 >= 4", [] { return DWord(3); }, [] { return Pattern(DWord(0), "GreaterEqual", DWord(4)); },
     false},
    {"Less: 3 < 4", [] { return DWord(3); }, [] { return Pattern(DWord(0), "Less", DWord(4)); }, true},
    {"Less: 4 < 4", [] { return DWord(4); }, [] { return Pattern(DWord(0), "Less", DWord(4)); }, false},
    {"LessEqual: 4 <= 4", [] { return DWord(4); }, [] { return Pattern(DWord(0), "LessEqual", DWord(4)); }, true},
    {"LessEqual: 5 <= 4", [] { return DWord(5); }, [] { return Pattern(DWord(0), "LessEqual", DWord(4)); }, false},
    {"LessEqual: value of another kind", [] { return DWord(1); },
     [] { return Pattern(DWord(0), "LessEqual", Str(u"z")); }, false},

    // Membership.
    {"In: an element", [] { return DWord(2); }, [] { return Pattern(DWord(0), "In", Array(DWord(1), DWord(2))); },
     true},
    {"In: no element", [] { return DWord(3); }, [] { return Pattern(DWord(0), "In", Array(DWord(1), DWord(2))); },
     false},
    {"In: traits count", [] { return DWord(2); }, [] { return Pattern(DWord(0), "In", Array(Flagged(DWord(2), "T"))); },
     false},
    {"In: value is no array", [] { return DWord(2); }, [] { return Pattern(DWord(0), "In", DWord(2)); }, false},
    {"ValueIn: traits aside", [] { return DWord(2); },
     [] { return Pattern(DWord(0), "ValueIn", Array(Flagged(DWord(2), "T"))); }, true},
    {"ValueIn: no element", [] { return DWord(3); }, [] { return Pattern(DWord(0), "ValueIn", Array(DWord(2))); },
     false},
    {"IncludedInArray: an element", [] { return Array(DWord(1), DWord(2)); },
     [] { return Pattern(Array(), "IncludedInArray", DWord(2)); }, true},
    {"IncludedInArray: traits count", [] { return Array(Flagged(DWord(2), "T")); },
     [] { return Pattern(Array(), "IncludedInArray", DWord(2)); }, false},
    {"ValueIncludedInArray: traits aside", [] { return Array(Flagged(DWord(2), "T")); },
     [] { return Pattern(Array(), "ValueIncludedInArray", DWord(2)); }, true},
    {"ValueIncludedInArray: no element", [] { return Array(DWord(3)); },
     [] { return Pattern(Array(), "ValueIncludedInArray", DWord(2)); }, false},
    {"HasIntersection: a shared value", [] { return Array(DWord(1), Flagged(DWord(3), "T")); },
     [] { return Pattern(Array(), "HasIntersection", Array(DWord(2), DWord(3))); }, true},
    {"HasIntersection: nothing shared", [] { return Array(DWord(1)); },
     [] { return Pattern(Array(), "HasIntersection", Array(DWord(2), DWord(3))); }, false},
    {"HasIntersection: empty unit", [] { return Array(); },
     [] { return Pattern(Array(), "HasIntersection", Array(DWord(2))); }, false},

    // Traits of the unit.
    {"Is: one of several", [] { return WithTrait(WithTrait(DWord(1), "Is", Str(u"A")), "Is", Str(u"B")); },
     [] { return Pattern(DWord(0), "Is", Str(u"B")); }, true},
    {"Is: none equal", [] { return WithTrait(WithTrait(DWord(1), "Is", Str(u"A")), "Is", Str(u"B")); },
     [] { return Pattern(DWord(0), "Is", Str(u"C")); }, false},
    {"PrimaryKey: equal", [] { return WithTrait(DWord(1), "PrimaryKey", Str(u"id")); },
     [] { return Pattern(DWord(0), "PrimaryKey", Str(u"id")); }, true},
    {"PrimaryKey: other value", [] { return WithTrait(DWord(1), "PrimaryKey", Str(u"id")); },
     [] { return Pattern(DWord(0), "PrimaryKey", Str(u"key")); }, false},
    {"ForeignKey: equal", [] { return WithTrait(DWord(1), "ForeignKey", Str(u"owner")); },
     [] { return Pattern(DWord(0), "ForeignKey", Str(u"owner")); }, true},
    {"ForeignKey: only a primary key", [] { return WithTrait(DWord(1), "PrimaryKey", Str(u"owner")); },
     [] { return Pattern(DWord(0), "ForeignKey", Str(u"owner")); }, false},
    {"Source: equal", [] { return WithTrait(Str(u"f"), "Source", Str(u"disk")); },
     [] { return Pattern(Str(u""), "Source", Str(u"disk")); }, true},
    {"Source: other value", [] { return WithTrait(Str(u"f"), "Source", Str(u"net")); },
     [] { return Pattern(Str(u""), "Source", Str(u"disk")); }, false},
    {"Source with AnyValue: any source", [] { return WithTrait(Str(u"f"), "Source", Str(u"net")); },
     [] { return Pattern(Str(u""), "Source", Flagged(Nil(), "AnyValue")); }, true},
    {"Source with AnyValue: no source", [] { return WithTrait(Str(u"f"), "Is", Str(u"net")); },
     [] { return Pattern(Str(u""), "Source", Flagged(Nil(), "AnyValue")); }, false},

    // "Like".
    {"Like a_c: abc", [] { return Str(u"abc"); }, [] { return Pattern(Str(u""), "Like", Str(u"a_c")); }, true},
    {"Like a_c: ac", [] { return Str(u"ac"); }, [] { return Pattern(Str(u""), "Like", Str(u"a_c")); }, false},
    {"Like a_c: case matters", [] { return Str(u"AbC"); }, [] { return Pattern(Str(u""), "Like", Str(u"a_c")); },
     false},
    {"Like empty: any string", [] { return Str(u"whatever"); }, [] { return Pattern(Str(u""), "Like", Str(u"")); },
     true},
    {"Like on a searchable array: one element matches", [] { return Searchable(Array(Str(u"x"), Str(u"abc"))); },
     [] { return Pattern(Array(), "Like", Str(u"a_c")); }, true},
    {"Like on a searchable array: none matches", [] { return Searchable(Array(Str(u"x"), DWord(1))); },
     [] { return Pattern(Array(), "Like", Str(u"a_c")); }, false},
    {"Like on an array that is not searchable", [] { return Array(Str(u"abc")); },
     [] { return Pattern(Array(), "Like", Str(u"a_c")); }, false},
    {"Like on another kind", [] { return DWord(1); }, [] { return Pattern(DWord(0), "Like", Str(u"%")); }, false},

    // "Not" and "Or".
    {"Not: refused by the inner pattern", [] { return DWord(5); }, [] { return Pattern(DWord(0), "Not", DWord(4)); },
     true},
    {"Not: accepted by the inner pattern", [] { return DWord(4); }, [] { return Pattern(DWord(0), "Not", DWord(4)); },
     false},
    {"Or: an alternative matches", [] { return DWord(2); },
     [] { return Pattern(DWord(0), "Or", Array(DWord(1), DWord(2))); }, true},
    {"Or: no alternative matches", [] { return DWord(3); },
     [] { return Pattern(DWord(0), "Or", Array(DWord(1), DWord(2))); }, false},
    {"Or empty: any unit of the kind", [] { return DWord(7); }, [] { return Pattern(DWord(0), "Or", Array()); }, true},
    {"Or empty: other kind", [] { return Str(u"7"); }, [] { return Pattern(DWord(0), "Or", Array()); }, false},
    {"Or with a value that is no array", [] { return DWord(7); }, [] { return Pattern(DWord(0), "Or", DWord(1)); },
     true},
    {"Not inside Or: the Not alternative", [] { return DWord(5); },
     [] { return Pattern(DWord(0), "Or", Array(DWord(1), Pattern(DWord(0), "Not", DWord(9)))); }, true},
    {"Not inside Or: neither alternative", [] { return DWord(9); },
     [] { return Pattern(DWord(0), "Or", Array(DWord(1), Pattern(DWord(0), "Not", DWord(9)))); }, false},

    // "DirectRelative" from C:\data.
    {"DirectRelative: below", [] { return Str(u"C:\\data\\x"); },
     [] { return Pattern(Str(u""), "DirectRelative", Str(u"C:\\data")); }, true},
    {"DirectRelative: itself", [] { return Str(u"C:\\data"); },
     [] { return Pattern(Str(u""), "DirectRelative", Str(u"C:\\data")); }, true},
    {"DirectRelative: shorter", [] { return Str(u"C:\\dat"); },
     [] { return Pattern(Str(u""), "DirectRelative", Str(u"C:\\data")); }, false},
    {"DirectRelative: case matters", [] { return Str(u"c:\\data\\x"); },
     [] { return Pattern(Str(u""), "DirectRelative", Str(u"C:\\data")); }, false},
    {"DirectRelative empty: any string", [] { return Str(u"x"); },
     [] { return Pattern(Str(u""), "DirectRelative", Str(u"")); }, true},
    {"DirectRelative on another kind", [] { return DWord(1); },
     [] { return Pattern(DWord(0), "DirectRelative", Str(u"C:")); }, false},

    // Several tests: all must pass.
    {"two tests: both pass", [] { return DWord(3); },
     [] { return Pattern(Pattern(DWord(0), "Greater", DWord(1)), "Less", DWord(5)); }, true},
    {"two tests: the second fails", [] { return DWord(6); },
     [] { return Pattern(Pattern(DWord(0), "Greater", DWord(1)), "Less", DWord(5)); }, false},
};

TEST(MatchUnit, MatchesByTheTable) {
  for (const MatchCase& c : kMatchCases) {
    SCOPED_TRACE(c.label);
    const UnitPtr unit = c.unit();
    const UnitPtr pattern = c.pattern();
    EXPECT_EQ(MatchUnit(*unit, *pattern), c.expected) << "unit:\n"
                                                      << Printed(*unit) << "pattern:\n"
                                                      << Printed(*pattern);
  }
}

TEST(MatchUnit, TableHoldsTheTwentyTests) {
  const char* const kNames[] = {"AnyValue",
                                "Between",
                                "EqualValue",
                                "Greater",
                                "GreaterEqual",
                                "Less",
                                "LessEqual",
                                "In",
                                "ValueIn",
                                "IncludedInArray",
                                "ValueIncludedInArray",
                                "HasIntersection",
                                "Is",
                                "PrimaryKey",
                                "ForeignKey",
                                "Source",
                                "Like",
                                "Not",
                                "Or",
                                "DirectRelative"};
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    EXPECT_NE(Lyx::Detail::GetPatternByName(Lyx::StaticName::Borrowing(name)), nullptr);
  }
  // A name's hash picks nothing by itself: a literal's, another literal's, or one of no text.
  const Lyx::StaticName is_literal("Is");
  const Lyx::StaticName in_literal("In");
  EXPECT_EQ(Lyx::Detail::GetPatternByName(is_literal),
            Lyx::Detail::GetPatternByName(Lyx::StaticName::Borrowing("Is")));
  EXPECT_EQ(Lyx::Detail::GetPatternByName(Lyx::StaticName::Owning("Is", in_literal.GetHash())),
            Lyx::Detail::GetPatternByName(is_literal));
  EXPECT_EQ(Lyx::Detail::GetPatternByName(Lyx::StaticName::Owning("Is", 12345)),
            Lyx::Detail::GetPatternByName(is_literal));
  EXPECT_NE(Lyx::Detail::GetPatternByName(is_literal), Lyx::Detail::GetPatternByName(in_literal));
  EXPECT_THROW((void)Lyx::Detail::GetPatternByName(Lyx::StaticName::Owning("Nil", is_literal.GetHash())),
               Lyx::ModuleError);
  for (const char* name : {"Nil", "", "in", "Ins", "ValueInc", "Zzz"}) {
    SCOPED_TRACE(name);
    const Lyx::ModuleError e =
        ExpectThrows<Lyx::ModuleError>([&] { (void)Lyx::Detail::GetPatternByName(Lyx::StaticName::Borrowing(name)); });
    EXPECT_THAT(e, HasCode(0xfa000e));
  }
}

struct ErrorCase {
  const char* label;
  std::function<UnitPtr()> unit;
  std::function<UnitPtr()> pattern;
  uint32_t code;
  const char* function;  // null: not checked
  uint32_t line;
  uint64_t id;
  const char* text_part;
};

const ErrorCase kErrorCases[] = {
    {"trait outside the table", [] { return DWord(1); }, [] { return Flagged(DWord(0), "Nil"); }, 0xfa000e,
     "GetPatternByName", 312, 0x7579df73e32da1fbull, "Nil"},
    {"Between bounds of two kinds", [] { return DWord(3); },
     [] { return Pattern(DWord(0), "Between", Range(DWord(1), Byte(5))); }, 0xfa000e, "ValidateBetweenPattern", 60,
     0x7579df73e32da0ffull, "Between"},
    {"Like with a value that is no string", [] { return Str(u"abc"); },
     [] { return Pattern(Str(u""), "Like", DWord(1)); }, 0xfa000e, "ValidateLikePattern", 144, 0x7579df73e32da153ull,
     "Like"},
    {"Like with a value that is no string, on another kind", [] { return DWord(1); },
     [] { return Pattern(DWord(0), "Like", Nil()); }, 0xfa000e, "ValidateLikePattern", 144, 0x7579df73e32da153ull,
     "Like"},
    {"DirectRelative with a value that is no string", [] { return Str(u"abc"); },
     [] { return Pattern(Str(u""), "DirectRelative", Array()); }, 0xfa000e, "DirectRelativePattern", 201,
     0x7579df73e32da18cull, "DirectRelative"},
    {"HasIntersection on a unit that is no array", [] { return DWord(1); },
     [] { return Pattern(DWord(0), "HasIntersection", Array()); }, 0xfa000e, "HasIntersectionPattern", 264,
     0x7579df73e32da1cbull, "HasIntersection"},
    {"HasIntersection with a value that is no array", [] { return Array(DWord(1)); },
     [] { return Pattern(Array(), "HasIntersection", DWord(1)); }, 0xfa000e, "HasIntersectionPattern", 267,
     0x7579df73e32da1ceull, "HasIntersection"},
    {"an unknown test inside a property", [] { return Composite(Prop("a", DWord(1))); },
     [] { return Composite(Prop("a", Flagged(DWord(0), "Bogus"))); }, 0xfa000e, "GetPatternByName", 312,
     0x7579df73e32da1fbull, "Bogus"},
    {"Between without To", [] { return DWord(3); },
     [] { return Pattern(DWord(0), "Between", Composite(Prop("From", DWord(1)))); }, 0xfa0020, nullptr, 0, 0, "To"},
};

TEST(MatchUnit, MalformedPatternsRaise) {
  for (const ErrorCase& c : kErrorCases) {
    SCOPED_TRACE(c.label);
    const UnitPtr unit = c.unit();
    const UnitPtr pattern = c.pattern();
    const Lyx::ModuleError e = ExpectThrows<Lyx::ModuleError>([&] { (void)MatchUnit(*unit, *pattern); });
    EXPECT_THAT(e, HasCode(c.code));
    EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 1u);
    EXPECT_THAT(e, TextContains(c.text_part));
    if (c.function == nullptr) continue;
    EXPECT_STREQ(e.GetLocation().function, c.function);
    EXPECT_EQ(e.GetLocation().line, c.line);
    EXPECT_EQ(e.GetLocation().id, c.id);
  }
}

TEST(MatchUnit, UnknownTestTextNamesTheTrait) {
  const UnitPtr pattern = Flagged(DWord(0), "Nil");
  const Lyx::ModuleError e = ExpectThrows<Lyx::ModuleError>([&] { (void)MatchUnit(*DWord(1), *pattern); });
  EXPECT_THAT(e, TextContains("\"Nil\""));
  // A UTF-8 name reads back as its characters.
  const UnitPtr accented = Flagged(DWord(0), "Caf\xC3\xA9");
  const Lyx::ModuleError a = ExpectThrows<Lyx::ModuleError>([&] { (void)MatchUnit(*DWord(1), *accented); });
  EXPECT_THAT(a, TextContains("\"Caf\xC3\xA9\""));
}

TEST(MatchUnit, MatchThatRaisesNothingAllocatesNothing) {
  const UnitPtr unit = WithTrait(
      Composite(Prop("State", DWord(3)), Prop("Path", WithTrait(Str(u"C:\\data\\x"), "Source", Str(u"disk"))),
                Prop("Tags", Searchable(Array(Str(u"x"), Str(u"abc")))), Prop("Ids", Array(DWord(1), DWord(2)))),
      "Is", Str(u"Act"));
  const UnitPtr pattern = Pattern(
      Composite(
          Prop("State", Pattern(Pattern(Pattern(DWord(0), "Between", Range(DWord(1), DWord(5))), "Not", DWord(4)), "Or",
                                Array(DWord(9), Pattern(DWord(0), "GreaterEqual", DWord(3))))),
          Prop("Path",
               Pattern(Pattern(Str(u""), "DirectRelative", Str(u"C:\\data")), "Source", Flagged(Nil(), "AnyValue"))),
          Prop("Tags", Pattern(Array(), "Like", Str(u"a_c"))),
          Prop("Ids", Pattern(Pattern(Array(), "HasIntersection", Array(DWord(2))), "ValueIncludedInArray", DWord(1)))),
      "Is", Str(u"Act"));
  bool matched = false;
  uint64_t allocations = 0;
  {
    TestSupport::AllocationCounter counter;
    matched = MatchUnit(*unit, *pattern);
    allocations = counter.Count();
  }
  EXPECT_TRUE(matched);
  EXPECT_EQ(allocations, 0u);
}

// The constraints, through a mutable handle.

void ExpectTree(const Lyx::Unit& handle, const UnitPtr& expected) {
  ASSERT_TRUE(handle.Exists());
  const Lyx::View::Unit& actual = handle.AsConstUnit().GetUnit();
  EXPECT_TRUE(Lyx::Util::UnitsEqual(actual, *expected)) << "tree:\n"
                                                        << Printed(actual) << "expected:\n"
                                                        << Printed(*expected);
}

TEST(ValueConstraint, EqualValueOnAMissingFieldPutsTheBareValueAndTheTrait) {
  Lyx::Unit pattern(Lyx::kNewCompositeRoot);
  const Lyx::Unit wanted(Flagged(Str(u"x"), "T"));
  pattern["Name"].ApplyConstraint(Lyx::Detail::MakeEqualValueConstraint(wanted));
  ExpectTree(pattern, Composite(Prop("Name", WithTrait(Str(u"x"), "EqualValue", Flagged(Str(u"x"), "T")))));
  EXPECT_TRUE(MatchUnit(*Composite(Prop("Name", Str(u"x"))), pattern.AsConstUnit().GetUnit()));
  EXPECT_FALSE(MatchUnit(*Composite(Prop("Name", Str(u"y"))), pattern.AsConstUnit().GetUnit()));
}

TEST(ValueConstraint, EqualValueOfACompositePutsAnEmptyComposite) {
  Lyx::Unit pattern(Lyx::kNewCompositeRoot);
  const Lyx::Unit wanted(Composite(Prop("a", DWord(1))));
  pattern["Owner"].ApplyConstraint(Lyx::Detail::MakeEqualValueConstraint(wanted));
  ExpectTree(pattern, Composite(Prop("Owner", WithTrait(Composite(), "EqualValue", Composite(Prop("a", DWord(1)))))));
}

TEST(ValueConstraint, EqualValueOnAnExistingFieldOnlyAddsTheTrait) {
  Lyx::Unit pattern(Composite(Prop("Name", Flagged(Str(u"old"), "Keep"))));
  const Lyx::Unit wanted(Str(u"x"));
  pattern["Name"].ApplyConstraint(Lyx::Detail::MakeEqualValueConstraint(wanted));
  ExpectTree(pattern, Composite(Prop("Name", WithTrait(Flagged(Str(u"old"), "Keep"), "EqualValue", Str(u"x")))));
}

TEST(ValueConstraint, IncludedInArrayReplacesTheFieldByAnEmptyArray) {
  Lyx::Unit pattern(Composite(Prop("Ids", DWord(7))));
  const Lyx::Unit wanted(DWord(3));
  pattern["Ids"].ApplyConstraint(Lyx::Detail::MakeIncludedInArrayConstraint(wanted));
  ExpectTree(pattern, Composite(Prop("Ids", WithTrait(Array(), "IncludedInArray", DWord(3)))));
  EXPECT_TRUE(MatchUnit(*Composite(Prop("Ids", Array(DWord(1), DWord(3)))), pattern.AsConstUnit().GetUnit()));
  EXPECT_FALSE(MatchUnit(*Composite(Prop("Ids", Array(DWord(1)))), pattern.AsConstUnit().GetUnit()));
}

TEST(ValueConstraint, HeldHandleWithoutAUnitChangesNothing) {
  const Lyx::Unit nothing;
  Lyx::Unit pattern(Composite(Prop("Ids", DWord(7))));
  pattern["Ids"].ApplyConstraint(Lyx::Detail::MakeIncludedInArrayConstraint(nothing));
  pattern["Name"].ApplyConstraint(Lyx::Detail::MakeEqualValueConstraint(nothing));
  ExpectTree(pattern, Composite(Prop("Ids", DWord(7))));
}

TEST(ValueConstraint, ConstraintsAreNamedByTheirTests) {
  const Lyx::Unit wanted(DWord(1));
  EXPECT_EQ(Lyx::Detail::MakeEqualValueConstraint(wanted)->GetPatternName(), Lyx::StaticName("EqualValue"));
  EXPECT_EQ(Lyx::Detail::MakeIncludedInArrayConstraint(wanted)->GetPatternName(), Lyx::StaticName("IncludedInArray"));
}

TEST(ValueConstraint, UnitsComeFromTheTargetsFactory) {
  const Lyx::Unit wanted(Flagged(Str(u"x"), "T"));
  for (const bool array : {false, true}) {
    SCOPED_TRACE(array ? "IncludedInArray" : "EqualValue");
    const auto make = [&]() -> std::unique_ptr<Lyx::Detail::ValueConstraint> {
      if (array) return Lyx::Detail::MakeIncludedInArrayConstraint(wanted);
      return Lyx::Detail::MakeEqualValueConstraint(wanted);
    };
    Lyx::Unit root(Lyx::kNewCompositeRoot);
    SerializeTest::CountingFactory counting;
    Lyx::Unit counted(root.GetConstructionRootBox(), root.GetRootBox(), Common::String(), &counting);
    counted["Field"].ApplyConstraint(make());
    EXPECT_GT(counting.Makes(), 0u);
    EXPECT_TRUE(root["Field"].Exists());

    // The first make is the factory's own: failing it fails the apply, and nothing is placed.
    Lyx::Unit other_root(Lyx::kNewCompositeRoot);
    SerializeTest::CountingFactory failing(1);
    Lyx::Unit failing_handle(other_root.GetConstructionRootBox(), other_root.GetRootBox(), Common::String(), &failing);
    const Common::Error e = ExpectThrows<Common::Error>([&] { failing_handle["Field"].ApplyConstraint(make()); });
    EXPECT_THAT(e, HasCode(0x0fff0001u));
    EXPECT_FALSE(other_root["Field"].Exists());
  }
}

}  // namespace
