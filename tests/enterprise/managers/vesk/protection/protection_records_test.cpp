// The protection records, the step description and the protection environment.
#include "enterprise/managers/vesk/protection/protection_records.h"

#include <gtest/gtest.h>

#include <string>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/support/error_matchers.h"
#include "tests/support/registered_types.h"

namespace {

using namespace TestSupport;

// Pins down the exact shape of the protection data classes by printing new objects and comparing
// the whole text. A field that is renamed, dropped, retyped or given another trait therefore shows
// up as a text difference. The registration test ties class names to their BuildSchema functions,
// and the last tests cover how a ProtectionEnvironment hands out, replaces and misses its nested
// StepDescription. Objects are built with the default factory returned here.
const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

// Fields print in name order, whatever order the class declares them in. An unset field still has
// a value of its type, such as 0 or an empty text, and is told apart from a set one by its [Nil
// (NIL)] line. In a nested record such as CurrentFrame, the record and its members are marked
// separately. ID and PlanID also carry their key traits, and Progress lists three Is traits
// because it can be read under three class names.
TEST(ProtectionRecords, ANewProtectionPrintsItsSeventeenUnsetFields) {
  const Vesk::Dto::Protection protection(Factory());
  EXPECT_EQ(Printed(protection.Branch()),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::Dto::Protection]\n"
            "   ActivationStatus (j) = 0\n"
            "     [Nil (NIL)]\n"
            "   CurrentFrame (Composite)\n"
            "     [Is (Common::String) = Vesk::Dto::BackupFrameData]\n"
            "     [Nil (NIL)]\n"
            "     BackupNumber (j) = 0\n"
            "       [Nil (NIL)]\n"
            "     LastStartTime (x) = 0\n"
            "       [Nil (NIL)]\n"
            "     ManualBackupNumber (j) = 0\n"
            "       [Nil (NIL)]\n"
            "     SchemeDeploymentID (Common::String) = \n"
            "       [Nil (NIL)]\n"
            "   Host (Common::Guid) = 00000000-0000-0000-0000-000000000000\n"
            "     [Nil (NIL)]\n"
            "   ID (Common::Guid) = 00000000-0000-0000-0000-000000000000\n"
            "     [Nil (NIL)]\n"
            "     [PrimaryKey (NIL)]\n"
            "     [Protection (NIL)]\n"
            "   LastError (Common::Error) Code = 0 LineTag = 0\n"
            "     [Nil (NIL)]\n"
            "   LastFinishTime (x) = 0\n"
            "     [Nil (NIL)]\n"
            "   LastResult (j) = 0\n"
            "     [Nil (NIL)]\n"
            "   LastStartTime (x) = 0\n"
            "     [Nil (NIL)]\n"
            "   MachineStatus (j) = 0\n"
            "     [Nil (NIL)]\n"
            "   NextStartTime (Composite)\n"
            "     [Is (Common::String) = Vesk::Dto::NextExecutionTime]\n"
            "     [Nil (NIL)]\n"
            "     Time (x) = 0\n"
            "       [Nil (NIL)]\n"
            "     Trigger (j) = 0\n"
            "       [Nil (NIL)]\n"
            "   Origin (j) = 0\n"
            "     [Nil (NIL)]\n"
            "   Owner (Common::String) = \n"
            "     [Nil (NIL)]\n"
            "   PlanID (Common::Guid) = 00000000-0000-0000-0000-000000000000\n"
            "     [ForeignKey (NIL)]\n"
            "     [Nil (NIL)]\n"
            "   Progress (Composite)\n"
            "     [Is (Common::String) = Core::Progress]\n"
            "     [Is (Common::String) = Vum::History::Plain::ActivityProgress]\n"
            "     [Is (Common::String) = Vum::History::Plain::CoreProgress]\n"
            "     [Nil (NIL)]\n"
            "     ApplicationData (Blob) Size = 0\n"
            "       [Nil (NIL)]\n"
            "     Current (j) = 0\n"
            "       [Nil (NIL)]\n"
            "     Message (Common::String) = \n"
            "       [Nil (NIL)]\n"
            "     Timestamp (x) = 0\n"
            "       [Nil (NIL)]\n"
            "     Total (j) = 0\n"
            "       [Nil (NIL)]\n"
            "   ProtectedInstances (NIL)\n"
            "     [Nil (NIL)]\n"
            "   Speed (d) = 0\n"
            "     [Nil (NIL)]\n"
            "   Status (j) = 0\n"
            "     [Nil (NIL)]\n");
}

// The five additions to the seventeen fields of Protection are AffectedInstances,
// AffectedMachines, AffectedMachinesCount, ManualStartNumber and PlanDeploymentState. They are
// merged in by name and not appended, so PlanDeploymentState comes just before PlanID. ID keeps
// the key trait named Protection, not one named after the derived class. An unset
// AffectedInstances is still an Array, while an unset ProtectedInstances has the kind NIL; a
// reader of these fields has to cope with both forms.
TEST(ProtectionRecords, ANewCentralizedProtectionHasTwentyTwoUnsetFieldsAfterTwoIsTraits) {
  const Vesk::Dto::CentralizedProtection protection(Factory());
  EXPECT_EQ(Printed(protection.Branch()),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::Dto::CentralizedProtection]\n"
            "   [Is (Common::String) = Vesk::Dto::Protection]\n"
            "   ActivationStatus (j) = 0\n"
            "     [Nil (NIL)]\n"
            "   AffectedInstances (Array)\n"
            "     [Nil (NIL)]\n"
            "   AffectedMachines (Array)\n"
            "     [Nil (NIL)]\n"
            "   AffectedMachinesCount (j) = 0\n"
            "     [Nil (NIL)]\n"
            "   CurrentFrame (Composite)\n"
            "     [Is (Common::String) = Vesk::Dto::BackupFrameData]\n"
            "     [Nil (NIL)]\n"
            "     BackupNumber (j) = 0\n"
            "       [Nil (NIL)]\n"
            "     LastStartTime (x) = 0\n"
            "       [Nil (NIL)]\n"
            "     ManualBackupNumber (j) = 0\n"
            "       [Nil (NIL)]\n"
            "     SchemeDeploymentID (Common::String) = \n"
            "       [Nil (NIL)]\n"
            "   Host (Common::Guid) = 00000000-0000-0000-0000-000000000000\n"
            "     [Nil (NIL)]\n"
            "   ID (Common::Guid) = 00000000-0000-0000-0000-000000000000\n"
            "     [Nil (NIL)]\n"
            "     [PrimaryKey (NIL)]\n"
            "     [Protection (NIL)]\n"
            "   LastError (Common::Error) Code = 0 LineTag = 0\n"
            "     [Nil (NIL)]\n"
            "   LastFinishTime (x) = 0\n"
            "     [Nil (NIL)]\n"
            "   LastResult (j) = 0\n"
            "     [Nil (NIL)]\n"
            "   LastStartTime (x) = 0\n"
            "     [Nil (NIL)]\n"
            "   MachineStatus (j) = 0\n"
            "     [Nil (NIL)]\n"
            "   ManualStartNumber (j) = 0\n"
            "     [Nil (NIL)]\n"
            "   NextStartTime (Composite)\n"
            "     [Is (Common::String) = Vesk::Dto::NextExecutionTime]\n"
            "     [Nil (NIL)]\n"
            "     Time (x) = 0\n"
            "       [Nil (NIL)]\n"
            "     Trigger (j) = 0\n"
            "       [Nil (NIL)]\n"
            "   Origin (j) = 0\n"
            "     [Nil (NIL)]\n"
            "   Owner (Common::String) = \n"
            "     [Nil (NIL)]\n"
            "   PlanDeploymentState (j) = 0\n"
            "     [Nil (NIL)]\n"
            "   PlanID (Common::Guid) = 00000000-0000-0000-0000-000000000000\n"
            "     [ForeignKey (NIL)]\n"
            "     [Nil (NIL)]\n"
            "   Progress (Composite)\n"
            "     [Is (Common::String) = Core::Progress]\n"
            "     [Is (Common::String) = Vum::History::Plain::ActivityProgress]\n"
            "     [Is (Common::String) = Vum::History::Plain::CoreProgress]\n"
            "     [Nil (NIL)]\n"
            "     ApplicationData (Blob) Size = 0\n"
            "       [Nil (NIL)]\n"
            "     Current (j) = 0\n"
            "       [Nil (NIL)]\n"
            "     Message (Common::String) = \n"
            "       [Nil (NIL)]\n"
            "     Timestamp (x) = 0\n"
            "       [Nil (NIL)]\n"
            "     Total (j) = 0\n"
            "       [Nil (NIL)]\n"
            "   ProtectedInstances (NIL)\n"
            "     [Nil (NIL)]\n"
            "   Speed (d) = 0\n"
            "     [Nil (NIL)]\n"
            "   Status (j) = 0\n"
            "     [Nil (NIL)]\n");
  // The default value and a newly constructed object must agree down to their traits and Nil
  // marks, since the comparison is on the full text.
  EXPECT_EQ(Printed(*protection.DefaultValue()), Printed(protection.Branch()));
}

// Next to PrimaryKey, the ID trait bears the name of this class, where both protection classes use
// Protection. The plan field is spelled PlanId here and PlanID there, and it has no ForeignKey
// trait; code that looks properties up by name must use the right spelling for each class.
TEST(ProtectionRecords, TheDeploymentRequestKeysItsIdUnderItsOwnName) {
  const Vesk::Dto::AutomaticDeploymentRequest request(Factory());
  EXPECT_EQ(Printed(request.Branch()),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::Dto::AutomaticDeploymentRequest]\n"
            "   Fails (Array)\n"
            "     [Nil (NIL)]\n"
            "   ID (Common::Guid) = 00000000-0000-0000-0000-000000000000\n"
            "     [AutomaticDeploymentRequest (NIL)]\n"
            "     [Nil (NIL)]\n"
            "     [PrimaryKey (NIL)]\n"
            "   PlanId (Common::Guid) = 00000000-0000-0000-0000-000000000000\n"
            "     [Nil (NIL)]\n");
}

TEST(ProtectionRecords, RegisteredInOrderWithTheStepClasses) {
  // Each row pairs a class name with the function that builds its schema. Records come before the
  // classes that build on them: BackupFrameData and NextExecutionTime before Protection,
  // Protection before CentralizedProtection, and StepDescription before ProtectionEnvironment.
  // Keep that order when adding a row.
  TestSupport::ExpectRegistered({
      {"Vesk::Dto::BackupFrameData", &Vesk::Dto::BackupFrameData::BuildSchema},
      {"Vesk::Dto::NextExecutionTime", &Vesk::Dto::NextExecutionTime::BuildSchema},
      {"Vesk::Dto::Protection", &Vesk::Dto::Protection::BuildSchema},
      {"Vesk::Dto::CentralizedProtection", &Vesk::Dto::CentralizedProtection::BuildSchema},
      {"Vesk::Dto::StepDescription", &Vesk::Dto::StepDescription::BuildSchema},
      {"Vesk::Dto::ProtectionEnvironment", &Vesk::Dto::ProtectionEnvironment::BuildSchema},
      {"Vesk::Dto::AutomaticDeploymentRequest", &Vesk::Dto::AutomaticDeploymentRequest::BuildSchema},
  });
}

// The step description exists from the start, so it can be read and changed in place without being
// set first. It and both its members are marked Nil separately.
TEST(ProtectionEnvironment, ANewEnvironmentHoldsAnUnsetStepDescriptionUnderBothIsTraits) {
  const Vesk::Dto::ProtectionEnvironment environment(Factory());
  EXPECT_EQ(Printed(environment.Branch()),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::Dto::ProtectionEnvironment]\n"
            "   [Is (Common::String) = Vum::History::Plain::ActivityEnvironment]\n"
            "   StepDescription (Composite)\n"
            "     [Is (Common::String) = Vesk::Dto::StepDescription]\n"
            "     [Nil (NIL)]\n"
            "     StepIndex (j) = 0\n"
            "       [Nil (NIL)]\n"
            "     StepsCount (j) = 0\n"
            "       [Nil (NIL)]\n");
  // ClassId returns the class's own name, the first of the two Is traits, and not the
  // ActivityEnvironment name it also answers to.
  EXPECT_EQ(ConvertToUtf8(Vesk::Dto::ProtectionEnvironment::ClassId()), "Vesk::Dto::ProtectionEnvironment");
}

TEST(ProtectionEnvironment, TheStepDescriptionIsAViewAndItsSetterACopyWithItsOwnTraits) {
  Vesk::Dto::ProtectionEnvironment environment(Factory());
  // The getter returns an object that shares the environment's data. Writing 4 through it is seen
  // by the next GetStepDescription, although no setter of the environment was called.
  Vesk::Dto::StepDescription view = environment.GetStepDescription();
  view.SetStepIndex(4);
  EXPECT_EQ(environment.GetStepDescription().GetStepIndex(), 4u);
  Vesk::Dto::StepDescription other(Factory());
  other.SetStepsCount(9);
  // This marks the step description now in place, so that the printout below can show whether the
  // setter keeps the old traits or replaces them.
  Lyx::Util::AddTrait(environment.GetStepDescription().Branch(), Lyx::StaticName("Old"), Factory().CreateNil(),
                      Factory());
  // The setter takes a copy: raising the source to 10 afterwards leaves the stored count at 9.
  environment.SetStepDescription(other);
  other.SetStepsCount(10);
  // The whole value was replaced and not merged. The trait Old is gone, and the index written
  // earlier as 4 is back to an unset 0, because the new description never set it. The description
  // itself has no Nil mark any more, though its StepIndex still has one.
  EXPECT_EQ(Printed(Lyx::Util::GetProperty(environment.Branch(), Lyx::StaticName("StepDescription")).GetValue()),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::Dto::StepDescription]\n"
            "   StepIndex (j) = 0\n"
            "     [Nil (NIL)]\n"
            "   StepsCount (j) = 9\n");
}

TEST(ProtectionEnvironment, AMissingStepDescriptionThrowsWithTheDefaultHandler) {
  Vesk::Dto::ProtectionEnvironment environment(Factory());
  // A new environment has this property, so it has to be removed to reach the failing path.
  Lyx::Util::RemoveProperty(environment.Branch(), Lyx::StaticName("StepDescription"));
  // The getter reports a missing property by throwing; it does not return an empty description or
  // create a new one. Callers that may meet such an environment must expect code 0xfa000d.
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)environment.GetStepDescription(); }), HasCode(0xfa000d));
}

}  // namespace
