// The peer of the diff and merge benchmark, nlohmann::json's JSON Patch diff and patch, in its
// own translation unit, so that its calls are compiled as its own users compile them.
#pragma once
#include <nlohmann/json.hpp>

namespace Bench::DiffMergePeer {

// json::diff: the JSON Patch that turns `from` into `to`.
nlohmann::json Diff(const nlohmann::json& from, const nlohmann::json& to);
// json::patch: `target` with `patch` applied, as a new value.
nlohmann::json Patch(const nlohmann::json& target, const nlohmann::json& patch);

}  // namespace Bench::DiffMergePeer
