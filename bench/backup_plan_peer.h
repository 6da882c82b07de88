// The peer of the backup-plan benchmark: nlohmann::json's to_json and from_json of the plan's
// records, in a translation unit of their own.
//
// The JSON has the keys and nesting of the plan's serialized tree: {"Root": {"ID", "Target",
// "Route": {"Stages": {"list": [...]}, ...}, "Options": {...}, ...}}. A record is an object of
// its members; an optional {"optional_type": {"is_null", "value"}}; a vector, list or map
// {"vector": [...]}, {"list": [...]}, {"map": [{"first", "second"}]}; an enum {"TypeName":
// "Name"}; an alarm, condition or calendar {"Alarm": {"polyType", "OnceADayFlag", "impl"}};
// a unit (options, parameters, slicing, post action) a nested object of its content with its
// traits as "@name" keys; an item an object of its unit's members; GUIDs as text.
#pragma once
#include <cstddef>

#include <nlohmann/json_fwd.hpp>

#include "enterprise/managers/vesk/backupers/backup_command/backup_plan.h"

namespace Bench::BackupPlanPeer {

void ToJson(const Vesk::Dto::BackupPlan& plan, nlohmann::json& json);
// Throws nlohmann::json's errors on a missing key or a value of another type.
void FromJson(const nlohmann::json& json, Vesk::Dto::BackupPlan& plan);
// The scalar values of `json` (object keys not counted).
size_t CountValues(const nlohmann::json& json);

}  // namespace Bench::BackupPlanPeer
