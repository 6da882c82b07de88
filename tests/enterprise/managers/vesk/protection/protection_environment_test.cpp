// Step positions of protection runs folded into each other.
#include "enterprise/managers/vesk/protection/protection_environment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace TestSupport;
using Vesk::Protection::StepDescription;

// Folds the step position of an inner protection run into that of an outer one and checks the
// result as numbers or as printed text. StepDescription::Nest does the arithmetic, and
// NestEnvironment applies it to the step descriptions that two environments hold. The conversion
// tests settle what an environment contains when it is built from an empty handle or from an
// existing unit, which is the state that nesting then starts from. Units are built with the
// default factory returned here.
const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

// Values given to the constructor count as set, so neither field prints the [Nil (NIL)] line that
// marks an unset one.
TEST(ProtectionStepDescription, BuiltFromAnIndexAndACountBothAreSet) {
  const StepDescription step(3, 7, Factory());
  EXPECT_EQ(Printed(step.Branch()),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::Dto::StepDescription]\n"
            "   StepIndex (j) = 3\n"
            "   StepsCount (j) = 7\n");
}

// The nested index is outer index × inner count + inner index, and the nested count is outer count
// × inner count. Step 1 of 3 inside step 2 of 5 gives 2 × 3 + 1 = 7 of 5 × 3 = 15.
TEST(ProtectionStepDescription, NestingFoldsTheOuterPositionModuloTwoToThe32) {
  struct Case {
    unsigned int index, count, outer_index, outer_count, nested_index, nested_count;
  };
  // In the last row the inner count is 2^32 − 1, which acts as −1: the index becomes 2 × −1 + 5 =
  // 3 and the count 2 × −1 = 0xFFFFFFFE. Wider or saturating arithmetic would break the last two
  // rows.
  const Case cases[] = {
      {1, 3, 2, 5, 7, 15},
      {1, 3, 0, 1, 1, 3},
      {1, 3, 0, 0, 1, 0},              // an outer environment without a run of its own
      {1, 65536, 65536, 65536, 1, 0},  // 65536 × 65536 wraps to 0, and so does the index's product
      {5, 0xFFFFFFFFu, 2, 2, 3, 0xFFFFFFFEu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.index << "/" << c.count << " in " << c.outer_index << "/" << c.outer_count);
    StepDescription inner(c.index, c.count, Factory());
    const StepDescription outer(c.outer_index, c.outer_count, Factory());
    inner.Nest(outer);
    EXPECT_EQ(inner.GetStepIndex(), c.nested_index);
    EXPECT_EQ(inner.GetStepsCount(), c.nested_count);
    EXPECT_EQ(outer.GetStepIndex(), c.outer_index);
  }
}

TEST(ProtectionStepDescription, ACopyIsIndependentOfItsSource) {
  Vesk::Dto::StepDescription source(Factory());
  source.SetStepIndex(2);
  StepDescription copy(source);
  copy.SetStepIndex(8);
  EXPECT_EQ(source.GetStepIndex(), 2u);
  EXPECT_EQ(copy.GetStepIndex(), 8u);
}

TEST(ProtectionEnvironmentConversion, AnEmptyHandleGivesANewEnvironmentOfStepZeroOfZero) {
  const Vesk::Protection::ProtectionEnvironment environment(nullptr, Factory());
  // Comparing printed text also covers the [Nil (NIL)] marks, so the step description must be
  // present but unset, not set to zero.
  EXPECT_EQ(Printed(environment.Branch()), Printed(*Vesk::Dto::ProtectionEnvironment(Factory()).Copy()));
  EXPECT_EQ(environment.GetStepDescription().GetStepsCount(), 0u);
}

TEST(ProtectionEnvironmentConversion, AUnitKeepsItsTraitsAndPropertiesAndGainsTheEnvironmentsIs) {
  std::shared_ptr<Lyx::Construction::Unit> unit(Factory().CreateComposite());
  Lyx::Util::AddTrait(*unit, Lyx::StaticName("Is"), Factory().CreateString(u"Vum::History::Plain::ActivityEnvironment"),
                      Factory());
  Lyx::Util::AddProperty(*unit, Lyx::StaticName("TaskName"), Factory().CreateString(u"nightly"), Factory());
  // The unit lacks one of the two Is traits and has no StepDescription. Conversion adds the
  // missing trait, does not repeat the one already there, and does not create the property.
  const Vesk::Protection::ProtectionEnvironment environment(unit, Factory());
  EXPECT_EQ(Printed(environment.Branch()),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::Dto::ProtectionEnvironment]\n"
            "   [Is (Common::String) = Vum::History::Plain::ActivityEnvironment]\n"
            "   TaskName (Common::String) = nightly\n");
  // The source prints as before, so the added trait went to a copy and not into the caller's unit.
  EXPECT_EQ(Printed(*unit),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vum::History::Plain::ActivityEnvironment]\n"
            "   TaskName (Common::String) = nightly\n");
}

TEST(ProtectionEnvironmentNesting, TheInnerStepBecomesItsPlaceInTheOuterRun) {
  Vesk::Protection::ProtectionEnvironment outer(nullptr, Factory());
  outer.SetStepDescription(StepDescription(2, 5, Factory()));
  Vesk::Protection::ProtectionEnvironment inner(nullptr, Factory());
  inner.SetStepDescription(StepDescription(1, 3, Factory()));
  Vesk::Protection::NestEnvironment(outer, inner);
  // Step 1 of 3 within step 2 of 5 is stored in the inner environment as 7 of 15.
  EXPECT_EQ(Printed(*inner.CopyWithoutNil()),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::Dto::ProtectionEnvironment]\n"
            "   [Is (Common::String) = Vum::History::Plain::ActivityEnvironment]\n"
            "   StepDescription (Composite)\n"
            "     [Is (Common::String) = Vesk::Dto::StepDescription]\n"
            "     StepIndex (j) = 7\n"
            "     StepsCount (j) = 15\n");
  EXPECT_EQ(outer.GetStepDescription().GetStepIndex(), 2u);
}

TEST(ProtectionEnvironmentNesting, WithoutAnOuterStepDescriptionItThrowsAndTheInnerKeepsItsOwn) {
  // A bare composite has no StepDescription, and conversion does not supply one, so reading the
  // outer position fails.
  std::shared_ptr<Lyx::Construction::Unit> bare(Factory().CreateComposite());
  const Vesk::Protection::ProtectionEnvironment outer(bare, Factory());
  Vesk::Protection::ProtectionEnvironment inner(nullptr, Factory());
  inner.SetStepDescription(StepDescription(1, 3, Factory()));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { Vesk::Protection::NestEnvironment(outer, inner); }), HasCode(0xfa000d));
  // The failure must come before the inner environment is written; it still holds 1 of 3 and not a
  // half-folded position.
  EXPECT_EQ(inner.GetStepDescription().GetStepIndex(), 1u);
  EXPECT_EQ(inner.GetStepDescription().GetStepsCount(), 3u);
}

}  // namespace
