// The data classes of the commands that turn an archive's last slice into a virtual machine:
// the archive description, the stage post action asking for a conversion, the local and remote
// conversion arguments, and the details of archive, restore, convert and backup operations.
//
//   MigrationManagement::Commands::ArchiveDescription archive(factory);
//   archive.SetArchivePassword(password);          // the value keeps its "Obscured" mark
//   MigrationManagement::Commands::ConvertLastSliceParameters parameters(factory);
//   parameters.SetArchive(archive);                // a copy of the archive's unit
//   parameters.SetVMAccessCredentials(credentials);
//
// Record fields hold the unit their record's writer makes under "Root": logons and stages with
// module number 1, conversion settings with 11, VM configurations with 17, archive protection
// with 57, optional credentials with 0 and no type record. A derived class's unit carries its
// base's "Is" trait and fields first. Every class is registered at start-up. Objects are used by
// one thread at a time; DefaultValue from any thread.
#pragma once
#include <cstdint>

#include "core/common/string.h"
#include "enterprise/backup/archive/credentials.h"
#include "enterprise/common/configuration/backup_configuration.h"
#include "enterprise/common/lyx/declared_record.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/generated/migration_common.h"
#include "enterprise/generated/policy_common.h"
#include "enterprise/managers/access/logon.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_plan.h"
#include "enterprise/managers/vesk/backupers/backup_command/stage_post_action.h"
#include "enterprise/managers/vesk/disk/disk_activity_details.h"
#include "enterprise/serialize/optional.h"

// Optional credentials in a unit of their own: "Root" with module number 0 and no type record.
template <>
struct Lyx::Serialization::UnitForm<Core::Optional<Common::Credentials>> {
  static constexpr uint64_t kModule = 0;
};

namespace MigrationManagement::Commands {

// {"LocationUri", "LocationCredentials" (a logon), "ArchiveName", "ArchivePassword" (marked
// "Obscured")}.
class ArchiveDescription : public Lyx::DeclaredRecord<ArchiveDescription, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();

  // Each stores the text in place (a unit of another kind throws Lyx::ModuleError 0xfa000a and
  // keeps its value) or adds the field when it is missing. The "Nil" mark goes; other traits
  // stay.
  void SetLocationUri(const Common::String& value);
  void SetArchiveName(const Common::String& value);
  void SetArchivePassword(const Common::String& value);
  // Replaces the field with the logon's unit, which takes the old unit's traits it lacks but
  // "IsEmpty" and "ptr_mark". The "Nil" mark goes first; an error of the writer passes out and
  // the field keeps its old unit.
  void SetLocationCredentials(const AccessManagement::Logon& value);
};

// The post action asking for a conversion: Action's "Is", its own, and {"Parameters" (the
// conversion settings)}. An action is one when its unit carries both "Is" traits.
class ConversionToVMAction : public Lyx::DeclaredRecord<ConversionToVMAction, Vesk::Dto::Action> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();

  // True when "Parameters" exists without a "Nil" mark; changes nothing.
  bool HasParameters() const;
  // The settings read from "Parameters", after removing its "Nil" mark. A missing field goes to
  // the handler as PropertyNotFound, an unreadable one as PropertyProcessingError; when the
  // handler returns the result is a default record.
  PolicyManagement::ConversionToVMInfo GetParameters() const;
  // As ArchiveDescription::SetLocationCredentials, with the settings' unit.
  void SetParameters(const PolicyManagement::ConversionToVMInfo& value);
};

// The local conversion's argument: {"Archive" (an archive description), "VM" (a VM
// configuration), "VMAccessCredentials" (optional credentials; unset, an empty composite),
// "Flags" (dword)}.
class ConvertLastSliceParameters : public Lyx::DeclaredRecord<ConvertLastSliceParameters, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();

  // The field becomes a copy of the archive's unit, made with its factory; nothing of the old
  // unit stays. The "Nil" mark goes.
  void SetArchive(const ArchiveDescription& value);
  // As ArchiveDescription::SetLocationCredentials, with the record's unit.
  void SetVM(const MigrationManagement::VMConfiguration& value);
  void SetVMAccessCredentials(const Core::Optional<Common::Credentials>& value);
  // As ArchiveDescription::SetLocationUri, with a dword.
  void SetFlags(const uint32_t& value);
};

// The remote conversion's argument: {"ArchiveProtection", "Stage" (a plan's stage)}.
class RemoteConvertLastSliceParameters
    : public Lyx::DeclaredRecord<RemoteConvertLastSliceParameters, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();

  // As ArchiveDescription::SetLocationCredentials, with the record's unit.
  void SetArchiveProtection(const ConfigurationManagement::ArchiveProtectionConfiguration& value);
  void SetStage(const Vesk::Dto::Stage& value);
};

// {"LocationUri", "ArchiveName"}.
class ArchiveDetails : public Lyx::DeclaredRecord<ArchiveDetails, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// The disk activity's "DataType", then {"Flags" (dword), "Archive" (archive details),
// "SourceArchiveUri", "SourceObjects" (array), "VM" (a VM configuration)}.
class RestoreDetails : public Lyx::DeclaredRecord<RestoreDetails, Vesk::DiskPerformActivityDetails> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// {"Flags" (dword), "Archive" (archive details), "SourceArchiveUri", "VM" (a VM
// configuration)}.
class ConvertDetails : public Lyx::DeclaredRecord<ConvertDetails, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// {"Archive" (archive details)}.
class ConvertLastSliceDetails : public Lyx::DeclaredRecord<ConvertLastSliceDetails, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// {"VMName"}.
class BackupDetails : public Lyx::DeclaredRecord<BackupDetails, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

}  // namespace MigrationManagement::Commands
