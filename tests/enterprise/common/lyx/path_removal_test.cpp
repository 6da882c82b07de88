// Tests of removing the property a path names and of copies without a trait.
#include "enterprise/common/lyx/path_removal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "tests/enterprise/common/lyx/test_units.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextIs;

TEST(PathRemoval, RemovesThePropertyThePathNames) {
  struct Case {
    const char* name;
    const char16_t* path;
    std::function<UnitPtr()> expected;
    const char16_t* rest;
  };
  const Case kCases[] = {
      {"nested", u".a.b", [] { return Composite(Prop("a", Composite(Prop("c", DWord(2)))), Prop("d", DWord(3))); },
       u".a"},
      {"top level", u".d",
       [] { return Composite(Prop("a", Composite(Prop("b", DWord(1)), Prop("c", DWord(2))))); }, u""},
      {"missing parent", u".x.b",
       [] { return Composite(Prop("a", Composite(Prop("b", DWord(1)), Prop("c", DWord(2)))), Prop("d", DWord(3))); },
       u".x"},
      {"missing property", u".a.z",
       [] { return Composite(Prop("a", Composite(Prop("b", DWord(1)), Prop("c", DWord(2)))), Prop("d", DWord(3))); },
       u".a"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    UnitPtr unit = Composite(Prop("a", Composite(Prop("b", DWord(1)), Prop("c", DWord(2)))), Prop("d", DWord(3)));
    Common::String path = c.path;
    Lyx::Util::RemovePropertyAtPath(*unit, path);
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*unit, *c.expected()));
    EXPECT_EQ(path, c.rest);
  }
}

TEST(PathRemoval, RefusesAParentThatIsNoComposite) {
  UnitPtr unit = Composite(Prop("arr", Array(DWord(1))));
  Common::String path = u".arr.0";
  const auto e = ExpectThrows<Common::Error>([&] { Lyx::Util::RemovePropertyAtPath(*unit, path); });
  EXPECT_THAT(e, HasCode(0xfa000au));
}

TEST(PathRemoval, CopiesWithoutMarkedProperties) {
  const UnitPtr source =
      Composite(Prop("a", WithTrait(DWord(1), "Nil", Nil())), Prop("b", Composite(Prop("c", WithTrait(Str(u"x"), "Nil", Nil())),
                                                                                     Prop("d", DWord(4)))),
                Prop("e", WithTrait(Composite(Prop("f", WithTrait(Nil(), "Nil", Nil()))), "Nil", Nil())),
                Prop("g", WithTrait(DWord(7), "Other", Nil())));
  const UnitPtr before = Lyx::Util::Copy(*source, Factory());
  const UnitPtr copy = Lyx::Util::CopyWithoutTrait(*source, "Nil", Factory());
  const UnitPtr expected =
      Composite(Prop("b", Composite(Prop("d", DWord(4)))), Prop("g", WithTrait(DWord(7), "Other", Nil())));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*copy, *expected));
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*source, *before));
}

TEST(PathRemoval, AMarkedArrayElementIsATypeMismatch) {
  const UnitPtr source = Composite(Prop("list", Array(DWord(1), WithTrait(DWord(2), "Nil", Nil()))));
  const UnitPtr before = Lyx::Util::Copy(*source, Factory());
  const auto e = ExpectThrows<Common::Error>([&] { Lyx::Util::CopyWithoutTrait(*source, "Nil", Factory()); });
  EXPECT_THAT(e, HasCode(0xfa000au));
  // Expected composite (16), actual array (15).
  EXPECT_THAT(e, TextIs("Type mismatch: a value of type composite was expected, but the unit holds a value of type array."));
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*source, *before));
}

TEST(PathRemoval, CopiesOfValuelessUnitsAreNull) {
  const ValuelessUnit source;
  EXPECT_EQ(Lyx::Util::CopyWithoutTrait(source, "Nil", Factory()), nullptr);
}

}  // namespace
