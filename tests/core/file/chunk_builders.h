// Builders of chunk payloads for restore tests: little-endian numbers, item records, framed
// streams and attribute entries.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/chunk_stream_memory.h"

namespace ChunkBuilders {

using ChunkStreamMemory::Chunk;

inline std::string Le16(uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; }
inline std::string Le32(uint32_t v) { return Le16(static_cast<uint16_t>(v)) + Le16(static_cast<uint16_t>(v >> 16)); }
inline std::string Le64(uint64_t v) { return Le32(static_cast<uint32_t>(v)) + Le32(static_cast<uint32_t>(v >> 32)); }

// A record whose size field counts the header and `extra`.
inline std::string Record(uint32_t kind, uint32_t mode, const std::string& extra = {}, uint32_t uid = getuid(),
                          uint32_t gid = getgid()) {
  return Le32(static_cast<uint32_t>(20 + extra.size())) + Le32(kind) + Le32(uid) + Le32(gid) + Le32(mode) + extra;
}

// The extra data of a link record: length, UTF-16 target, terminating 0.
inline std::string LinkExtra(const std::u16string& target) {
  std::string out = Le16(static_cast<uint16_t>(target.size()));
  for (char16_t c : target) out += Le16(c);
  return out + Le16(0);
}

inline std::string Stream(uint32_t id, const std::string& body, const std::string& name = {}) {
  return Le32(id) + Le32(0) + Le64(body.size()) + Le32(static_cast<uint32_t>(name.size())) + name + body;
}

inline std::string SparseBlock(uint64_t offset, const std::string& data) { return Stream(9, Le64(offset) + data); }

inline std::string AttributeEntry(const std::string& name, const std::string& value) {
  return Le16(static_cast<uint16_t>(name.size() + 1)) + Le64(value.size()) + name + std::string(1, '\0') + value;
}

inline std::string Times(uint64_t first, uint64_t second) { return Le64(first) + Le64(second); }

inline Chunk C(uint8_t type, std::string payload) { return Chunk{type, std::move(payload), {}}; }

}  // namespace ChunkBuilders
