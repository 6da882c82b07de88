// The details of disk activities: the base with the activity's data type, the file restore
// (with the restored archive's persistent data), disk restore, QPV creation and partitioning
// records.
//
//   Vesk::DiskRestoreActivityDetails details(factory);   // "Options": the default restore options
//
// Each derived record's unit carries the base's "Is" trait and "DataType" before its own. The
// classes are registered at start-up and have no field accessors. Objects and their unit trees
// are used by one thread at a time; DefaultValue from any thread.
#pragma once
#include "enterprise/common/lyx/declared_record.h"

namespace Vesk {

// {"DataType": text}. The base of further restore details, which declare on it.
class DiskPerformActivityDetails : public Lyx::DeclaredRecord<DiskPerformActivityDetails, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// {"RecoveryItems" (any unit), "RecoveryPoint" (sqword), "BackupLocation", "ArchiveName",
// "ResourceType", "DestinationPath", "SliceTenant", "StartedByTenant" (texts),
// "BitlockerEncrypted"}.
class PersistentData : public Lyx::DeclaredRecord<PersistentData, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// "DestinationPath", "SourceSliceUri" (texts), "Persistent" (a persistent data record).
class FileRestoreActivityDetails : public Lyx::DeclaredRecord<FileRestoreActivityDetails, DiskPerformActivityDetails> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// "Options" (the disk restore options' unit: boot fixing and disks online set, one write
// thread, the rest not set), "SourceObjects" (array).
class DiskRestoreActivityDetails : public Lyx::DeclaredRecord<DiskRestoreActivityDetails, DiskPerformActivityDetails> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

class CreateQPVActivityDetails : public Lyx::DeclaredRecord<CreateQPVActivityDetails, DiskPerformActivityDetails> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

class PartitioningActivityDetails
    : public Lyx::DeclaredRecord<PartitioningActivityDetails, DiskPerformActivityDetails> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

}  // namespace Vesk
