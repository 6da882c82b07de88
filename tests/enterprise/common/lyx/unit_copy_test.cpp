// Deep copies: every unit, trait and property made by the given factory, nothing left behind
// when the factory fails, and value copies without the unit's own traits.
#include "enterprise/common/lyx/unit_copy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>

#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_ordering.h"
#include "enterprise/common/lyx/value_holder.h"
#include "tests/enterprise/common/lyx/counting_unit_factory.h"
#include "tests/enterprise/common/lyx/plan_tree.h"
#include "tests/enterprise/common/lyx/random_units.h"
#include "tests/enterprise/common/lyx/test_units.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace Lyx::Util {
namespace {

using namespace LyxTest;  // NOLINT: the unit makers
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextIs;

// An in-memory factory that counts what it makes and throws std::bad_alloc at call `fail_at`
// (1-based; 0 never).
class CountingFactory final : public Construction::UnitFactory {
 public:
  // The counters are mutable because the factory's make methods are const, yet each make has to be
  // counted. The tests read them straight after a copy.
  mutable int units = 0;
  mutable int traits = 0;
  mutable int properties = 0;
  // Compared for equality with the running total over units, traits and properties, so a single
  // call fails. The total is raised before the comparison and is therefore at least 1 there, which
  // is why 0 lets every call pass.
  int fail_at = 0;
  // When set, arrays and composites come out as nil units.
  bool wrong_containers = false;

  // The inner factory makes the unit first, and Unit() counts it afterwards. When the count
  // throws, the finished unit is already owned by the parameter of Unit() and is freed as the
  // stack unwinds. The other unit makers below work the same way.
  std::unique_ptr<Construction::Unit> CreateNil() const override { return Unit(inner_.CreateNil()); }
  std::unique_ptr<Construction::Unit> CreateBoolean(bool v) const override { return Unit(inner_.CreateBoolean(v)); }
  std::unique_ptr<Construction::Unit> CreateByte(unsigned char v) const override { return Unit(inner_.CreateByte(v)); }
  std::unique_ptr<Construction::Unit> CreateSByte(signed char v) const override { return Unit(inner_.CreateSByte(v)); }
  std::unique_ptr<Construction::Unit> CreateWord(unsigned short v) const override { return Unit(inner_.CreateWord(v)); }
  std::unique_ptr<Construction::Unit> CreateSWord(short v) const override { return Unit(inner_.CreateSWord(v)); }
  std::unique_ptr<Construction::Unit> CreateDWord(unsigned int v) const override { return Unit(inner_.CreateDWord(v)); }
  std::unique_ptr<Construction::Unit> CreateSDWord(int v) const override { return Unit(inner_.CreateSDWord(v)); }
  std::unique_ptr<Construction::Unit> CreateQWord(unsigned long long v) const override {
    return Unit(inner_.CreateQWord(v));
  }
  std::unique_ptr<Construction::Unit> CreateSQWord(long long v) const override { return Unit(inner_.CreateSQWord(v)); }
  std::unique_ptr<Construction::Unit> CreateDouble(double v) const override { return Unit(inner_.CreateDouble(v)); }
  std::unique_ptr<Construction::Unit> CreateBlob(const ByteArray& v) const override { return Unit(inner_.CreateBlob(v)); }
  std::unique_ptr<Construction::Unit> CreateGuid(const Common::Guid& v) const override {
    return Unit(inner_.CreateGuid(v));
  }
  std::unique_ptr<Construction::Unit> CreateString(const Common::String& v) const override {
    return Unit(inner_.CreateString(v));
  }
  std::unique_ptr<Construction::Unit> CreateError(const Common::Error& v) const override {
    return Unit(inner_.CreateError(v));
  }
  std::unique_ptr<Construction::Unit> CreateArray() const override {
    // The nil that stands in for an array still passes through Unit(), so it is counted, and can
    // be made to fail, like a real one.
    return Unit(wrong_containers ? inner_.CreateNil() : inner_.CreateArray());
  }
  std::unique_ptr<Construction::Unit> CreateComposite() const override {
    return Unit(wrong_containers ? inner_.CreateNil() : inner_.CreateComposite());
  }
  // Counting comes before the inner make here. The value was handed over by unique_ptr, so if
  // Count throws, the value dies with the parameter and the caller has nothing to take back.
  std::unique_ptr<View::Trait> CreateTrait(const StaticName& name, std::unique_ptr<Construction::Unit> v) const override {
    Count(traits);
    return inner_.CreateTrait(name, std::move(v));
  }
  std::unique_ptr<Construction::Property> CreateProperty(const StaticName& name,
                                                         std::unique_ptr<Construction::Unit> v) const override {
    Count(properties);
    return inner_.CreateProperty(name, std::move(v));
  }

  int Calls() const { return units + traits + properties; }

 private:
  // Raises the given counter first and compares the sum of all three afterwards, so the failing
  // call is itself counted: with fail_at = 3 the exception leaves Calls() at 3. The failure test
  // relies on this.
  void Count(int& counter) const {
    ++counter;
    if (Calls() == fail_at) throw std::bad_alloc();
  }
  // Takes ownership before counting, so a throw from Count destroys the unit instead of leaking
  // it. Inside this class the plain name Unit means this method, hence the qualified
  // Construction::Unit for the type.
  std::unique_ptr<Construction::Unit> Unit(std::unique_ptr<Construction::Unit> made) const {
    Count(units);
    return made;
  }

  Construction::InMemoryUnitFactory inner_;
};

// A tree with traits at every level: 14 units, 6 traits, 4 properties.
UnitPtr TraitedTree() {
  // The counts include the units that serve as trait values. Units: 2 composites, 1 array, 3
  // strings, 2 dwords, 3 nils, 1 double, 1 blob and 1 error make 14. Traits: X, Inner, Y, Z,
  // Searchable and Is. Properties: a, list, deep and err. Changing the tree means changing the
  // numbers in the tests below, including the total of 24 factory calls.
  return WithTrait(
      Composite(Prop("a", WithTrait(DWord(1), "X", WithTrait(Str(u"x"), "Inner", Nil()))),
                Prop("list", WithTrait(Array(WithTrait(Str(u"s"), "Y", DWord(1)),
                                             Composite(Prop("deep", WithTrait(Double(2.5), "Z", Blob({7})))), Nil()),
                                       "Searchable", Nil())),
                Prop("err", Err(Common::Error(0x10, u"failed", COMMON_ERROR_LOCATION())))),
      "Is", Str(u"Thing"));
}

TEST(UnitCopy, CopiesEveryUnitTraitAndPropertyThroughTheFactory) {
  const UnitPtr source = TraitedTree();
  CountingFactory factory;
  const UnitPtr copy = Copy(*source, factory);
  ASSERT_NE(copy, nullptr);
  // Exact counts, not lower bounds: a part made twice and thrown away would show here even though
  // the finished copy compares equal.
  EXPECT_EQ(factory.units, 14);
  EXPECT_EQ(factory.traits, 6);
  EXPECT_EQ(factory.properties, 4);
  EXPECT_TRUE(UnitsEqual(*copy, *source));
  EXPECT_EQ(Compare(*copy, *source), 0);
  EXPECT_NE(copy.get(), source.get());
  // The copy is independent: changing it leaves the source as it was.
  CompositeOf(*copy).Remove("a");
  // The changed copy is compared with a newly built tree, not with the source. If the two shared
  // parts, removing "a" would alter both, and comparing them with each other could hide it.
  EXPECT_FALSE(UnitsEqual(*copy, *TraitedTree()));
  EXPECT_TRUE(UnitsEqual(*source, *TraitedTree()));
}

// Fails the first factory call, then the second, and so on, with a new factory each round so that
// the count starts at zero. The loop ends at the first round in which fail_at lies beyond the last
// call the copy makes.
TEST(UnitCopy, AFailingFactoryLeavesNothingHalfMade) {
  const UnitPtr source = TraitedTree();
  int fail_at = 1;
  for (;; ++fail_at) {
    SCOPED_TRACE("factory call " + std::to_string(fail_at) + " fails");
    CountingFactory factory;
    factory.fail_at = fail_at;
    try {
      const UnitPtr copy = Copy(*source, factory);
      EXPECT_TRUE(UnitsEqual(*copy, *source));
      // Leaves fail_at at the number of the first round that succeeded, which is one more than the
      // number of calls in a full copy.
      break;
    } catch (const std::bad_alloc&) {
      // Any further call to the factory after the throw would raise the total above fail_at, so
      // equality shows that the copy stopped at the failure.
      EXPECT_EQ(factory.Calls(), fail_at);
    }
  }
  // Every one of the 24 factory calls was made to fail once.
  EXPECT_EQ(fail_at, 25);
  // All the aborted copies read from this one source, so it is compared with a new tree once they
  // are over.
  EXPECT_TRUE(UnitsEqual(*source, *TraitedTree()));
}

TEST(UnitCopy, CopiesEmptyAndLeafUnitsAsTheyAre) {
  for (uint32_t kind = 0; kind < 17; ++kind) {
    SCOPED_TRACE(kind);
    const UnitPtr source = UnitOfKind(kind);
    const UnitPtr copy = Copy(*source, Factory());
    EXPECT_TRUE(UnitsEqual(*copy, *source));
    // Checked apart from equality: a source without traits must not gain any on the way.
    EXPECT_FALSE(HasTraitsOf(*copy));
  }
  const UnitPtr empty_array = Array();
  const UnitPtr empty_composite = Composite();
  // The copy is a temporary that lives until the end of the full expression, long enough for its
  // size to be read.
  EXPECT_EQ(GetArraySize(*Copy(*empty_array, Factory())), 0u);
  EXPECT_TRUE(UnitsEqual(*Copy(*empty_composite, Factory()), *empty_composite));
}

TEST(UnitCopy, CopiesUnitsOfAnyImplementation) {
  LyxTest::UnitsOfEveryKind units;
  // These units are reached as View::Unit pointers, so the copy has only the reading interface to
  // work with.
  for (const View::Unit* unit : units.All()) {
    const UnitPtr copy = Copy(*unit, Factory());
    EXPECT_TRUE(UnitsEqual(*copy, *unit));
  }
}

TEST(UnitCopy, CopyValueLeavesOutOnlyTheUnitsOwnTraits) {
  const UnitPtr source = TraitedTree();
  CountingFactory factory;
  const UnitPtr value = CopyValue(*source, factory);
  // The root loses its trait "Is" together with the string that is the trait's value: 14 - 1 = 13
  // units and 6 - 1 = 5 traits.
  EXPECT_EQ(factory.units, 13);
  EXPECT_EQ(factory.traits, 5);
  EXPECT_FALSE(HasTraitsOf(*value));
  // ValuesEqual disregards the traits of the two roots, so the missing "Is" doesn't matter to it.
  // UnitsEqual on the next line does see it.
  EXPECT_TRUE(ValuesEqual(*value, *source));
  EXPECT_FALSE(UnitsEqual(*value, *source));
  // The traits inside the value are copied whole.
  EXPECT_TRUE(UnitsEqual(*value, *CopyValue(*TraitedTree(), Factory())));
}

TEST(UnitCopy, CopiesOneValueGivenByItsType) {
  const Construction::UnitFactory& factory = Factory();
  const UnitPtr array = WithTrait(Array(DWord(1), WithTrait(DWord(2), "X", Nil())), "Own", Nil());
  const UnitPtr composite = WithTrait(Composite(Prop("p", WithTrait(Nil(), "X", Nil()))), "Own", Nil());
  // The value is passed as its View type, without the unit that holds it. The trait "Own" belongs
  // to that unit and so is absent from the copy, while "X" sits on an element inside the value and
  // is kept.
  const UnitPtr array_copy = CopyValue(static_cast<const View::ArrayValue&>(ArrayOf(*array)), factory);
  const UnitPtr composite_copy = CopyValue(static_cast<const View::CompositeValue&>(CompositeOf(*composite)), factory);
  EXPECT_TRUE(UnitsEqual(*array_copy, *Array(DWord(1), WithTrait(DWord(2), "X", Nil()))));
  EXPECT_TRUE(UnitsEqual(*composite_copy, *Composite(Prop("p", WithTrait(Nil(), "X", Nil())))));
  // A bare value that has no unit around it; the copy must still come back as a full unit.
  const NilValueHolder nil;
  EXPECT_TRUE(UnitsEqual(*CopyValue(nil, factory), *Nil()));
}

// The copy asks the factory for an array or composite, receives a nil unit, and fails when it
// needs the container value inside it. The error names the kind expected and the kind found.
TEST(UnitCopy, AFactoryMakingContainersOfAnotherKindFailsTheCopy) {
  CountingFactory factory;
  factory.wrong_containers = true;
  const UnitPtr array = Array(DWord(1));
  const Common::Error a = ExpectThrows<Common::Error>([&] { Copy(*array, factory); });
  EXPECT_THAT(a, HasCode(0xfa000a));
  EXPECT_THAT(a, TextIs("Type mismatch: a value of type array was expected, but the unit holds a value of type nil."));
  // An empty composite is enough: the mismatch is reported even though there is no property to
  // add.
  const UnitPtr composite = Composite();
  const Common::Error c = ExpectThrows<Common::Error>([&] { Copy(*composite, factory); });
  EXPECT_THAT(c, TextIs("Type mismatch: a value of type composite was expected, but the unit holds a value of type "
                        "nil."));
}

// The in-memory factory takes a path of its own; any other factory, here one that passes every
// make on to an in-memory factory, takes the general one. Both give the same tree, down to the
// order of traits and properties that the byte form shows.
TEST(UnitCopy, TheInMemoryFactoryAndAWrappingFactoryMakeTheSameCopies) {
  std::vector<UnitPtr> sources;
  sources.push_back(TraitedTree());
  sources.push_back(PlanTree(40));
  RandomUnits random(15);
  for (int i = 0; i < 200; ++i) sources.push_back(random.Next());
  for (size_t i = 0; i < sources.size(); ++i) {
    SCOPED_TRACE(i);
    const View::Unit& source = *sources[i];
    // A new wrapping factory for each source, so the check on Makes() below speaks for this source
    // alone.
    LyxTest::CountingUnitFactory wrapping;
    const UnitPtr direct = Copy(source, GetDefaultUnitFactory());
    const UnitPtr general = Copy(source, wrapping);
    ASSERT_NE(direct, nullptr);
    ASSERT_NE(general, nullptr);
    // Guards the comparison itself: without any makes here the second copy would not have gone
    // through the wrapping factory, and the test would compare nothing of interest.
    EXPECT_GT(wrapping.Makes(), 0u);
    EXPECT_TRUE(UnitsEqual(*direct, *general));
    ByteArray direct_bytes;
    ByteArray general_bytes;
    // UnitsEqual accepts properties and traits in a different order, so it can't tell whether the
    // two paths kept the same one. The byte forms can.
    UnitToBinary(*direct, direct_bytes);
    UnitToBinary(*general, general_bytes);
    EXPECT_EQ(direct_bytes, general_bytes);
    const UnitPtr direct_value = CopyValue(source, GetDefaultUnitFactory());
    const UnitPtr general_value = CopyValue(source, wrapping);
    EXPECT_TRUE(UnitsEqual(*direct_value, *general_value));
  }
}

}  // namespace
}  // namespace Lyx::Util
