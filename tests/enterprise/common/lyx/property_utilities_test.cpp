/*
 * Checks the property helpers of Lyx::Util on small trees that each test builds for itself, so no
 * state passes between tests. Many helpers come in a unit form and a composite form, and the casts
 * to const views pick the read-only overloads. Changes are checked by comparing the whole tree
 * with a freshly built expected one, which also catches stray traits or properties. Errors fall
 * into two groups: a missing property or null value gives a ModuleError, while a unit of the wrong
 * kind gives a plain Common::Error, and ExpectPlainTypeMismatch keeps the two apart.
 */
#include "enterprise/common/lyx/property_utilities.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextContains;

// Distinct from the codes expected below for a missing property (0xfa000d) and for a null value
// (0xfa000b).
constexpr uint32_t kTypeMismatch = 0xfa000a;

// Runs `body` and expects the type mismatch thrown as a plain Common::Error.
void ExpectPlainTypeMismatch(const std::function<void()>& body) {
  // ModuleError is caught ahead of Common::Error so that it is reported as the wrong type; in the
  // other order it could pass as the general error.
  try {
    body();
    ADD_FAILURE() << "nothing thrown";
  } catch (const Lyx::ModuleError&) {
    ADD_FAILURE() << "thrown as Lyx::ModuleError";
  } catch (const Common::Error& error) {
    EXPECT_THAT(error, HasCode(kTypeMismatch));
    EXPECT_THAT(error, TextContains("composite"));
  }
}

TEST(PropertyUtilities, FindPropertyInEveryForm) {
  UnitPtr unit = Composite(Prop("a", DWord(1)), Prop("b", DWord(2)));
  const Lyx::View::Unit& view = *unit;
  // ASSERT rather than EXPECT, because the next line dereferences the result. A missing property
  // yields null here and no exception, unlike GetProperty.
  ASSERT_NE(Lyx::Util::FindProperty(view, "b"), nullptr);
  EXPECT_EQ(DWordOf(Lyx::Util::FindProperty(view, "b")->GetValue()), 2);
  EXPECT_EQ(Lyx::Util::FindProperty(view, "c"), nullptr);
  ASSERT_NE(Lyx::Util::FindProperty(*unit, "a"), nullptr);
  EXPECT_EQ(DWordOf(Lyx::Util::FindProperty(*unit, "a")->GetValue()), 1);
  // Compares addresses: both forms must lead to the same property object, not merely to equal
  // ones.
  EXPECT_EQ(Lyx::Util::FindProperty(CompositeOf(*unit), "b"), Lyx::Util::FindProperty(*unit, "b"));
  const Lyx::View::CompositeValue& composite = CompositeOf(*unit);
  EXPECT_EQ(Lyx::Util::FindProperty(composite, "x"), nullptr);
}

TEST(PropertyUtilities, GetPropertyThrowsForAMissingOneNamingIt) {
  UnitPtr unit = Composite(Prop("a", DWord(1)));
  EXPECT_EQ(DWordOf(Lyx::Util::GetProperty(*unit, "a").GetValue()), 1);
  // The function wrapper lets lambdas of different types share one array, so the const unit,
  // mutable unit and const composite forms all face the same checks.
  const std::function<void()> bodies[] = {
      [&] { Lyx::Util::GetProperty(static_cast<const Lyx::View::Unit&>(*unit), "Missing"); },
      [&] { Lyx::Util::GetProperty(*unit, "Missing"); },
      [&] { Lyx::Util::GetProperty(static_cast<const Lyx::View::CompositeValue&>(CompositeOf(*unit)), "Missing"); },
  };
  for (const auto& body : bodies) {
    const Lyx::ModuleError error = ExpectThrows<Lyx::ModuleError>(body);
    EXPECT_THAT(error, HasCode(0xfa000du));
    EXPECT_THAT(error, TextContains("\"Missing\""));
    // All three forms must report this same location, so the error comes from one common check
    // whichever overload was called.
    EXPECT_EQ(error.GetLocation().id, 0xa6fe40d1c337f421ull);
    EXPECT_STREQ(error.GetLocation().function, "CheckPropertyValidity");
    EXPECT_EQ(error.GetLocation().line, 660u);
  }
}

// Reading and changing helpers alike must refuse a text unit. The factory and value arguments are
// valid, so the kind of the unit is the only reason to fail.
TEST(PropertyUtilities, UnitFormsRefuseOtherKindsAsPlainTypeMismatch) {
  UnitPtr unit = Str(u"not a composite");
  ExpectPlainTypeMismatch([&] { Lyx::Util::FindProperty(static_cast<const Lyx::View::Unit&>(*unit), "a"); });
  ExpectPlainTypeMismatch([&] { Lyx::Util::FindProperty(*unit, "a"); });
  ExpectPlainTypeMismatch([&] { Lyx::Util::GetProperty(*unit, "a"); });
  ExpectPlainTypeMismatch([&] { Lyx::Util::HasProperty(*unit, "a"); });
  ExpectPlainTypeMismatch([&] { Lyx::Util::AddProperty(*unit, "a", Nil(), Factory()); });
  ExpectPlainTypeMismatch([&] { Lyx::Util::RemoveProperty(*unit, "a"); });
  ExpectPlainTypeMismatch([&] { Lyx::Util::AddFlagTraitToProperty(*unit, "a", "Mark", Factory()); });
  // The refused add, remove and flag calls must have left the value and its traits as they were.
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*unit, *Str(u"not a composite")));
}

// A property whose value is nil still counts as present, since only the name decides.
TEST(PropertyUtilities, HasPropertyAndHasProperties) {
  const UnitPtr unit = Composite(Prop("a", Nil()));
  EXPECT_TRUE(Lyx::Util::HasProperty(*unit, "a"));
  EXPECT_FALSE(Lyx::Util::HasProperty(*unit, "b"));
  EXPECT_TRUE(Lyx::Util::HasProperty(CompositeOf(*unit), "a"));
  EXPECT_TRUE(Lyx::Util::HasProperties(*unit));
  EXPECT_FALSE(Lyx::Util::HasProperties(*Composite()));
  // HasProperties answers false for an array, even one with an item, whereas HasProperty throws
  // for a unit that is not a composite.
  EXPECT_FALSE(Lyx::Util::HasProperties(*Array(Nil())));
}

// The names handed over, stopping after `stop_after` of them.
template <typename P>
class NameLister final : public Lyx::ItemProcessor<P> {
 public:
  // The default of 100 lies far above the three properties of the largest tree listed here, so it
  // works as no limit.
  explicit NameLister(size_t stop_after = 100) : stop_after_(stop_after) {}
  bool Process(P& property) override {
    names.push_back(std::string(property.GetName().GetView()));
    // True ends the enumeration. The name is stored before the check, so a limit of 2 yields
    // exactly two names, and a limit of 0 would still let one through.
    return names.size() >= stop_after_;
  }
  std::vector<std::string> names;

 private:
  size_t stop_after_;
};

// The properties go in as c, a, b and must come out as a, b, c, so the order follows the names and
// not the insertion.
TEST(PropertyUtilities, EnumeratePropertiesInNameOrderUntilTold) {
  UnitPtr unit = Composite(Prop("c", Nil()), Prop("a", Nil()), Prop("b", Nil()));
  NameLister<const Lyx::View::Property> all;
  Lyx::Util::EnumerateProperties(static_cast<const Lyx::View::Unit&>(*unit), all);
  EXPECT_EQ(all.names, (std::vector<std::string>{"a", "b", "c"}));
  NameLister<Lyx::Construction::Property> two(2);
  Lyx::Util::EnumerateProperties(*unit, two);
  EXPECT_EQ(two.names, (std::vector<std::string>{"a", "b"}));
  NameLister<Lyx::Construction::Property> none;
  // An array is accepted without an error but yields nothing: the property "x" belongs to the
  // composite inside it, and the enumeration does not descend.
  Lyx::Util::EnumerateProperties(*Array(Composite(Prop("x", Nil()))), none);
  EXPECT_TRUE(none.names.empty());
}

TEST(PropertyUtilities, PropertyHasTraitLooksAtThePropertyValue) {
  UnitPtr unit = Composite(Prop("a", WithTrait(Nil(), "Key", Nil())), Prop("b", Nil()));
  const Lyx::View::CompositeValue& composite = CompositeOf(*unit);
  EXPECT_TRUE(Lyx::Util::PropertyHasTrait(composite, "a", "Key"));
  EXPECT_FALSE(Lyx::Util::PropertyHasTrait(composite, "b", "Key"));
  // False is kept for a property that exists without the trait; asking about a property that does
  // not exist throws instead.
  EXPECT_THAT(ExpectThrows<Lyx::ModuleError>([&] { Lyx::Util::PropertyHasTrait(composite, "c", "Key"); }),
              HasCode(0xfa000du));
}

TEST(PropertyUtilities, AddSetAndRemoveProperties) {
  UnitPtr unit = Composite(Prop("b", DWord(1)));
  Lyx::Util::AddProperty(*unit, Factory().CreateProperty("c", DWord(3)));
  // Adding under a name already in use replaces the value, so "b" goes from 1 to 2 and stays a
  // single property.
  Lyx::Util::AddProperty(*unit, "b", DWord(2), Factory());
  const UnitPtr copied = WithTrait(Str(u"copied"), "Is", Nil());
  // Takes the source by reference and copies its traits too, so "copied" remains with the caller
  // and is compared by address below.
  Lyx::Util::AddPropertyCopy(*unit, "a", *copied, Factory());
  Lyx::Util::SetProperty(CompositeOf(*unit), "d", Bool(true), Factory());
  Lyx::Util::SetNilProperty(CompositeOf(*unit), "e", Factory());
  Lyx::Util::RemoveProperty(*unit, "c");
  // Removing a name that is not there is accepted silently, in contrast to GetProperty.
  Lyx::Util::RemoveProperty(*unit, "missing");
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*unit, *Composite(Prop("a", WithTrait(Str(u"copied"), "Is", Nil())),
                                                      Prop("b", DWord(2)), Prop("d", Bool(true)), Prop("e", Nil()))));
  // The copy is the property's own.
  EXPECT_NE(&Lyx::Util::GetProperty(*unit, "a").GetValue(), copied.get());
  EXPECT_THAT(ExpectThrows<Lyx::ModuleError>([&] { Lyx::Util::AddProperty(*unit, "f", nullptr, Factory()); }),
              HasCode(0xfa000bu));
}

// A flag is a trait with a nil value, and it is put on the property's value unit, as the expected
// tree shows. Existing values stay unchanged.
TEST(PropertyUtilities, AddFlagTraitToPropertyMarksThePropertyValue) {
  UnitPtr unit = Composite(Prop("a", DWord(1)), Prop("b", DWord(2)));
  Lyx::Util::AddFlagTraitToProperty(*unit, "b", "Nil", Factory());
  Lyx::Util::AddFlagTraitToProperty(CompositeOf(*unit), "a", "Key", Factory());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(
      *unit, *Composite(Prop("a", WithTrait(DWord(1), "Key", Nil())), Prop("b", WithTrait(DWord(2), "Nil", Nil())))));

  const Lyx::ModuleError error = ExpectThrows<Lyx::ModuleError>(
      [&] { Lyx::Util::AddFlagTraitToProperty(CompositeOf(*unit), "c", "Nil", Factory()); });
  EXPECT_THAT(error, HasCode(0xfa000du));
  EXPECT_THAT(error, TextContains("\"c\""));
  // The code is the same as for GetProperty on a missing name, but the location id and function
  // differ, so the two throws can be told apart.
  EXPECT_EQ(error.GetLocation().id, 0xa6fe40d1c337f2e2ull);
  EXPECT_STREQ(error.GetLocation().function, "Visit");
}

}  // namespace
