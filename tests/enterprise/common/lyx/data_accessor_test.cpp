/*
 * Exercises lookups by key through the read-only accessor and the mutable one, over composites and
 * over arrays of first/second entries. A failed lookup gives an invalid accessor instead of
 * throwing; the error comes when Get or EnsureUnitIsValid is called on it. The read-only accessor
 * carries the first missing key and, when built from a shared pointer, the owning tree, which
 * keeps that tree alive and puts its printout in the error. The remaining tests cover HasValue,
 * equality, move assignment and lookups that don't allocate.
 */
#include "enterprise/common/lyx/data_accessor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "tests/enterprise/common/lyx/deep_chain.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace TestSupport;
using LyxTest::Array;
using LyxTest::Composite;
using LyxTest::DWord;
using LyxTest::Prop;
using LyxTest::Str;
using LyxTest::UnitPtr;

// The dword a lookup finds, or nothing for an invalid accessor.
std::optional<unsigned int> ViewLookup(const Lyx::View::Unit& map, const Lyx::StaticName& key) {
  const Lyx::ConstDataAccessor found = Lyx::ConstDataAccessor(&map)[key];
  if (!found.IsValid()) return std::nullopt;
  return Lyx::Util::GetValue<unsigned int>(found.Get());
}

// The same lookup through the mutable layer, so one table of cases holds both accessors to the
// same result.
std::optional<unsigned int> ConstructionLookup(Lyx::Construction::Unit& map, const Lyx::StaticName& key) {
  const Lyx::DataAccessor found = Lyx::DataAccessor(&map)[key];
  if (!found.IsValid()) return std::nullopt;
  return Lyx::Util::GetValue<unsigned int>(found.Get());
}

// An array element in the shape that a lookup reads as a map entry, with the key in "first" and
// the result in "second". A null argument leaves that property out, which is how the cases build
// incomplete entries.
UnitPtr Entry(UnitPtr first, UnitPtr second) {
  UnitPtr entry = Composite();
  if (first) LyxTest::CompositeOf(*entry).Set(LyxTest::Factory().CreateProperty("first", std::move(first)));
  if (second) LyxTest::CompositeOf(*entry).Set(LyxTest::Factory().CreateProperty("second", std::move(second)));
  return entry;
}

TEST(DataAccessor, MapLookupInBothShapesAndBothLayers) {
  struct Case {
    const char* what;
    std::function<UnitPtr()> map;
    Lyx::StaticName key;
    std::optional<unsigned int> expected;
  };
  // An entry that lacks "second" still counts as the match, so "x" finds nothing although the next
  // entry holds 3. An element that lacks "first" is skipped instead, so the search for "k" goes on
  // to 7. A number in "first" reads as empty text: the entry with DWord(5) is found under "" and
  // not under "5".
  const Case cases[] = {
      {"composite hit", [] { return Composite(Prop("a", DWord(1)), Prop("b", DWord(2))); }, "b", 2u},
      {"composite miss", [] { return Composite(Prop("a", DWord(1)), Prop("b", DWord(2))); }, "c", std::nullopt},
      {"first match wins", [] { return Array(Entry(Str(u"x"), DWord(1)), Entry(Str(u"x"), DWord(2))); }, "x", 1u},
      {"non-text first is the empty key", [] { return Array(Entry(DWord(5), DWord(1))); }, "", 1u},
      {"non-text first is no digits", [] { return Array(Entry(DWord(5), DWord(1))); }, "5", std::nullopt},
      {"match without second ends the search",
       [] { return Array(Entry(Str(u"x"), nullptr), Entry(Str(u"x"), DWord(3))); }, "x", std::nullopt},
      {"array of strings", [] { return Array(Str(u"a"), Str(u"b")); }, "a", std::nullopt},
      {"case-sensitive", [] { return Array(Entry(Str(u"x"), DWord(1))); }, "X", std::nullopt},
      {"compared as UTF-8", [] { return Array(Entry(Str(u"\u00e9"), DWord(4))); }, "\xc3\xa9", 4u},
      {"non-composites passed over", [] { return Array(DWord(9), Entry(Str(u"y"), DWord(6))); }, "y", 6u},
      {"elements without first passed over", [] { return Array(Entry(nullptr, DWord(1)), Entry(Str(u"k"), DWord(7))); },
       "k", 7u},
      {"empty array", [] { return Array(); }, "", std::nullopt},
      {"scalar", [] { return DWord(1); }, "a", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UnitPtr map = c.map();
    EXPECT_EQ(ViewLookup(*map, c.key), c.expected);
    EXPECT_EQ(ConstructionLookup(*map, c.key), c.expected);
  }
  // An accessor over a null unit may still be indexed; the result is just invalid.
  EXPECT_FALSE(Lyx::ConstDataAccessor(nullptr)["a"].IsValid());
  EXPECT_FALSE(Lyx::DataAccessor(nullptr)["a"].IsValid());
}

TEST(DataAccessor, ChainRemembersTheFirstMissingKey) {
  UnitPtr tree = Composite(Prop("b", Composite(Prop("c", DWord(1)))));
  // Only "a" is missing here. The later steps are applied to an accessor that is already invalid
  // and must leave its key alone, even though "b" and "c" do exist from the root.
  const Lyx::ConstDataAccessor last = Lyx::ConstDataAccessor(tree.get())["a"]["b"]["c"];
  EXPECT_FALSE(last.IsValid());
  const auto e = ExpectThrows<Lyx::ModuleError>([&] { last.Get(); });
  EXPECT_THAT(e, HasCode(0xfa0020u));
  // The accessor was built from a raw pointer, so there is no owner and the text ends after the
  // key.
  EXPECT_THAT(e, TextIs("No unit is found for the key \"a\". "));
  EXPECT_STREQ(e.GetLocation().function, "EnsureUnitIsValid");
  EXPECT_EQ(Lyx::Util::GetValue<unsigned int>(Lyx::ConstDataAccessor(tree.get())["b"]["c"].Get()), 1u);
}

TEST(DataAccessor, OwnerIsPrintedInTheError) {
  std::shared_ptr<const Lyx::View::Unit> owner(Composite(Prop("a", DWord(1))));
  // The shared pointer travels with the failed lookup, so the error can print the tree that was
  // searched.
  const Lyx::ConstDataAccessor missing = Lyx::ConstDataAccessor(owner)["z"];
  const auto e = ExpectThrows<Lyx::ModuleError>([&] { missing.EnsureUnitIsValid(); });
  EXPECT_THAT(e, HasCode(0xfa0020u));
  EXPECT_THAT(e, TextIs("No unit is found for the key \"z\". Unit: Root (Composite)\n  a (j) = 1\n"));
}

// The owner's printout in the error is cut after 4 KiB and marked "..."; a tree far deeper
// than the stack holds frames for is printed no further than that.
TEST(DataAccessor, TheOwnersPrintoutOfADeepTreeIsCut) {
  // The chain is built and finally deleted outside the small stack; only the lookup and the
  // printing of the error run on it.
  std::shared_ptr<const Lyx::View::Unit> owner(LyxTest::NestedChain(300000, DWord(1)));
  LyxTest::OnSmallStack([&] {
    const Lyx::ConstDataAccessor missing = Lyx::ConstDataAccessor(owner)["z"];
    const auto e = ExpectThrows<Lyx::ModuleError>([&] { missing.EnsureUnitIsValid(); });
    EXPECT_THAT(e, HasCode(0xfa0020u));
    const std::u16string text = e.GetText();
    const std::u16string head = u"No unit is found for the key \"z\". Unit: Root (Composite)\n  a (Composite)\n    a (Composite)\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    // The words before the printout take 40 characters and the "..." mark 3, so 50 covers both on
    // top of the 4096. The lower bound shows that the printout runs close to its limit and doesn't
    // stop early.
    EXPECT_LE(text.size(), 4096u + 50u);
    EXPECT_GE(text.size(), 4000u);
    EXPECT_EQ(text.substr(text.size() - 3), u"...");
  });
}

TEST(DataAccessor, RunTimeKeyIsCopiedWithItsText) {
  UnitPtr tree = Composite(Prop("a", DWord(1)));
  // Declared outside the block so that the accessor outlives both the key and the string it was
  // made from.
  std::optional<Lyx::ConstDataAccessor> missing;
  {
    std::string text = "run-time key";
    const Lyx::StaticName key = Lyx::StaticName::Owning(text);
    missing = Lyx::ConstDataAccessor(tree.get())[key];
    // Overwrites the characters at the same length before the string goes away. An accessor that
    // still pointed into this buffer would print x's in the error below.
    text.assign(text.size(), 'x');
  }
  EXPECT_THAT(ExpectThrows<Lyx::ModuleError>([&] { missing->Get(); }),
              TextIs("No unit is found for the key \"run-time key\". "));
}

TEST(DataAccessor, OwnerIsKeptThroughLookups) {
  // A weak pointer sees when the tree is deleted without keeping it alive itself.
  std::weak_ptr<const Lyx::View::Unit> watch;
  std::optional<Lyx::ConstDataAccessor> inner;
  {
    std::shared_ptr<const Lyx::View::Unit> owner(Composite(Prop("a", Composite(Prop("b", DWord(4))))));
    watch = owner;
    // `inner` refers to the child "a" but shares ownership of the root. After the block it is the
    // only owner left, so resetting it must delete the tree.
    inner = Lyx::ConstDataAccessor(owner)["a"];
  }
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(Lyx::Util::GetValue<unsigned int>((*inner)["b"].Get()), 4u);
  inner.reset();
  EXPECT_TRUE(watch.expired());
}

TEST(DataAccessor, HasValueOnlyForPresentUnmarkedFields) {
  // "unset" is present and holds a dword, but its "Nil" trait marks it as having no value.
  UnitPtr tree = Composite(Prop("set", DWord(1)), Prop("unset", LyxTest::WithTrait(DWord(0), "Nil", LyxTest::Nil())));
  const Lyx::ConstDataAccessor root(tree.get());
  EXPECT_TRUE(Lyx::HasValue(root["set"]));
  EXPECT_FALSE(Lyx::HasValue(root["unset"]));
  EXPECT_FALSE(Lyx::HasValue(root["missing"]));
}

TEST(DataAccessor, EqualityComparesValidityThenUnits) {
  UnitPtr tree = Composite(Prop("a", DWord(1)), Prop("b", DWord(1)), Prop("c", DWord(2)),
                           Prop("d", LyxTest::WithTrait(DWord(1), "T", LyxTest::Nil())));
  const Lyx::ConstDataAccessor root(tree.get());
  struct Case {
    const char* left;
    const char* right;
    bool equal;
  };
  // Two invalid accessors are equal even when their missing keys differ, as with "x" and "y".
  // Valid ones compare by content and not by address, so "a" equals "b", while "d" differs from
  // "a" by its trait alone.
  const Case cases[] = {
      {"x", "y", true}, {"a", "x", false}, {"x", "a", false}, {"a", "a", true},
      {"a", "b", true}, {"a", "c", false}, {"a", "d", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.left) + " == " + c.right);
    EXPECT_EQ(root[Lyx::StaticName::Owning(c.left)] == root[Lyx::StaticName::Owning(c.right)], c.equal);
  }
}

TEST(DataAccessor, MoveAssignmentTakesEverythingOver) {
  std::shared_ptr<const Lyx::View::Unit> owner(Composite(Prop("a", DWord(1))));
  Lyx::ConstDataAccessor target(nullptr);
  // The target starts with neither key nor owner, so finding both "q" and the printout in the
  // error shows that both were moved over.
  target = Lyx::ConstDataAccessor(owner)["q"];
  EXPECT_THAT(ExpectThrows<Lyx::ModuleError>([&] { target.Get(); }), TextContains("\"q\". Unit: Root"));
  // Moving the accessor onto itself, here through a reference, must leave its key and owner in
  // place.
  Lyx::ConstDataAccessor& same = target;
  target = std::move(same);
  EXPECT_THAT(ExpectThrows<Lyx::ModuleError>([&] { target.Get(); }), TextContains("\"q\". Unit: Root"));
}

TEST(DataAccessor, InvalidConstructionAccessorThrowsItsOwnError) {
  UnitPtr tree = Composite(Prop("a", DWord(1)));
  const Lyx::DataAccessor missing = Lyx::DataAccessor(tree.get())["b"];
  const auto e = ExpectThrows<Lyx::ModuleError>([&] { missing.Get(); });
  // The mutable accessor reports a failed lookup with another code than the read-only one,
  // 0xfa0016 and not 0xfa0020, and its text names no key.
  EXPECT_THAT(e, HasCode(0xfa0016u));
  EXPECT_THAT(e, TextIs("The data accessor refers to no unit."));
  EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 1u);
  EXPECT_STREQ(e.GetAsciiParameter("$module"), "vesk_backup_command_addon_glxa64_42608");
  EXPECT_STREQ(e.GetParameterNames(), "TraceLevel,$module");
  EXPECT_STREQ(e.GetLocation().function, "EnsureUnitIsValid");
  // On a valid accessor the check returns quietly; a throw here would fail the test.
  Lyx::DataAccessor(tree.get())["a"].EnsureUnitIsValid();
}

TEST(DataAccessor, CompositeMapHitAllocatesNothing) {
  UnitPtr tree = Composite(Prop("a", Composite(Prop("b", DWord(5)))), Prop("c", DWord(1)));
  // Made before the counter starts, so that only the two lookups and Get are counted.
  const Lyx::ConstDataAccessor root(tree.get());
  const Lyx::View::Unit* found = nullptr;
  {
    TestSupport::AllocationCounter counter;
    found = &root["a"]["b"].Get();
    EXPECT_EQ(counter.Count(), 0u);
  }
  // Read after the counter's scope has closed, which keeps this call out of the count.
  EXPECT_EQ(LyxTest::DWordOf(*found), 5);
}

}  // namespace
