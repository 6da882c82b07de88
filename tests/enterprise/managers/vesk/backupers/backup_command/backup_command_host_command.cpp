// The command of the backup command's tests, made once here: the plan's writer is code the tests
// would each compile.
#include "tests/enterprise/managers/vesk/backupers/backup_command/backup_command_host.h"

namespace BackupHost {

std::unique_ptr<Vesk::Backup::BackupCommand> MakeCommand(const Vesk::Dto::BackupPlan& plan) {
  auto command = std::make_unique<Vesk::Backup::BackupCommand>();
  std::unique_ptr<Lyx::Construction::Unit> argument = Lyx::Serialization::SerializeToUnit(plan, Factory());
  command->SetArgument(argument, Factory());
  return command;
}

}  // namespace BackupHost

template std::unique_ptr<Lyx::Construction::Unit> Lyx::Serialization::SerializeToUnit<Vesk::Dto::BackupPlan>(
    const Vesk::Dto::BackupPlan& record, const Lyx::Construction::UnitFactory& factory);
