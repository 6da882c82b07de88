// The environment records of activities: the base without fields, the task an activity
// executes, the instance it belongs to, the machine it is tied to and a machine's managed entity.
//
//   const Lyx::StaticName& name = Vum::History::Plain::TaskExecutionEnvironment::TaskIdName();
//
// Each class is registered with the type registry at static initialisation.
#pragma once
#include "enterprise/common/lyx/declared_record.h"

namespace Vum::History::Plain {

// No fields: only its "Is" trait.
class ActivityEnvironment : public Lyx::DeclaredRecord<ActivityEnvironment, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// "TaskId" (guid, "ForeignKey"), "TaskName" (string).
class TaskExecutionEnvironment : public Lyx::DeclaredRecord<TaskExecutionEnvironment, ActivityEnvironment> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
  // "TaskId", for readers that look the field up by name; made at start-up, any thread.
  static const Lyx::StaticName& TaskIdName();
};

// "InstanceID" (guid, "ForeignKey" and "Instance"), "InstanceName" (string).
class InstanceEnvironment : public Lyx::DeclaredRecord<InstanceEnvironment, ActivityEnvironment> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// "MachineName" (string), "MachineAvailability" (dword).
class MachineDetails : public Lyx::DeclaredRecord<MachineDetails, ActivityEnvironment> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// MachineDetails's fields, then "ManagedEntity" (string), "ManagedEntityType" (dword).
class EntityDetails : public Lyx::DeclaredRecord<EntityDetails, MachineDetails> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

}  // namespace Vum::History::Plain
