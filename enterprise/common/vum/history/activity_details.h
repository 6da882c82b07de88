// The details records of activities: what an activity is about, the task it runs, the backup
// plan's task run with its plan, and the details of a cumulative activity.
//
// Each class is registered with the type registry at static initialisation.
#pragma once
#include "enterprise/common/lyx/declared_record.h"

namespace Vum::History::Plain {

// "Specific", "MessageID" (string), "CommandID" (guid), "ProcessID" (dword), "MachineName" (string).
class ActivityDetails : public Lyx::DeclaredRecord<ActivityDetails, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// ActivityDetails's fields, then "TaskId" (guid), "Name", "Comments" (string), "Result",
// "ExecutionState" (dword), "Type" (string), "Schedule" (dword).
class TaskDetails : public Lyx::DeclaredRecord<TaskDetails, ActivityDetails> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// "BackupPlanId" (guid), "Name" (string), "Origin", "Status" (dword); stored inside "BackupPlan".
class BackupPlanDetails : public Lyx::DeclaredRecord<BackupPlanDetails, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// TaskDetails's fields, then "BackupPlan": a BackupPlanDetails composite.
class BackupTaskDetails : public Lyx::DeclaredRecord<BackupTaskDetails, TaskDetails> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// ActivityDetails's fields, then "FrameID" (string), "PlanID" (guid).
class CumulativeActivityDetails : public Lyx::DeclaredRecord<CumulativeActivityDetails, ActivityDetails> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

}  // namespace Vum::History::Plain
