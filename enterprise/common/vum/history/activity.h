// The stored activity records: an issue, the bottleneck measures, the activity itself and the
// cumulative activity; data objects whose fields live in one composite unit.
//
//   Vum::History::Plain::Activity activity(factory);
//   if (!activity.HasID()) ...;
//   Common::Guid id = activity.GetID();  // the null GUID, and "ID" now counts as set
//
// Each class is registered with the type registry at static initialisation. Copies share the
// unit tree; not safe for concurrent use of one tree.
#pragma once
#include <memory>

#include "core/common/guid.h"
#include "enterprise/common/lyx/declared_record.h"
#include "enterprise/common/lyx/plain_object.h"

namespace Vum::History::Plain {

// "Time" (sqword, "Measure" = "seconds"), "Error" (error).
class Issue : public Lyx::DeclaredRecord<Issue, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// "SourcePercent", "EncodingPercent", "DestinationPercent" (word), "SourceMs", "EncodingMs",
// "DestinationMs" (qword).
class ActivityBottleneck : public Lyx::DeclaredRecord<ActivityBottleneck, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// "ID" (guid, "PrimaryKey"), "Owner" (a written Core::User), "Progress" (ActivityProgress),
// "Origin" (a written Vum::ActivityOrigin), "Period" (a written Vum::ActivityTimePeriod),
// "Status", "State" (dword), "Environment" (ActivityEnvironment), "Details" (ActivityDetails),
// "Name", "Description" (string), "Result", "EscalatedIssue", "EscalationSolution" (any unit),
// "CompletionResult" (error), "Importance" (sqword), "Warnings", "Errors" (array) and
// "Bottleneck" (ActivityBottleneck). An Activity made without arguments has no unit: every
// accessor throws 0xfa0001.
class Activity : public Lyx::DeclaredRecord<Activity, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();

  // The "ID" field; it counts as set afterwards. A missing or mistyped field goes to the
  // object's handler and gives the null GUID when the handler returns.
  Common::Guid GetID() const;
  // The field exists and is not marked "Nil".
  bool HasID() const;
  bool HasEscalatedIssue() const;
  // An owned copy of "EscalatedIssue", made with the object's factory; it counts as set
  // afterwards. A missing field goes to the handler as PropertyNotFound, a failed copy as
  // PropertyProcessingError; when the handler returns the result is empty.
  std::shared_ptr<Lyx::Construction::Unit> GetEscalatedIssue() const;
};

// Activity's fields, then "AccumulatedMachinesCount" (dword).
class CumulativeActivity : public Lyx::DeclaredRecord<CumulativeActivity, Activity> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

}  // namespace Vum::History::Plain
