// The argument and result of the staging command that a backup runs before and after itself.
//
//   Staging::Request request(factory);
//   request.SetRunType(STAGING_RUN_TYPE_AFTER_BACKUP);      // "Root" { "StagingRunType": name }
//   request.SetBackupPlan(plan);                             // the plan's unit under "Root"
//   Staging::Response response(Lyx::PlainObjectData(*result_unit, factory));
//   if (response.HasStageResponses()) responses = response.GetStageResponses();
//
// Both classes are registered at start-up. Objects and their unit trees are used by one thread
// at a time; DefaultValue from any thread.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "core/common/string.h"
#include "enterprise/common/lyx/declared_record.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/generated/staging_common.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_plan.h"

namespace Staging {

// Per stage, in list order: text to the numbers the staging command gave it.
using StageResponse = std::map<Common::String, std::set<uint32_t>>;
using StageResponses = std::vector<StageResponse>;

// {"RunType" (the run type's unit), "BackupPlan" (the plan's unit), "StageIndex", "BackupSet"
// (dwords)}.
class Request : public Lyx::DeclaredRecord<Request, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();

  // The field becomes the run type's unit, keeping the old unit's traits but "IsEmpty" and
  // "ptr_mark"; a value without a name is written as its number after a report. The "Nil"
  // mark goes.
  void SetRunType(const StagingRunType& value);
  // As SetRunType, with the plan's unit.
  void SetBackupPlan(const Vesk::Dto::BackupPlan& value);
};

// {"StageResponses": "Root" { "list" { "item" { "map" { "item" { "first": text,
// "second" { "set" { "item": dword ... } } } ... } } ... } }}.
class Response : public Lyx::DeclaredRecord<Response, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();

  // The responses, maps in list order; of two entries with one text the first stays, and a
  // number given twice is held once. A missing field goes to the handler as PropertyNotFound,
  // a unit that is not such a list as PropertyProcessingError; when the handler returns the
  // result is empty. The "Nil" mark goes.
  StageResponses GetStageResponses() const;
  bool HasStageResponses() const;
};

// Reads the responses from `unit` as GetStageResponses does, into `responses` (cleared first).
// Throws Common::Error when a node is missing or a value has another kind; `responses` then
// holds what was read so far.
void ReadStageResponses(const Lyx::View::Unit& unit, StageResponses& responses,
                        const Lyx::Construction::UnitFactory& factory);

}  // namespace Staging
