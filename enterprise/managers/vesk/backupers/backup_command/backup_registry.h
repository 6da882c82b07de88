// The backupers that addons of other modules contribute, found among the host's loaded addons.
//
//   Vesk::Backup::BackupRegistry registry;
//   std::vector<std::shared_ptr<Vesk::Backup::Backuper>> backupers = registry.GetBackupers(factory, services);
//   // destroying the registry tells every backuper addon to shut down
#pragma once
#include <memory>
#include <vector>

#include "enterprise/common/lyx/forward.h"
#include "enterprise/core/addons/impl/browser.h"
#include "enterprise/managers/vesk/backupers/backup_command/backuper.h"

namespace Vesk::Backup {

// Used on the command's thread; nothing is locked.
class BackupRegistry {
 public:
  // A browser over the host's addon loader; without one the registry finds nothing.
  BackupRegistry();
  BackupRegistry(const BackupRegistry&) = delete;
  BackupRegistry& operator=(const BackupRegistry&) = delete;
  // Calls Shutdown of every loaded backuper addon, also of those that never made a backuper.
  // What the walk throws is traced, not thrown.
  virtual ~BackupRegistry();

  // Asks each loaded backuper addon for a backuper, anew on every call, in the loader's order;
  // null answers are left out. Addons of other kinds are not called. What the loader or an
  // addon throws passes through.
  virtual std::vector<std::shared_ptr<Backuper>> GetBackupers(const Lyx::Construction::UnitFactory& factory,
                                                              Runtime::ServiceProvider& services);

 private:
  Core::AddonsBrowser browser_;
};

}  // namespace Vesk::Backup
