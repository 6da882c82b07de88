// Tests of the stage post action and the slicing configuration.
#include "enterprise/managers/vesk/backupers/backup_command/stage_post_action.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>

#include "enterprise/common/lyx/data_field.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"

namespace StagePostActionTest {

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }
std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

// An action of the kind other modules derive: Action's declaration, then its own.
class ConvertAction : public Lyx::DeclaredRecord<ConvertAction, Vesk::Dto::Action> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

const Common::String kConvertTag = Lyx::MakeTypeName("Test::ConvertAction");
const Lyx::StaticName kTargetName("Target");
constinit const Lyx::DataField<Common::String> kTarget = Lyx::MakeDataField<Common::String>(kTargetName);
const Lyx::FieldDescription kConvertFields[] = {kTarget};
const Lyx::RecordDescription kConvertDescription{&kConvertTag, kConvertFields, std::size(kConvertFields)};
constinit Lyx::Util::StaticInstance kConvertDefault(&Lyx::CreateRecordDefault<ConvertAction>);
LYX_DECLARED_RECORD_STATICS(ConvertAction, kConvertDescription, kConvertDefault)

}  // namespace StagePostActionTest

namespace {

using StagePostActionTest::Factory;
using StagePostActionTest::Printed;
using Vesk::Dto::Action;

TEST(StagePostAction, ANewActionIsAnEmptyCompositeWithItsIsTrait) {
  const Action action(Factory());
  EXPECT_EQ(Printed(action.Branch()),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::Dto::Action]\n");
  EXPECT_EQ(Printed(*action.DefaultValue()), Printed(action.Branch()));
}

TEST(StagePostAction, ADerivedActionCarriesBothIsTraitsAndItsFields) {
  const StagePostActionTest::ConvertAction action(Factory());
  EXPECT_EQ(Printed(action.Branch()),
            " Root (Composite)\n"
            "   [Is (Common::String) = Test::ConvertAction]\n"
            "   [Is (Common::String) = Vesk::Dto::Action]\n"
            "   Target (Common::String) = \n"
            "     [Nil (NIL)]\n");
  // Seen as an action, it is still the derived one's unit.
  const Action& base = action;
  EXPECT_EQ(&base.Branch(), &action.Branch());
}

TEST(StagePostAction, ADefaultActionHasNoUnitNorHasItsCopy) {
  const Action none;
  EXPECT_FALSE(none.HasBranch());
  const Action copy = none;
  EXPECT_FALSE(copy.HasBranch());
  // The default value is there without a unit.
  ASSERT_NE(copy.DefaultValue(), nullptr);
  EXPECT_EQ(Printed(*copy.DefaultValue()),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::Dto::Action]\n");
}

TEST(StagePostAction, ACopyOfAViewSharesTheStagesTree) {
  // A stage's unit holding its post action, as a stage reader meets it.
  std::shared_ptr<Lyx::Construction::Unit> stage(Factory().CreateComposite());
  const Action made(Factory());
  Lyx::Util::AddProperty(*stage, "PostAction", made.Copy(), Factory());
  Lyx::Construction::Unit& unit = Lyx::Util::GetProperty(*stage, "PostAction").GetValue();
  const Action view(Lyx::PlainObjectData(stage, &unit, Factory()));
  const Action copy = view;
  EXPECT_EQ(&copy.Branch(), &unit);
  EXPECT_EQ(copy.Root().get(), stage.get());
}

TEST(StagePostAction, TheSlicingConfigurationIsAnEmptyCompositeWithItsIsTrait) {
  const Vesk::Dto::SlicingConfiguration slicing(Factory());
  EXPECT_EQ(Printed(slicing.Branch()),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::Dto::SlicingConfiguration]\n");
  EXPECT_EQ(Printed(*slicing.DefaultValue()), Printed(slicing.Branch()));
}

TEST(StagePostAction, BothClassesAreRegistered) {
  const Lyx::RegisteredTypes types = Lyx::GetRegisteredTypes();
  ASSERT_EQ(types.count(u"Vesk::Dto::Action"), 1u);
  ASSERT_EQ(types.count(u"Vesk::Dto::SlicingConfiguration"), 1u);
  EXPECT_EQ(types.at(u"Vesk::Dto::Action"), &Action::BuildSchema);
  EXPECT_EQ(types.at(u"Vesk::Dto::SlicingConfiguration"), &Vesk::Dto::SlicingConfiguration::BuildSchema);
}

}  // namespace
