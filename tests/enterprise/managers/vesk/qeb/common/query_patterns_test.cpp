// Tests of the item query patterns and of the narrow text as a string unit.
#include "enterprise/managers/vesk/qeb/common/query_patterns.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/pattern_constraints.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/managers/vesk/qeb/common/narrow_string_unit.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace {

using namespace LyxTest;
using Vesk::Qeb::ItemKey;
using Vesk::Qeb::ItemKeyTagEntry;
namespace Patterns = Vesk::Qeb::Query::Patterns;

// Used both as GUID text to parse and as the name of the expected property, so the spelling, with
// its upper-case digits and without braces, must be the one the pattern builder produces.
constexpr char kA[] = "1F2E3D4C-0000-4000-8000-00000000000A";
constexpr char kB[] = "2A3B4C5D-0000-4000-8000-00000000000B";

// Uses EXPECT_TRUE, because the ASSERT macros return without a value and do not compile in a
// function that returns something.
Common::Guid G(const char* text) {
  Common::Guid guid;
  EXPECT_TRUE(guid.Parse(text));
  return guid;
}

std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

// Decides by structural equality and prints both trees only to explain a failure, so the printed
// form plays no part in the result.
void ExpectTree(const Lyx::View::Unit& actual, const Lyx::View::Unit& expected) {
  EXPECT_TRUE(Lyx::Util::UnitsEqual(actual, expected)) << "actual:\n"
                                                       << Printed(actual) << "expected:\n"
                                                       << Printed(expected);
}

// The key pattern written out by hand: the class, the key flag, then the properties.
UnitPtr KeyPattern(std::u16string local_id, std::u16string type, UnitPtr composite) {
  // The composite passed in may already hold the tag entries. It is filled through a reference
  // first and moved only afterwards, when the two traits are put on it.
  CompositeOf(*composite).Set(Factory().CreateProperty("LocalID", Str(std::move(local_id))));
  CompositeOf(*composite).Set(Factory().CreateProperty("ItemType", Str(std::move(type))));
  return WithTrait(WithTrait(std::move(composite), "Is", Str(u"Vesk::Qeb::ItemKey")), "PrimaryKey", Nil());
}

UnitPtr ItemBase(UnitPtr composite) { return WithTrait(std::move(composite), "Is", Str(u"Vesk::Qeb::Item")); }

TEST(QueryPatterns, EachShapeAsALiteralTree) {
  ItemKey key(u"C:", "volume");
  // Entry B is added before entry A, while the expected tree names A first. The values contain "{"
  // and "#", characters with a meaning in the key-tag text, so an escaped value would be noticed.
  ASSERT_TRUE(key.AddKeyTagEntry(ItemKeyTagEntry(G(kB), "x{y")));
  ASSERT_TRUE(key.AddKeyTagEntry(ItemKeyTagEntry(G(kA), "a#b")));
  // The entries are values as added, not in their escaped key-tag form.
  auto key_pattern = [] {
    // Builds a fresh tree on each call, because every expected pattern takes over the key pattern
    // placed in it.
    return KeyPattern(u"C:", u"volume", Composite(Prop(kA, Str(u"a#b")), Prop(kB, Str(u"x{y"))));
  };

  // These traces share one scope and pile up until the test ends. A failure therefore prints the
  // earlier labels too, and the most recent one names the shape at fault.
  SCOPED_TRACE("base");
  ExpectTree(Patterns::MakeItemBasePattern().GetUnit(), *ItemBase(Composite()));
  SCOPED_TRACE("key");
  ExpectTree(Patterns::MakeItemKeyPattern(key).GetUnit(), *key_pattern());
  SCOPED_TRACE("item by key");
  // The key sits in the value of the "EqualValue" trait on an otherwise empty "ID" composite, and
  // is not written as properties of "ID".
  ExpectTree(*Patterns::MakeItemPattern(key),
             *ItemBase(Composite(Prop("ID", WithTrait(Composite(), "EqualValue", key_pattern())))));
  SCOPED_TRACE("children");
  // The "Parents" array is itself empty. The wanted key is the value of its "IncludedInArray"
  // trait, so a child may have other parents besides this one.
  const UnitPtr children = ItemBase(Composite(Prop("Parents", WithTrait(Array(), "IncludedInArray", key_pattern()))));
  ExpectTree(*Patterns::MakeChildrenPattern(key), *children);
  ExpectTree(Patterns::MakeChildrenBasePattern(key).GetUnit(), *children);
  SCOPED_TRACE("child by path element");
  ExpectTree(*Patterns::MakeChildPattern(key, u"Windows"),
             *ItemBase(Composite(Prop("Parents", WithTrait(Array(), "IncludedInArray", key_pattern())),
                                 Prop("PathElement", Str(u"Windows")))));
  // An empty path element is still set.
  ExpectTree(*Patterns::MakeChildPattern(key, u""),
             *ItemBase(Composite(Prop("Parents", WithTrait(Array(), "IncludedInArray", key_pattern())),
                                 Prop("PathElement", Str(u"")))));
}

TEST(QueryPatterns, AKeyWithoutEntriesHasLocalIdAndItemTypeOnly) {
  ExpectTree(Patterns::MakeItemKeyPattern(ItemKey(u"0", "disk")).GetUnit(), *KeyPattern(u"0", u"disk", Composite()));
}

TEST(QueryPatterns, NarrowTextsBecomeUtf16WithReplacementsAndStopAtNul) {
  // The length is given because the bytes are raw: four letters, two bytes for U+00E9 and a lone
  // FF make 7. The FF is not valid UTF-8 and becomes U+FFFD.
  ItemKey key(u"C:", std::string("disk\xc3\xa9\xff", 7));
  // The string really holds three bytes, the middle one NUL, yet the pattern gets just "v": the
  // conversion stops at the NUL.
  ASSERT_TRUE(key.AddKeyTagEntry(ItemKeyTagEntry(G(kA), std::string("v\0w", 3))));
  // Three bytes for U+20AC, then a lead byte with nothing after it, which turns into one U+FFFD
  // instead of being dropped.
  ASSERT_TRUE(key.AddKeyTagEntry(ItemKeyTagEntry(G(kB), "\xe2\x82\xac\xc3")));
  ExpectTree(Patterns::MakeItemKeyPattern(key).GetUnit(),
             *KeyPattern(u"C:", u"disk\u00e9\uFFFD", Composite(Prop(kA, Str(u"v")), Prop(kB, Str(u"\u20ac\uFFFD")))));
}

TEST(NarrowStringToUnit, TextsAsStringUnits) {
  // Null and the empty text both give an empty string unit. In the last case the stray byte is
  // replaced and the "z" after it survives.
  const struct {
    const char* text;
    std::u16string expected;
  } cases[] = {{"", u""}, {nullptr, u""}, {"C:\\Windows", u"C:\\Windows"}, {"\xc3\xa9t\xc3\xa9", u"\u00e9t\u00e9"},
               {"a\x80z", u"a\uFFFDz"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text == nullptr ? "null" : c.text);
    ExpectTree(*NarrowStringToUnit(c.text, Factory()), *Str(c.expected));
  }
}

TEST(IsConstraint, KeepsItsOwnCopyOfTheName) {
  Common::String name = u"Vesk::Qeb::Item";
  std::unique_ptr<Lyx::Detail::IsConstraint> constraint = MakeIsConstraint(name);
  // Changed after the constraint is made and before it is applied. A constraint that merely
  // referred to the caller's string would put "changed" into the pattern.
  name = u"changed";
  Lyx::Unit pattern;
  pattern.ApplyConstraint(std::move(constraint));
  ExpectTree(pattern.GetUnit(), *ItemBase(Composite()));
}

}  // namespace
