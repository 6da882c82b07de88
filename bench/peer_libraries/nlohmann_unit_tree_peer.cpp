// nlohmann::json's copy, == and at(json_pointer), in a library of their own.
#include "bench/peer_libraries/unit_tree_peers.h"

namespace Bench::NlohmannPeer {

int CopyAndDestroy(const nlohmann::json& json) {
  nlohmann::json copy = json;
  // The empty asm takes the copy's address and clobbers memory, so the compiler must have the copy
  // built in full.
  asm volatile("" : : "g"(&copy) : "memory");
  return static_cast<int>(copy.type());
}

bool Equal(const nlohmann::json& left, const nlohmann::json& right) { return left == right; }

const nlohmann::json& At(const nlohmann::json& json, const nlohmann::json::json_pointer& pointer) {
  return json.at(pointer);
}

const nlohmann::json& AtText(const nlohmann::json& json, const std::string& pointer) {
  // The temporary pointer ends with this statement, but the returned reference lies within `json`;
  // a path not found throws.
  return json.at(nlohmann::json::json_pointer(pointer));
}

}  // namespace Bench::NlohmannPeer
