// The trait collection of in-memory units: order by name then value, no equal duplicates,
// removal by name, values that are unordered against themselves or whose order runs in cycles,
// and many traits added in any order.
#include "enterprise/common/lyx/traits_holder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/random_units.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace Lyx {
namespace {

using namespace LyxTest;  // NOLINT: the unit makers
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextIs;

// NaN is neither less than, greater than nor equal to itself, so such a value has no fixed place
// in a sorted collection and never matches a duplicate.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// "name=value" for string, dword and double values.
struct ValueText {
  // Overload resolution picks the reader: the three exact kinds win over the template, which takes
  // the remaining kinds and yields "?". Doubles go through std::to_string and so show six
  // decimals, 1.0 as "1.000000", which keeps them apart from the dword text "1".
  void Visit(const View::ComplexValue<Common::String>& v) { text = ConvertToUtf8(v.Get()); }
  void Visit(const View::ScalarValue<unsigned int>& v) { text = std::to_string(v.Get()); }
  void Visit(const View::ScalarValue<double>& v) { text = std::isnan(v.Get()) ? "NaN" : std::to_string(v.Get()); }
  template <typename V>
  void Visit(const V&) {
    text = "?";
  }
  std::string text;
};

// Accept calls back into the reader through the adaptor, so the text is filled in only once Accept
// has returned. Traits of the value itself do not show in the result.
std::string Describe(const View::Trait& trait) {
  ValueText reader;
  View::Detail::UnitVisitorAdaptor<ValueText> adaptor(reader);
  trait.GetValue().Accept(adaptor);
  return std::string(trait.GetName().GetView()) + "=" + reader.text;
}

// Collects the traits it is handed; stops at the `stop_at`-th (1-based; 0 never).
class TraitLister final : public ItemProcessor<const View::Trait> {
 public:
  explicit TraitLister(size_t stop_at = 0) : stop_at_(stop_at) {}
  bool Process(const View::Trait& trait) override {
    seen.push_back(Describe(trait));
    // True ends the walk. The size is compared after the push, so it is at least 1 here and a
    // `stop_at` of 0 never matches; with 2, the second trait is still recorded and the third is
    // not handed over.
    return seen.size() == stop_at_;
  }
  std::vector<std::string> seen;

 private:
  size_t stop_at_;
};

std::vector<std::string> All(const TraitsHolder& traits) {
  TraitLister lister;
  traits.ForEach(lister);
  return lister.seen;
}

std::vector<std::string> Named(const TraitsHolder& traits, const StaticName& name, size_t stop_at = 0) {
  TraitLister lister(stop_at);
  traits.ForEachNamed(name, lister);
  return lister.seen;
}

void Add(TraitsHolder& traits, const StaticName& name, UnitPtr value) {
  // Ownership of the value passes into the trait and that of the trait into the collection, so a
  // caller that needs the value again must hand in a copy.
  traits.Add(Factory().CreateTrait(name, std::move(value)));
}

// A trait that reports its deletion.
class WatchedTrait final : public View::Trait {
 public:
  WatchedTrait(const StaticName& name, UnitPtr value, bool& deleted)
      : name_(name), value_(std::move(value)), deleted_(deleted) {}
  ~WatchedTrait() override { deleted_ = true; }
  const StaticName& GetName() const override { return name_; }
  const View::Unit& GetValue() const override { return *value_; }

 private:
  StaticName name_;
  UnitPtr value_;
  bool& deleted_;
};

TEST(TraitsHolder, KeepsTraitsInOrderOfNameThenValue) {
  TraitsHolder traits;
  Add(traits, "Is", Str(u"b"));
  Add(traits, "Nil", Nil());
  Add(traits, "Is", Str(u"a"));
  Add(traits, "A", DWord(2));
  Add(traits, "Is", Str(u"c"));
  Add(traits, "A", DWord(1));
  // Upper-case names sort before lower-case ones; a prefix before the longer name.
  Add(traits, "a", DWord(0));
  Add(traits, "Isa", DWord(0));
  // Names are compared by character code: "Is" comes before "Isa" as its prefix, and "a" comes
  // last since lower-case letters follow upper-case ones. Within one name the value decides, so
  // A=1 precedes A=2 although it was added later.
  EXPECT_EQ(All(traits), (std::vector<std::string>{"A=1", "A=2", "Is=a", "Is=b", "Is=c", "Isa=0", "Nil=?", "a=0"}));
}

TEST(TraitsHolder, DropsATraitEqualToOneItHas) {
  TraitsHolder traits;
  Add(traits, "Is", Str(u"b"));
  Add(traits, "Is", Str(u"a"));
  bool deleted = false;
  // Add takes ownership even when it keeps nothing: the duplicate is destroyed within the call,
  // and the trait already held stays.
  traits.Add(std::make_unique<WatchedTrait>("Is", Str(u"b"), deleted));
  EXPECT_TRUE(deleted);
  EXPECT_EQ(All(traits), (std::vector<std::string>{"Is=a", "Is=b"}));

  // A value that differs only by a trait of its own is another value.
  bool kept_deleted = false;
  traits.Add(std::make_unique<WatchedTrait>("Is", WithTrait(Str(u"b"), "X", Nil()), kept_deleted));
  EXPECT_FALSE(kept_deleted);
  // The collection compares values together with their traits, so "b" and "b" with "X" are both
  // kept. Describe shows both as "Is=b", which is why the count is checked here and not the texts.
  EXPECT_EQ(Named(traits, "Is").size(), 3u);
}

TEST(TraitsHolder, HandsTheTraitsOfOneNameUntilTheProcessorStops) {
  TraitsHolder traits;
  Add(traits, "B", DWord(1));
  Add(traits, "X", DWord(3));
  Add(traits, "X", DWord(1));
  Add(traits, "X", DWord(2));
  Add(traits, "Y", DWord(1));
  EXPECT_EQ(Named(traits, "X"), (std::vector<std::string>{"X=1", "X=2", "X=3"}));
  // The processor's stop is inclusive: the trait for which it returned true is in the list, and
  // X=3 is never handed over.
  EXPECT_EQ(Named(traits, "X", 2), (std::vector<std::string>{"X=1", "X=2"}));
  // Two different misses: "x" differs from "X" in case and would sort after every name here, while
  // "C" would fall between "B" and "X". Neither may yield a neighbour's traits.
  EXPECT_TRUE(Named(traits, "x").empty());
  EXPECT_TRUE(Named(traits, "C").empty());
  TraitLister first(1);
  traits.ForEach(first);
  EXPECT_EQ(first.seen, (std::vector<std::string>{"B=1"}));
}

TEST(TraitsHolder, RemovesEveryTraitOfAName) {
  // A collection that never held a trait must accept removal and iteration too.
  TraitsHolder never;
  EXPECT_EQ(never.Remove("X"), 0u);
  EXPECT_TRUE(All(never).empty());

  TraitsHolder traits;
  Add(traits, "A", DWord(1));
  Add(traits, "X", DWord(1));
  Add(traits, "X", DWord(2));
  Add(traits, "X", DWord(3));
  Add(traits, "Z", DWord(1));
  EXPECT_EQ(traits.Remove("X"), 3u);
  EXPECT_EQ(All(traits), (std::vector<std::string>{"A=1", "Z=1"}));
  // A second removal finds nothing and returns 0. The two removals after it take the last and then
  // the only trait, so the collection is emptied step by step.
  EXPECT_EQ(traits.Remove("X"), 0u);
  EXPECT_EQ(traits.Remove("Z"), 1u);
  EXPECT_EQ(traits.Remove("A"), 1u);
  EXPECT_EQ(traits.Remove("A"), 0u);
}

// A collection keeps its first two traits inside itself and moves them out at the third: order,
// equal traits and removal hold on either side of that step, and after a removal empties it.
TEST(TraitsHolder, KeepsOrderAndRemovesAroundTheThirdTrait) {
  // `adds` is applied in order, `held` is the expected content afterwards, `removed` the expected
  // count for `removed_name`, and `left` what remains. `held` and `left` are in the collection's
  // order, not in the order of adding.
  struct Case {
    std::vector<std::pair<StaticName, unsigned int>> adds;
    std::vector<std::string> held;
    StaticName removed_name;
    uint32_t removed;
    std::vector<std::string> left;
  };
  // The rows reach one, two and three held traits and remove from the front, the middle and the
  // back, as well as names that are absent. In {B, A, A} the third add is a duplicate, so the
  // collection still holds two.
  const Case cases[] = {
      {{{"B", 1}}, {"B=1"}, "B", 1, {}},
      {{{"B", 1}, {"A", 1}}, {"A=1", "B=1"}, "A", 1, {"B=1"}},
      {{{"A", 1}, {"B", 1}}, {"A=1", "B=1"}, "B", 1, {"A=1"}},
      {{{"A", 2}, {"A", 1}}, {"A=1", "A=2"}, "A", 2, {}},
      {{{"B", 1}, {"B", 1}}, {"B=1"}, "C", 0, {"B=1"}},
      {{{"B", 1}, {"A", 1}, {"A", 1}}, {"A=1", "B=1"}, "X", 0, {"A=1", "B=1"}},
      {{{"C", 1}, {"A", 1}, {"B", 1}}, {"A=1", "B=1", "C=1"}, "A", 1, {"B=1", "C=1"}},
      {{{"C", 1}, {"B", 1}, {"A", 1}}, {"A=1", "B=1", "C=1"}, "B", 1, {"A=1", "C=1"}},
      {{{"A", 2}, {"A", 1}, {"A", 3}}, {"A=1", "A=2", "A=3"}, "A", 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held.size());
    TraitsHolder traits;
    for (const auto& [name, value] : c.adds) Add(traits, name, DWord(value));
    EXPECT_EQ(All(traits), c.held);
    EXPECT_EQ(traits.Count(), c.held.size());
    EXPECT_EQ(traits.Remove(c.removed_name), c.removed);
    EXPECT_EQ(All(traits), c.left);
    EXPECT_EQ(traits.Count(), c.left.size());
    // Adding two more makes collections that shrank grow again. "0" sorts before the letters and
    // "Q" after A, B and C, so the expected list is `left` with one entry put at each end: {A=1,
    // C=1} becomes {0=1, A=1, C=1, Q=1}.
    Add(traits, "Q", DWord(1));
    Add(traits, "0", DWord(1));
    std::vector<std::string> grown = c.left;
    grown.insert(grown.begin(), "0=1");
    grown.push_back("Q=1");
    EXPECT_EQ(All(traits), grown);
    EXPECT_EQ(Named(traits, "Q"), (std::vector<std::string>{"Q=1"}));
  }
}

TEST(TraitsHolder, KeepsEveryTraitWhoseValueIsUnorderedAgainstItself) {
  TraitsHolder traits;
  Add(traits, "X", Double(kNaN));
  Add(traits, "X", Double(1.0));
  Add(traits, "X", Double(kNaN));
  Add(traits, "Y", DWord(5));
  Add(traits, "X", Double(2.0));
  Add(traits, "X", Double(kNaN));
  Add(traits, "A", DWord(5));
  // The place of a NaN among the other values is not part of what is checked, so the texts are
  // sorted first. The three NaN traits must all be there, as none equals another.
  std::vector<std::string> named = Named(traits, "X");
  std::sort(named.begin(), named.end());
  EXPECT_EQ(named, (std::vector<std::string>{"X=1.000000", "X=2.000000", "X=NaN", "X=NaN", "X=NaN"}));
  const std::vector<std::string> all = All(traits);
  EXPECT_EQ(all.size(), 7u);
  // Unordered values may blur the order within "X" only: "A" must still come before the whole
  // group and "Y" after it, or the removal by name would not find all five.
  EXPECT_EQ(all.front(), "A=5");
  EXPECT_EQ(all.back(), "Y=5");
  EXPECT_EQ(traits.Remove("X"), 5u);
}

TEST(TraitsHolder, NeverKeepsAnEqualTraitTwiceBesideAnUnorderedOne) {
  TraitsHolder traits;
  // The NaN is added second, so the later numbers are placed in a group that already contains an
  // unordered value. A search that relied on comparisons with it could turn the wrong way and miss
  // an equal number.
  for (double v : {2.0, kNaN, 1.0, 3.0, 1.5, 2.5}) Add(traits, "X", Double(v));
  ASSERT_EQ(Named(traits, "X").size(), 6u);
  // Each of these is equal to a trait already there, wherever the NaN put it.
  for (double v : {2.0, 2.5, 1.0, 3.0, 1.5}) {
    SCOPED_TRACE(v);
    bool deleted = false;
    // The flag proves that the new trait was found to be a duplicate. Sorting the texts afterwards
    // confirms that six values remain and that none of them was lost.
    traits.Add(std::make_unique<WatchedTrait>("X", Double(v), deleted));
    EXPECT_TRUE(deleted);
  }
  std::vector<std::string> named = Named(traits, "X");
  std::sort(named.begin(), named.end());
  EXPECT_EQ(named, (std::vector<std::string>{"X=1.000000", "X=1.500000", "X=2.000000", "X=2.500000", "X=3.000000",
                                             "X=NaN"}));
  // Another name's traits keep their order.
  Add(traits, "Y", DWord(2));
  Add(traits, "Y", DWord(1));
  Add(traits, "Y", DWord(1));
  EXPECT_EQ(Named(traits, "Y"), (std::vector<std::string>{"Y=1", "Y=2"}));
}

// Checks the whole error for a null item: code, text, location and parameters. The parameter names
// are compared as one string, so an additional parameter or another order fails as well.
void ExpectNullItemError(const Common::Error& e, const char* function, uint32_t line, uint64_t id) {
  EXPECT_THAT(e, HasCode(0xfa000b));
  EXPECT_THAT(e, TextIs("A unit, trait or property is required, but none was given."));
  EXPECT_EQ(e.GetLocation().id, id);
  EXPECT_STREQ(e.GetLocation().function, function);
  EXPECT_EQ(e.GetLocation().line, line);
  EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 1u);
  EXPECT_STREQ(e.GetAsciiParameter("$module"), "vesk_backup_command_addon_glxa64_42608");
  EXPECT_STREQ(e.GetParameterNames(), "TraceLevel,$module");
}

TEST(TraitsHolder, RefusesANullTrait) {
  // The refusal is tried on a collection with one trait and on an empty one; both must be
  // unchanged afterwards.
  TraitsHolder traits;
  Add(traits, "A", DWord(1));
  const ModuleError e = ExpectThrows<ModuleError>([&] { traits.Add(nullptr); });
  ExpectNullItemError(e, "Add", 109, 0x5cd0989439b91c3dull);
  // Only the end of the path is compared, so the directory the sources are built from does not
  // matter.
  EXPECT_THAT(e.GetLocation().file, ::testing::EndsWith("enterprise/common/lyx/traits_holder.cpp"));
  EXPECT_EQ(All(traits), (std::vector<std::string>{"A=1"}));
  TraitsHolder empty;
  EXPECT_THROW(empty.Add(nullptr), Common::Error);
  EXPECT_TRUE(All(empty).empty());
}

// The values of the traits named "t", in order, as dwords (-1 for another kind).
std::vector<long long> DWordsOf(const TraitsHolder& traits) {
  struct Values final : ItemProcessor<const View::Trait> {
    bool Process(const View::Trait& trait) override {
      values.push_back(DWordOf(trait.GetValue()));
      // Never asks to stop, so the values of all traits named "t" are collected.
      return false;
    }
    std::vector<long long> values;
  } values;
  traits.ForEachNamed("t", values);
  return values.values;
}

TEST(TraitsHolder, BuildsManyTraitsInAnyOrder) {
  constexpr unsigned kCount = 160000;
  std::vector<unsigned> ascending(kCount);
  std::iota(ascending.begin(), ascending.end(), 0u);
  std::vector<unsigned> descending(ascending.rbegin(), ascending.rend());
  std::vector<unsigned> shuffled = ascending;
  // The fixed seed gives the generator the same sequence in each run, so a failure can be
  // repeated.
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(42));
  struct OrderCase {
    const char* label;
    const std::vector<unsigned>& values;
  };
  // The three cases refer to the vectors above without copying them. Ascending input adds at the
  // end of the group and descending input at its front; shuffled input lands anywhere.
  for (const OrderCase& c : {OrderCase{"ascending", ascending}, OrderCase{"descending", descending},
                             OrderCase{"shuffled", shuffled}}) {
    SCOPED_TRACE(c.label);
    TraitsHolder traits;
    for (unsigned v : c.values) Add(traits, "t", DWord(v));
    // Every value again: each is equal to one there.
    for (unsigned v = 0; v < kCount; v += 7) Add(traits, "t", DWord(v));
    Add(traits, "a", DWord(1));
    Add(traits, "u", DWord(1));
    // The repeated values, every seventh one, must not raise the count; the 2 are the traits "a"
    // and "u", which sort on either side of "t".
    ASSERT_EQ(traits.Count(), kCount + 2);
    const std::vector<long long> values = DWordsOf(traits);
    ASSERT_EQ(values.size(), kCount);
    // Value i at place i proves order and uniqueness together. ASSERT_EQ leaves the test at the
    // first difference, where EXPECT_EQ could print up to 160000 of them.
    for (size_t i = 0; i < kCount; ++i) ASSERT_EQ(values[i], static_cast<long long>(i)) << "at " << i;
    EXPECT_EQ(traits.Remove("t"), kCount);
    EXPECT_EQ(All(traits), (std::vector<std::string>{"a=1", "u=1"}));
  }
}

TEST(TraitsHolder, AddsManyNumbersAfterANaNAndKeepsThemSorted) {
  constexpr int kCount = 40000;
  TraitsHolder traits;
  Add(traits, "t", Double(kNaN));
  // Even i adds i and odd i adds 40000 - i, which is odd too as the count is even: 0, 39999, 2,
  // 39997 and so on. Each whole number from 0 to 39999 is added exactly once, from both ends in
  // turn.
  for (int i = 0; i < kCount; ++i) Add(traits, "t", Double(i % 2 == 0 ? i : kCount - i));
  // All of these are already present, so none is kept even though a NaN was there before them.
  for (int i = 0; i < kCount; i += 5) Add(traits, "t", Double(i));
  Add(traits, "t", Double(kNaN));
  Add(traits, "t", DWord(3));  // a kind before double
  Add(traits, "t", Str(u"s"));  // a kind after it
  const std::vector<std::string> named = Named(traits, "t");
  // The 4 beyond the numbers are two NaN values, the dword and the string.
  ASSERT_EQ(named.size(), static_cast<size_t>(kCount) + 4);
  // The kind is compared before the number: the dword 3 precedes even the double 0, and the string
  // follows the NaN values. The doubles therefore start at index 1, which is the offset used in
  // the loop below.
  EXPECT_EQ(named.front(), "t=3");
  EXPECT_EQ(named[named.size() - 3], "t=NaN");
  EXPECT_EQ(named[named.size() - 2], "t=NaN");
  EXPECT_EQ(named.back(), "t=s");
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(named[static_cast<size_t>(i) + 1], "t=" + std::to_string(double(i)));
}

// Composites of nil properties with the given names; "" among them.
UnitPtr Names(const std::vector<const char*>& names) {
  UnitPtr composite = Composite();
  // The names passed in are string literals, which last for the whole program, so a borrowed name
  // stays valid for as long as the property.
  for (const char* name : names) CompositeOf(*composite).Set(Factory().CreateProperty(StaticName::Borrowing(name), Nil()));
  return composite;
}

TEST(TraitsHolder, KeepsOneTraitOfEachEqualValueWhenTheOrderRunsInCycles) {
  // {a, c} < {b} < {a, b} < {a, c}: each step compares -1.
  TraitsHolder traits;
  Add(traits, "X", Names({"a", "c"}));
  Add(traits, "X", Names({"b"}));
  Add(traits, "X", Names({"a", "b"}));
  bool deleted = false;
  // With the three values in place, a search by order alone can go wrong: compared with {a, b}
  // first, {a, c} is greater and the search moves right, away from the equal trait. The duplicate
  // must be recognised all the same.
  traits.Add(std::make_unique<WatchedTrait>("X", Names({"a", "c"}), deleted));
  EXPECT_TRUE(deleted);
  EXPECT_EQ(traits.Count(), 3u);

  // Every order of these values keeps one trait of each of the seven different ones.
  const std::vector<std::vector<const char*>> values = {
      {"a", "c"}, {"b"}, {"a", "b"}, {"a", "c"}, {"", "\xEF\xBF\xBF"}, {"\xE0\xB4\x80"}, {""}, {}};
  std::vector<size_t> order(values.size());
  // std::next_permutation passes through every order only if it starts from the ascending one.
  // Indices are permuted, not values, so the two equal {a, c} entries count as different and the
  // eight entries give 8! = 40320 orders.
  std::iota(order.begin(), order.end(), 0u);
  int orders = 0;
  do {
    TraitsHolder set;
    // The values are built anew for each order, since the collection takes them over.
    for (size_t i : order) Add(set, "X", Names(values[i]));
    ASSERT_EQ(set.Count(), 7u) << "order " << orders;
    ++orders;
  } while (std::next_permutation(order.begin(), order.end()));
  EXPECT_EQ(orders, 40320);
}

TEST(TraitsHolder, KeepsOneTraitOfEachEqualValueInEveryOrderOfRandomComposites) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    RandomUnits random(seed);
    std::vector<UnitPtr> values;
    for (int i = 0; i < 5; ++i) values.push_back(random.Next());
    // The copy guarantees at least one equal pair among the six values for each seed. Random
    // values may add further pairs, which is why the number of classes is counted and not assumed.
    values.push_back(Util::Copy(*values[seed % 5], Factory()));
    // The number of classes of equal values.
    size_t classes = 0;
    // A value opens a new class if no earlier value equals it. For four different values, a fifth
    // equal to the first and a copy of the second, the count is 4.
    for (size_t i = 0; i < values.size(); ++i) {
      bool first = true;
      for (size_t j = 0; j < i; ++j) first = first && !Util::UnitsEqual(*values[i], *values[j]);
      if (first) ++classes;
    }
    std::vector<size_t> order(values.size());
    std::iota(order.begin(), order.end(), 0u);
    do {
      TraitsHolder set;
      // The same values serve all 6! = 720 orders, so each collection receives copies.
      for (size_t i : order) Add(set, "X", Util::Copy(*values[i], Factory()));
      ASSERT_EQ(set.Count(), classes);
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

TEST(TraitsHolder, FindsEqualStructuredValuesAmongMany) {
  // Past the few traits looked at one by one, through the index; also after a removal.
  constexpr unsigned kCount = 20000;
  std::vector<unsigned> shuffled(kCount);
  std::iota(shuffled.begin(), shuffled.end(), 0u);
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
  TraitsHolder traits;
  // Two shapes of value share the name "t": composites that differ in a property, and dwords that
  // carry a trait. With 20000 of each, the collection holds 40000 traits named "t".
  for (unsigned v : shuffled) Add(traits, "t", Composite(Prop("a", DWord(v))));
  for (unsigned v : shuffled) Add(traits, "t", WithTrait(DWord(v), "Z", Nil()));
  Add(traits, "u", Composite(Prop("a", DWord(1))));
  for (unsigned v = 0; v < kCount; v += 3) {
    Add(traits, "t", Composite(Prop("a", DWord(v))));
    Add(traits, "t", WithTrait(DWord(v), "Z", Nil()));
  }
  // The 1 is the trait "u". Its composite equals one stored under "t", so equal values under
  // different names must both be kept.
  EXPECT_EQ(traits.Count(), 2 * kCount + 1);
  EXPECT_EQ(traits.Remove("u"), 1u);
  // After the removal of "u", the first add repeats a value of "t" and is dropped. Of the two adds
  // to "u" one is kept, which brings the count back to 40001.
  Add(traits, "t", Composite(Prop("a", DWord(5))));
  Add(traits, "u", Composite(Prop("a", DWord(1))));
  Add(traits, "u", Composite(Prop("a", DWord(1))));
  EXPECT_EQ(traits.Count(), 2 * kCount + 1);
  EXPECT_EQ(traits.Remove("t"), 2 * kCount);
  // This value was held before all of "t" was removed. It has to be accepted again, so nothing
  // remembered about removed traits may make it look like a duplicate.
  Add(traits, "t", Composite(Prop("a", DWord(5))));
  EXPECT_EQ(traits.Count(), 2u);
}

Lyx::ByteArray Bytes(std::initializer_list<uint8_t> bytes) { return Lyx::ByteArray(bytes); }

TEST(TraitsHolder, KeepsACompositeWithAnEmptyNameBesideAnEmptyOne) {
  // A nil unit with two traits "k": {} and {"": dword 7}.
  const Lyx::ByteArray form = Bytes({0x55, 0x00, 0x54, 0x0d, 0x02, 0x00, 0x00, 0x00, 0x6b, 0x00, 0x55, 0x43, 0x45,
                                     0x54, 0x0d, 0x02, 0x00, 0x00, 0x00, 0x6b, 0x00, 0x55, 0x43, 0x50, 0x0d, 0x00,
                                     0x00, 0x00, 0x00, 0x06, 0x07, 0x00, 0x00, 0x00, 0x45, 0x45, 0x45});
  const UnitPtr unit = Util::UnitFromBinary(form, Factory());
  ASSERT_NE(unit, nullptr);
  struct Values final : ItemProcessor<const View::Trait> {
    bool Process(const View::Trait& trait) override {
      // Keeps the address and not a copy, so the pointers are good only while the unit lives and
      // its traits stay as they are.
      values.push_back(&trait.GetValue());
      return false;
    }
    std::vector<const View::Unit*> values;
  } k;
  unit->GetTraits().ForEachNamed("k", k);
  ASSERT_EQ(k.values.size(), 2u);
  // The empty composite comes before the one whose single property has an empty name. Treating
  // that empty name as no property would make the two equal and lose one.
  EXPECT_TRUE(Util::UnitsEqual(*k.values[0], *Composite()));
  EXPECT_TRUE(Util::UnitsEqual(*k.values[1], *Composite(Prop("", DWord(7)))));
  // Written back, the property's value becomes a unit of its own (55).
  Lyx::ByteArray written;
  // The form written is one byte longer than the one read, 38 against 37, so both layouts of a
  // property are accepted on reading. The last check shows that they give equal units.
  Util::UnitToBinary(*unit, written);
  EXPECT_EQ(written, Bytes({0x55, 0x00, 0x54, 0x0d, 0x02, 0x00, 0x00, 0x00, 0x6b, 0x00, 0x55, 0x43, 0x45, 0x54, 0x0d,
                            0x02, 0x00, 0x00, 0x00, 0x6b, 0x00, 0x55, 0x43, 0x50, 0x0d, 0x00, 0x00, 0x00, 0x00, 0x55,
                            0x06, 0x07, 0x00, 0x00, 0x00, 0x45, 0x45, 0x45}));
  EXPECT_TRUE(Util::UnitsEqual(*Util::UnitFromBinary(written, Factory()), *unit));
}

// A nil unit whose traits "t" hold `values`, in that order: 55 00, then per trait 54 0d
// 02000000 7400 and its value unit 55 <kind> <little-endian bytes> 45, then 45.
template <typename T>
Lyx::ByteArray TraitsForm(uint8_t kind, const std::vector<T>& values) {
  Lyx::ByteArray form = {0x55, 0x00};
  for (const T& v : values) {
    // One trait takes ten bytes here, then the value and one closing byte. With a four-byte value
    // that is 15 bytes, so 160000 dwords make 2400003 bytes with the three bytes around them.
    form.insert(form.end(), {0x54, 0x0d, 0x02, 0x00, 0x00, 0x00, 0x74, 0x00, 0x55, kind});
    uint8_t bytes[sizeof(T)];
    // Copies the value as it lies in memory, so the bytes are little-endian only on a
    // little-endian machine. `kind` must suit T, as nothing here checks the pair.
    std::memcpy(bytes, &v, sizeof(T));
    form.insert(form.end(), bytes, bytes + sizeof(T));
    form.push_back(0x45);
  }
  form.push_back(0x45);
  return form;
}

TEST(TraitsHolder, ReadsLongByteFormsOfTraitsInAnyOrder) {
  std::vector<uint32_t> descending(160000);
  // Descending input means that each trait read belongs before all those read so far, and the
  // result must still come out ascending.
  for (uint32_t i = 0; i < descending.size(); ++i) descending[i] = 159999 - i;
  const UnitPtr dwords = Util::UnitFromBinary(TraitsForm<uint32_t>(0x06, descending), Factory());
  ASSERT_NE(dwords, nullptr);
  // The cast relies on units made by this factory keeping their traits in a TraitsHolder, which
  // DWordsOf and Named ask for.
  const std::vector<long long> values = DWordsOf(static_cast<const TraitsHolder&>(dwords->GetTraits()));
  ASSERT_EQ(values.size(), 160000u);
  for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(values[i], static_cast<long long>(i)) << "at " << i;

  // The NaN is read first and 40000 ascending numbers follow. In the result it stands last, so the
  // numbers were placed before it and not merely appended.
  std::vector<double> after_nan = {kNaN};
  for (int i = 0; i < 40000; ++i) after_nan.push_back(i);
  const UnitPtr doubles = Util::UnitFromBinary(TraitsForm<double>(0x0a, after_nan), Factory());
  ASSERT_NE(doubles, nullptr);
  const std::vector<std::string> named = Named(static_cast<const TraitsHolder&>(doubles->GetTraits()), "t");
  ASSERT_EQ(named.size(), 40001u);
  EXPECT_EQ(named.front(), "t=0.000000");
  EXPECT_EQ(named.back(), "t=NaN");
}

}  // namespace
}  // namespace Lyx
