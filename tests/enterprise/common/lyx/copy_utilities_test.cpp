/*
 * Checks that copying a composite, or any unit into a shared pointer, gives a separate tree with
 * the same content: addresses must differ while UnitsEqual holds. A null source stands for an
 * empty composite, and a source of another kind is refused with a ModuleError.
 */
#include "enterprise/common/lyx/copy_utilities.h"

#include <gtest/gtest.h>

#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;

TEST(CopyUtilities, CopyCompositeOfNullIsANewEmptyComposite) {
  const UnitPtr copy = Lyx::Util::CopyComposite(nullptr, Factory());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*copy, *Composite()));
}

TEST(CopyUtilities, CopyCompositeCopiesTheWholeComposite) {
  // Traits sit at two depths, on the root and on a nil inside an array, so the copy has to reach
  // below the top level to match.
  const UnitPtr source = WithTrait(Composite(Prop("a", Array(WithTrait(Nil(), "K", Nil())))), "Is", Str(u"X"));
  const UnitPtr copy = Lyx::Util::CopyComposite(source.get(), Factory());
  EXPECT_NE(copy.get(), source.get());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*copy, *source));
}

TEST(CopyUtilities, CopyCompositeRefusesOtherKindsAsModuleError) {
  const UnitPtr source = Str(u"x");
  const Lyx::ModuleError error =
      ExpectThrows<Lyx::ModuleError>([&] { Lyx::Util::CopyComposite(source.get(), Factory()); });
  EXPECT_THAT(error, HasCode(0xfa000au));
}

TEST(CopyUtilities, CopySharedIsADeepCopy) {
  const UnitPtr source = Composite(Prop("a", DWord(1)));
  const std::shared_ptr<Lyx::Construction::Unit> copy = Lyx::Util::CopyShared(*source, Factory());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), source.get());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*copy, *source));
}

}  // namespace
