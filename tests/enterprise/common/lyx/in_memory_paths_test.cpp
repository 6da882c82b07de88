// Equality, ordering and the byte form read in-memory units directly and any other unit through
// its visits: both ways give the same answers, in-memory on both sides, on neither, or on one.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/traits_holder.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_ordering.h"
#include "tests/enterprise/common/lyx/plan_tree.h"
#include "tests/enterprise/common/lyx/random_units.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/enterprise/common/lyx/wrapping_factory.h"
#include "tests/support/allocation_counter.h"

namespace Lyx::Util {
namespace {

using namespace LyxTest;  // NOLINT: the unit makers

// A unit of another implementation: shows the value and traits of an in-memory unit it owns.
using Foreign = ForwardingUnit;

// Wraps every unit the in-memory factory makes in a Foreign one.
class ForeignFactory final : public WrappingUnitFactory {
 private:
  UnitPtr Wrap(UnitPtr inner) const override { return std::make_unique<Foreign>(std::move(inner)); }
};

int Sign(int c) { return (c > 0) - (c < 0); }

// Trees where equal, level and unequal pairs all come up: random small trees (equal ones
// often), one unit of every kind, the same kinds with traits, doubles that order oddly, and
// plan trees that differ in one deep leaf.
std::vector<UnitPtr> Sources() {
  std::vector<UnitPtr> sources;
  RandomUnits random(29);
  for (int i = 0; i < 60; ++i) sources.push_back(random.Next());
  for (uint32_t kind = 0; kind < kValueTypeCount; ++kind) {
    sources.push_back(UnitOfKind(kind));
    sources.push_back(WithTrait(UnitOfKind(kind), "Is", UnitOfKind(kind)));
  }
  sources.push_back(Double(std::numeric_limits<double>::quiet_NaN()));
  sources.push_back(Double(-0.0));
  sources.push_back(Double(0.0));
  sources.push_back(WithTrait(WithTrait(DWord(1), "b", Nil()), "a", Str(u"x")));
  sources.push_back(WithTrait(WithTrait(DWord(1), "a", Str(u"x")), "b", Nil()));
  sources.push_back(WithTrait(WithTrait(DWord(1), "a", Str(u"y")), "b", Nil()));
  sources.push_back(PlanTree(3));
  UnitPtr changed = PlanTree(3);
  CompositeOf(*changed).Set(Factory().CreateProperty("Name", Str(u"another")));
  sources.push_back(std::move(changed));
  return sources;
}

TEST(InMemoryPaths, EqualityAndOrderAreTheSameForInMemoryForeignAndMixedPairs) {
  // A unit is equal and level with itself whatever it holds (a NaN too), so each side also has
  // a second copy: pairs of two units are compared between distinct objects.
  const std::vector<UnitPtr> sources = Sources();
  ForeignFactory foreign_factory;
  std::vector<UnitPtr> copies;
  std::vector<UnitPtr> foreign;
  std::vector<UnitPtr> foreign_copies;
  for (const UnitPtr& source : sources) {
    copies.push_back(Copy(*source, GetDefaultUnitFactory()));
    foreign.push_back(Copy(*source, foreign_factory));
    foreign_copies.push_back(Copy(*source, foreign_factory));
    ASSERT_NE(source->InMemoryTag(), 0u);
    ASSERT_EQ(foreign.back()->InMemoryTag(), 0u);
  }
  int equal_pairs = 0;
  int unequal_pairs = 0;
  for (size_t i = 0; i < sources.size(); ++i) {
    for (size_t j = 0; j < sources.size(); ++j) {
      SCOPED_TRACE(testing::Message() << i << " against " << j);
      const View::Unit& a = *sources[i];
      const View::Unit& fa = *foreign[i];
      EXPECT_EQ(UnitsEqual(a, *sources[j]), UnitsEqual(fa, *foreign[j]));
      EXPECT_EQ(Sign(Compare(a, *sources[j])), Sign(Compare(fa, *foreign[j])));
      const View::Unit& b = *copies[j];
      const View::Unit& fb = *foreign_copies[j];
      const bool equal = UnitsEqual(fa, fb);
      EXPECT_EQ(UnitsEqual(a, b), equal);
      EXPECT_EQ(UnitsEqual(a, fb), equal);
      EXPECT_EQ(UnitsEqual(fa, b), equal);
      const int order = Sign(Compare(fa, fb));
      EXPECT_EQ(Sign(Compare(a, b)), order);
      EXPECT_EQ(Sign(Compare(a, fb)), order);
      EXPECT_EQ(Sign(Compare(fa, b)), order);
      EXPECT_EQ(Sign(CompareValues(a, b)), Sign(CompareValues(fa, fb)));
      (equal ? equal_pairs : unequal_pairs)++;
    }
  }
  // Distinct equal trees come up beyond each source with its copy, so both answers are
  // exercised.
  EXPECT_GT(equal_pairs, static_cast<int>(sources.size()));
  EXPECT_GT(unequal_pairs, equal_pairs);
}

TEST(InMemoryPaths, OrderOfKindsAndOfDoublesReadDirectly) {
  // Kinds by their index; doubles by value, a NaN neither before nor level with a number.
  EXPECT_EQ(Compare(*Nil(), *Bool(false)), -1);
  EXPECT_EQ(Compare(*Composite(), *Array()), 1);
  EXPECT_EQ(Compare(*DWord(7), *SDWord(-7)), -1);
  EXPECT_EQ(Compare(*Double(-0.0), *Double(0.0)), 0);
  EXPECT_TRUE(UnitsEqual(*Double(-0.0), *Double(0.0)));
  const UnitPtr nan = Double(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(Compare(*nan, *Double(1.0)), 1);
  EXPECT_EQ(Compare(*Double(1.0), *nan), 1);
  EXPECT_FALSE(UnitsEqual(*nan, *Double(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_TRUE(UnitsEqual(*nan, *nan));  // the same unit
  EXPECT_FALSE(UnitsEqual(*DWord(1), *QWord(1)));
}

TEST(InMemoryPaths, TheByteFormIsTheSameWrittenDirectlyOrThroughTheWalk) {
  std::vector<UnitPtr> sources = Sources();
  sources.push_back(PlanTree(40));
  // An in-memory tree holding units of another implementation.
  sources.push_back(Composite(Prop("f", Copy(*PlanTree(2), ForeignFactory())),
                              Prop("g", WithTrait(DWord(4), "t", Copy(*Array(Nil(), Str(u"é")), ForeignFactory())))));
  // Names met again and again (literals), names of their own text, long and non-ASCII ones,
  // more of them than a write keeps at hand.
  UnitPtr names = Array();
  for (int i = 0; i < 300; ++i) {
    const std::string own = (i % 3 == 0 ? "a name longer than twenty-five letters " : "p") + std::to_string(i);
    UnitPtr element = Composite(Prop(StaticName::Owning(own), DWord(i)), Prop("Size", DWord(i)),
                                Prop("Gr\u00f6\u00dfe", Str(u"x")), Prop("a literal name longer than the others", Nil()));
    ArrayOf(*names).PushBack(WithTrait(std::move(element), i % 2 == 0 ? StaticName("Is") : StaticName::Owning("Is"), Bool(true)));
  }
  sources.push_back(std::move(names));
  ForeignFactory foreign_factory;
  for (size_t i = 0; i < sources.size(); ++i) {
    SCOPED_TRACE(i);
    const UnitPtr foreign = Copy(*sources[i], foreign_factory);
    ByteArray direct{0x42};  // what the vector held stays in front
    ByteArray general{0x42};
    UnitToBinary(*sources[i], direct);
    UnitToBinary(*foreign, general);
    EXPECT_EQ(direct, general);
  }
  // One literal form: a composite with a traited dword property and a nil trait.
  ByteArray bytes;
  UnitToBinary(*WithTrait(Composite(Prop("a", WithTrait(DWord(0x01020304), "t", Nil()))), "n", Bool(true)), bytes);
  const ByteArray expected = {'U', 'C', 'P', 13, 2, 0, 0, 0, 'a', 0, 'U', 6, 4, 3, 2, 1, 'T', 13, 2, 0, 0, 0,
                              't', 0, 'U', 0, 'E', 'E', 'T', 13, 2, 0, 0, 0, 'n', 0, 'U', 1, 1, 'E', 'E'};
  EXPECT_EQ(bytes, expected);
  // A name written a second time, after other names.
  bytes.clear();
  UnitToBinary(*Array(WithTrait(Nil(), "ab", Nil()), WithTrait(Bool(false), "c", Nil()), WithTrait(Nil(), "ab", Nil())), bytes);
  const ByteArray repeated = {'U', 'A', 'U', 0, 'T', 13, 4, 0, 0, 0, 'a', 0, 'b', 0, 'U', 0, 'E', 'E',
                              'U', 1, 0, 'T', 13, 2, 0, 0, 0, 'c', 0, 'U', 0, 'E', 'E',
                              'U', 0, 'T', 13, 4, 0, 0, 0, 'a', 0, 'b', 0, 'U', 0, 'E', 'E', 'E'};
  EXPECT_EQ(bytes, repeated);
}

TEST(InMemoryPaths, FlatTraitCollectionsMoveToTheTreeWhenTheyGrow) {
  // Added out of order past the flat block's 16: the order, the count, the lookups by name and
  // the removal stay those of one sorted collection; equal traits are kept once.
  TraitsHolder traits;
  for (int round = 0; round < 2; ++round) {
    for (unsigned int i = 0; i < 40; ++i) {
      static const StaticName kNames[] = {"a", "b", "c", "d"};
      traits.Add(Factory().CreateTrait(kNames[(i * 7) % 4], DWord((i * 11) % 40)));
    }
  }
  EXPECT_EQ(traits.Count(), 40u);
  const View::Trait* previous = nullptr;
  size_t walked = 0;
  for (auto c = traits.Begin(); c; c.Next(), ++walked) {
    const View::Trait& trait = *c;
    if (previous != nullptr) {
      const int by_name = CompareNames(previous->GetName(), trait.GetName());
      EXPECT_TRUE(by_name < 0 || (by_name == 0 && Compare(previous->GetValue(), trait.GetValue()) < 0));
    }
    previous = &trait;
  }
  EXPECT_EQ(walked, 40u);
  EXPECT_EQ(traits.Remove("b"), 10u);
  EXPECT_EQ(traits.Count(), 30u);
  TraitsHolder small;
  small.Add(Factory().CreateTrait("x", DWord(2)));
  small.Add(Factory().CreateTrait("x", DWord(1)));
  small.Add(Factory().CreateTrait("w", Nil()));
  small.Add(Factory().CreateTrait("x", DWord(2)));
  EXPECT_EQ(small.Count(), 3u);
  EXPECT_EQ(small.Remove("x"), 2u);
  EXPECT_EQ(small.Remove("x"), 0u);
  EXPECT_EQ(small.Count(), 1u);
  EXPECT_STREQ((*small.Begin()).GetName().GetText(), "w");
}

TEST(InMemoryPaths, ReadsAndCopiesThatRunOutOfMemoryLeaveTheSourceAndNothingElse) {
  // Properties and traits are made with their values in one block; each allocation is made to
  // fail once, the units under construction then go (leaks show under the sanitizer).
  const UnitPtr source = WithTrait(PlanTree(2), "class", Str(u"a class name longer than the inline buffer"));
  ByteArray bytes;
  UnitToBinary(*source, bytes);
  for (int copying = 0; copying < 2; ++copying) {
    SCOPED_TRACE(copying != 0 ? "copy" : "read");
    uint64_t failures = 0;
    for (uint64_t n = 1;; ++n) {
      TestSupport::FailNthAllocation fail(n);
      try {
        const UnitPtr made = copying != 0 ? Copy(*source, Factory()) : UnitFromBinary(bytes, Factory());
        EXPECT_TRUE(UnitsEqual(*made, *source));
      } catch (const std::bad_alloc&) {
        ++failures;
      }
      if (!fail.Failed()) break;
    }
    EXPECT_GT(failures, 0u);
  }
  const UnitPtr unchanged = WithTrait(PlanTree(2), "class", Str(u"a class name longer than the inline buffer"));
  EXPECT_TRUE(UnitsEqual(*source, *unchanged));
}

}  // namespace
}  // namespace Lyx::Util
