// The measured operations of the peers of the unit-tree cases: msgpack-c++'s pack and unpack
// and nlohmann::json's copy, == and at(json_pointer), with the pointer parsed once or on every call.
//
// Each peer is built as a shared library of its own with hidden symbols, so the code measured
// is the peer's own instance of its templates, whatever other translation units of the bench
// program instantiate and in whatever order they are linked.
#pragma once
#include <cstddef>
#include <msgpack.hpp>
#include <nlohmann/json.hpp>
#include <string>

#define BENCH_PEER_API __attribute__((visibility("default")))

namespace Bench::MsgpackPeer {

// Appends the packed form of `object` to `buffer`.
BENCH_PEER_API void Pack(const msgpack::object& object, msgpack::sbuffer& buffer);
// A new buffer holding the packed form of `object`, then freed; returns its size.
BENCH_PEER_API size_t PackToNewBuffer(const msgpack::object& object);
// Unpacks `bytes` with copies of every string, then frees the object; returns its type.
BENCH_PEER_API int UnpackAndFree(const char* bytes, size_t size);

}  // namespace Bench::MsgpackPeer

namespace Bench::NlohmannPeer {

// A copy of `json`, then destroyed; returns its type.
BENCH_PEER_API int CopyAndDestroy(const nlohmann::json& json);
BENCH_PEER_API bool Equal(const nlohmann::json& left, const nlohmann::json& right);
BENCH_PEER_API const nlohmann::json& At(const nlohmann::json& json, const nlohmann::json::json_pointer& pointer);
// The same with `pointer` parsed from its text first.
BENCH_PEER_API const nlohmann::json& AtText(const nlohmann::json& json, const std::string& pointer);

}  // namespace Bench::NlohmannPeer
