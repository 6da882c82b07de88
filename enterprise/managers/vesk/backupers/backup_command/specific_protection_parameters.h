// The parameters of a plan that belong to its kind of backup, viewed over the plan's
// "SpecificParameters" unit: the backup type, the disk-level and file-level options, the
// inclusion rules, whether continuous protection is on; and the mark of a factory
// configuration.
//
//   Vesk::Dto::SpecificProtectionParameters parameters(Lyx::PlainObjectData(*plan_unit, factory));
//   Common::String type = parameters.GetBackupType();
//
// Both classes are registered at start-up. Objects and their unit trees are used by one thread
// at a time; DefaultValue from any thread.
#pragma once
#include "core/common/string.h"
#include "enterprise/common/lyx/declared_record.h"

namespace Vesk::Dto {

// {"BackupType" (text), "DiskLevelOptions", "FileLevelOptions", "InclusionRules" (the
// records' units under "Root"), "CdpEnabled", "Meta" (array)}.
class SpecificProtectionParameters : public Lyx::DeclaredRecord<SpecificProtectionParameters, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();

  // A missing field, or one of another kind, goes to the handler; when it returns the result is
  // the empty text. The "Nil" mark goes.
  Common::String GetBackupType() const;
};

// The specific parameters, then "IsFactoryConfiguration".
class FactoryConfigurationParameters
    : public Lyx::DeclaredRecord<FactoryConfigurationParameters, SpecificProtectionParameters> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

}  // namespace Vesk::Dto
