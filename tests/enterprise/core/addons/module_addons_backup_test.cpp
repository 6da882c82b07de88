// Tests of the module's backup and workflow commands made through their addons' factories.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/generated/backup_plan_common.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_command.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/backup_workflow_command.h"
#include "enterprise/managers/vesk/workflow/backup_workflow_factory.h"
#include "tests/enterprise/core/addons/module_addons_support.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/backup_plan_unit.h"

namespace {

using namespace ModuleAddonsTesting;

// The backup command reads its plan from "Root" of the argument unit.
std::unique_ptr<Lyx::Construction::Unit> PlanWithoutStages() {
  // Only the name is set, so the plan can be read but has nothing to run.
  Vesk::Dto::BackupPlan plan;
  plan.Name = u"Weekly";
  return Lyx::Serialization::SerializeToUnit(plan, Factory());
}

TEST(ModuleAddons, TheBackupCommandReportsItsDetailsAndRefusesAPlanWithoutStages) {
  // Declared first and so destroyed last: the addons held by the registrar are given a pointer to
  // its services.
  CommandTest::Host host;
  RecordingRegistrar registrar;
  Core::LoadModuleAddons(Core::TriggerList(), registrar);
  // Only a reference is taken while the registrar keeps the addon, so the registrar must stay
  // alive as long as the factory is used.
  Vum::CommandFactory& factory = FactoryOf(*registrar.Find(kBackupAddonName), &host.services);
  std::unique_ptr<Vum::Command> command;
  // Creating the command succeeds even though the plan has no stages; the refusal comes only from
  // Execute.
  ASSERT_THAT(factory.CreateCommand(*PlanWithoutStages(), command), IsSuccess());
  ASSERT_NE(dynamic_cast<Vesk::Backup::BackupCommand*>(command.get()), nullptr);
  EXPECT_EQ(command->GetInfo().ID.ToString(), "8F01AC13-F59E-4851-9204-DE1FD77E36B4");
  EXPECT_EQ(command->GetInfo().Name, u"Backup");

  const Common::Error result = command->Execute(host.context);
  EXPECT_THAT(result, HasCode(0x01350016u));
  EXPECT_THAT(result, TextIs("The command \"Backup\" failed."));
  EXPECT_STREQ(result.GetAsciiParameter("CommandID"), "8F01AC13-F59E-4851-9204-DE1FD77E36B4");
  // The outer error names the command that failed, and the cause sits in its reason.
  EXPECT_THAT(result.GetReason(), HasCode(0x01490004u));
  // The details are reported even though the run fails, while no result unit is.
  const auto details = host.context.Units(Kind::kDetails);
  ASSERT_EQ(details.size(), 1u);
  EXPECT_EQ(Text(*details[0], "BackupPlanName"), "Weekly");
  EXPECT_EQ(Text(*details[0], "Specific"), "Business");
  EXPECT_TRUE(host.context.Units(Kind::kResult).empty());
}

TEST(ModuleAddons, ACancelledBackupRunNamesTheUser) {
  CommandTest::Host host;
  RecordingRegistrar registrar;
  Core::LoadModuleAddons(Core::TriggerList(), registrar);
  std::unique_ptr<Vum::Command> command;
  ASSERT_THAT(FactoryOf(*registrar.Find(kBackupAddonName), &host.services).CreateCommand(*PlanWithoutStages(), command),
              IsSuccess());
  // Cancelled before Execute with the same plan that fails above. The code is now 0x0135005E and
  // not 0x01350016, so the cancellation is reported in place of the plan's failure.
  host.context.Cancel(u"operator");
  const Common::Error result = command->Execute(host.context);
  EXPECT_THAT(result, HasCode(0x0135005Eu));
  // Asserted first, because the next line builds a string from this pointer.
  ASSERT_NE(result.GetWideParameter("UserName"), nullptr);
  EXPECT_EQ(Common::String(result.GetWideParameter("UserName")), u"operator");
  EXPECT_STREQ(result.GetAsciiParameter("CommandID"), "8F01AC13-F59E-4851-9204-DE1FD77E36B4");
}

// The factory is made directly here, without loading the module's addons.
TEST(ModuleAddons, TheWorkflowCommandIsInfrastructuralAndReadsItsPlan) {
  CommandTest::Host host;
  std::unique_ptr<Vum::CommandFactory> factory = BackupWorkflowCommandFactory(&host.services);
  EXPECT_FALSE(factory->IsBusiness());
  EXPECT_EQ(factory->GetNumber(), 2u);
  Vesk::Dto::BackupPlan plan;
  plan.Name = u"Weekly";
  std::unique_ptr<Vum::Command> command;
  ASSERT_THAT(factory->CreateCommand(*Lyx::Serialization::SerializeToUnit(plan, Factory()), command), IsSuccess());
  // The cast only looks at the command, which still owns the object. The concrete type is needed
  // for GetPlan, which shows that the name survived being written to a unit and read back.
  auto* workflow = dynamic_cast<Vesk::Backup::BackupWorkflowCommand*>(command.get());
  ASSERT_NE(workflow, nullptr);
  EXPECT_EQ(workflow->GetPlan().Name, u"Weekly");
  const Vum::CommandInfo info = command->GetInfo();
  EXPECT_EQ(info.ID.ToString(), "F30407D6-601F-11E0-9C67-FF46DFD72085");
  EXPECT_EQ(info.Name, u"Backup workflow");
  EXPECT_EQ(info.Description, u"The Backup workflow command defines flow of backup operations.");
  ASSERT_NE(info.Details, nullptr);
  // Agrees with IsBusiness being false above; the backup command reports "Business" in the same
  // field.
  EXPECT_EQ(Text(*info.Details, "Specific"), "Infrastructural");
}

}  // namespace
