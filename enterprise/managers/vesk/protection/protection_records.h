// The protection records of a plan on a host: the protection and the centralized protection,
// its backup frame and next start time, the automatic deployment request; and the step
// description and protection environment that tell a protection step where it stands.
//
//   Vesk::Dto::ProtectionEnvironment environment(factory);
//   Vesk::Dto::StepDescription step = environment.GetStepDescription();   // a view
//   step.SetStepIndex(2);
//
// The protection records have no accessors: whoever exchanges them reads their units. Each
// class is registered with the type registry at start-up. Objects and their unit trees are used
// by one thread at a time; DefaultValue from any thread.
#pragma once
#include "core/common/string.h"
#include "enterprise/common/lyx/declared_record.h"
#include "enterprise/common/vum/history/activity_environment.h"

namespace Vesk::Dto {

// "BackupNumber", "ManualBackupNumber" (dwords), "LastStartTime" (sqword),
// "SchemeDeploymentID" (text).
class BackupFrameData : public Lyx::DeclaredRecord<BackupFrameData, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// "Trigger" (dword), "Time" (sqword).
class NextExecutionTime : public Lyx::DeclaredRecord<NextExecutionTime, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// 17 fields: "ID" ("PrimaryKey", "Protection"), "Host", "PlanID" ("ForeignKey"), "Progress"
// (a core progress record), the result, status and time numbers, "NextStartTime",
// "CurrentFrame", "Speed", "Owner", "LastError", "ProtectedInstances" (any unit) and
// "MachineStatus".
class Protection : public Lyx::DeclaredRecord<Protection, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// The protection's fields, then "AffectedMachines", "AffectedInstances" (arrays),
// "AffectedMachinesCount", "ManualStartNumber" and "PlanDeploymentState" (dwords).
class CentralizedProtection : public Lyx::DeclaredRecord<CentralizedProtection, Protection> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// "ID" ("PrimaryKey", "AutomaticDeploymentRequest"), "PlanId" (guid), "Fails" (array).
class AutomaticDeploymentRequest : public Lyx::DeclaredRecord<AutomaticDeploymentRequest, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// {"StepIndex", "StepsCount"}: a step's place among the steps of its run.
class StepDescription : public Lyx::DeclaredRecord<StepDescription, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();

  unsigned int GetStepIndex() const;
  void SetStepIndex(const unsigned int& value);
  unsigned int GetStepsCount() const;
  void SetStepsCount(const unsigned int& value);
};

// The activity environment of a protection run: {"StepDescription"}.
class ProtectionEnvironment
    : public Lyx::DeclaredRecord<ProtectionEnvironment, Vum::History::Plain::ActivityEnvironment> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();

  // A view of "StepDescription" in this environment's tree. A missing field goes to the
  // handler; when it returns, the result is a new standalone description made with this
  // environment's factory and the default handler.
  StepDescription GetStepDescription() const;
  // The field becomes a deep copy of `value`'s unit, with that unit's traits alone.
  void SetStepDescription(const StepDescription& value);

  // "Vesk::Dto::ProtectionEnvironment"; made at start-up, read-only, any thread.
  static const Common::String& ClassId();
};

}  // namespace Vesk::Dto
