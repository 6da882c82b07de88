// What the backup command asks of the backupers that addons of other modules contribute: the
// addon makes a backuper, the backuper makes one process for the items of its types, the
// process runs and reports its archives and slices, and per-item progress goes to a callback.
//
//   std::shared_ptr<Vesk::Backup::Backuper> backuper = addon.CreateBackuper(factory, services);
//   std::unique_ptr<Vesk::Backup::BackupProcess> process;
//   Common::Error failed = backuper->CreateProcess(plan, context, progress, process);
//   if (!failed) failed = process->Run(handler);
//
// The slot order of every interface here is shared with the backuper modules.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "core/common/non_copyable.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_plan.h"
#include "enterprise/managers/vesk/qeb/common/item_key.h"

namespace NRV {
class EventHandler;
}  // namespace NRV

namespace Runtime {
class ServiceProvider;
}  // namespace Runtime

namespace Vum {
class ActivityContext;
}  // namespace Vum

namespace Vesk::Backup {

// Receives the details a process gathered; each unit is laid over those before it.
class BackupDetails : private Common::NonCopyable {
 public:
  virtual ~BackupDetails() = default;
  virtual void AddDetails(const Lyx::View::Unit& details) = 0;
};

// Progress of the plan's items; may be called on any thread. Failures leave by exception.
class ProgressCallback : private Common::NonCopyable {
 public:
  virtual ~ProgressCallback() = default;
  virtual void StartItem(const Qeb::ItemKey& item) = 0;
  // `percent` of 100; 100 is complete.
  virtual void ReportItemProgress(const Qeb::ItemKey& item, uint32_t percent) = 0;
  // An empty `result` is success.
  virtual void FinishItem(const Qeb::ItemKey& item, Common::Error result) = 0;
};

class BackupProcess : private Common::NonCopyable {
 public:
  virtual ~BackupProcess() = default;
  // Reports every archive and slice it creates or deletes to `handler` before it returns. An
  // empty error or code 0 is success.
  virtual Common::Error Run(NRV::EventHandler& handler) = 0;
  // Hands zero or more units to `details`.
  virtual void CollectDetails(BackupDetails& details) = 0;
};

class Backuper : private Common::NonCopyable {
 public:
  virtual ~Backuper() = default;
  // Fills `process` for `plan` (valid only for the call: the process copies what it needs).
  // `context` and `progress` stay valid while the command lives. A process left in the slot
  // with a failure is destroyed by the caller.
  virtual Common::Error CreateProcess(const Dto::BackupPlan& plan, Vum::ActivityContext& context,
                                      ProgressCallback& progress, std::unique_ptr<BackupProcess>& process) = 0;
  // The item types it handles, compared byte for byte with an item key's type.
  virtual std::vector<std::string> GetItemTypes() const = 0;
};

// Offered by addons under "PN4Vesk6Backup13BackuperAddonE".
class BackuperAddon : private Common::NonCopyable {
 public:
  virtual ~BackuperAddon() = default;
  // Null when the addon offers none. Called once per addon for each collection of backupers.
  virtual std::shared_ptr<Backuper> CreateBackuper(const Lyx::Construction::UnitFactory& factory,
                                                   Runtime::ServiceProvider& services) = 0;
  // Once per registry destruction; never throws.
  virtual void Shutdown() = 0;
};

}  // namespace Vesk::Backup
