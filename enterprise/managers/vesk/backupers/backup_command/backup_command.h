// The backup command: runs a backup plan. Its body reports "not supported yet" for now.
#pragma once
#include <memory>

#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/vum/command/base_factory.h"

namespace Vesk::Backup {

// "8F01AC13-F59E-4851-9204-DE1FD77E36B4".
Common::Guid BackupCommandId();

// Made without argument; the factory sets the plan's unit afterwards, which the command keeps
// as it is given.
class BackupCommand : public virtual Vum::PublicCommand {
 public:
  Common::Guid GetID() const override;
  // The localized name ("Backup" in English); empty without a text bundle.
  Common::String GetName() const override;
  Common::String GetDescription() const override;
  // Throws 0x01350002.
  std::unique_ptr<Lyx::Construction::Unit> ExecuteLogic() override;
};

}  // namespace Vesk::Backup
