#include "enterprise/managers/vesk/backupers/backup_command/backup_command.h"

#include "core/common/localized_text.h"
#include "core/common/safe_assert.h"
#include "enterprise/common/vum/utils/not_supported_yet.h"

namespace Vesk::Backup {

Common::Guid BackupCommandId() {
  Common::Guid id;
  const bool parsed = id.Parse("8F01AC13-F59E-4851-9204-DE1FD77E36B4");
  (void)COMMON_SAFE_ASSERT(parsed);
  return id;
}

Common::Guid BackupCommand::GetID() const { return BackupCommandId(); }

Common::String BackupCommand::GetName() const {
  const char16_t* name = Common::LookupLocalizedText(Common::Texts::kBackupCommandName);
  return name == nullptr ? Common::String() : Common::String(name);
}

Common::String BackupCommand::GetDescription() const { return u"The Backup command backs up the items of a backup plan."; }

std::unique_ptr<Lyx::Construction::Unit> BackupCommand::ExecuteLogic() { throw Vum::NotSupportedYet(); }

}  // namespace Vesk::Backup
