// nlohmann::json's JSON Patch diff and patch.
#include "bench/diff_merge_peer.h"

namespace Bench::DiffMergePeer {

nlohmann::json Diff(const nlohmann::json& from, const nlohmann::json& to) { return nlohmann::json::diff(from, to); }

nlohmann::json Patch(const nlohmann::json& target, const nlohmann::json& patch) { return target.patch(patch); }

}  // namespace Bench::DiffMergePeer
