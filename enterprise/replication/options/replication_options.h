// The option record of a VM replication run: CBT usage, error handling, event tracing,
// notifications, pre- and post-commands, priority, simultaneous backups, the machine's power
// management and the snapshot settings.
//
//   Replication::Options options(factory);
//   options.SetCbtUsage(backup.IncrementalBackup.CbtUsage);
//   options.SetErrorHandling(backup.ErrorHandling.CommonErrorHandling);   // "Root", module 57
//
// The unit carries "Is" = "Configuration::Option" and "Is" = "Replication::Options". Apart from
// the dword "CbtUsage", every field holds the unit its record's writer makes under "Root" with
// module number 57 and the record's type record; unset fields hold the replication defaults
// (retries {1, 30} x 30, snapshot retries {2, 5} x 3, priority 3, two simultaneous backups,
// power off before start) under "Nil". "VMPowerManagement" has no setter. The class is
// registered at start-up. Objects are used by one thread at a time; DefaultValue from any thread.
#pragma once
#include <cstdint>

#include "enterprise/common/configuration/backup_configuration.h"
#include "enterprise/common/configuration/option_records.h"
#include "enterprise/common/lyx/declared_record.h"

namespace Replication {

class Options : public Lyx::DeclaredRecord<Options, Configuration::Option> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();

  // In place into the dword unit, or a new dword property when the field is missing; a unit of
  // another kind throws Lyx::ModuleError 0xfa000a and keeps its value. The "Nil" mark goes.
  void SetCbtUsage(const uint32_t& value);
  // Each replaces its field with the record's new unit, which takes the old unit's traits it
  // lacks but "IsEmpty" and "ptr_mark". The "Nil" mark goes first; an error of the writer
  // passes out and the field keeps its old unit.
  void SetErrorHandling(const ConfigurationManagement::ErrorConfiguration& value);
  void SetEventTrace(const ConfigurationManagement::EventTraceConfiguration& value);
  void SetNotification(const ConfigurationManagement::NotificationConfiguration& value);
  void SetPrePostCommands(const ConfigurationManagement::PrePostCommandConfiguration& value);
  void SetRestorePriority(const ConfigurationManagement::PriorityConfiguration& value);
  void SetSimultaneousBackups(const ConfigurationManagement::SimultaneousBackupsConfiguration& value);
  void SetSnapshotConfiguration(const ConfigurationManagement::VMSnapshotConfiguration& value);
};

}  // namespace Replication
