// Tests of the backup command over stand-in backupers: the argument that replaces the plan.
#include "tests/enterprise/managers/vesk/backupers/backup_command/backup_command_stubs.h"

namespace {

using namespace BackupCommandTesting;

TEST_F(BackupCommandTest, EachArgumentReplacesTheWholePlan) {
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  std::unique_ptr<Vesk::Backup::BackupCommand> command = BackupHost::MakeCommand(plan);
  EXPECT_TRUE(command->GetPlan() == plan);
  // Fields the new argument lacks take their defaults, not the old plan's values.
  Vesk::Dto::BackupPlan other;
  other.Name = u"Other";
  std::unique_ptr<Lyx::Construction::Unit> argument = Lyx::Serialization::SerializeToUnit(other, Factory());
  command->SetArgument(argument, Factory());
  EXPECT_TRUE(command->GetPlan() == other);
  EXPECT_TRUE(command->GetPlan().Route.Stages.empty());
}

}  // namespace
