// The writer of the chunk stream: describes one file item of a directory as chunks 1, 4, 5 and
// 6 (each when it applies) and hands them to the caller's sink, in the order the restore engine
// reads them.
//
//   BackupContext context{&sink, &callback, 0};
//   Common::Error result = CommonBackupFile(dir, entry, context);  // entry null: dir itself
#pragma once
#include <cstdint>
#include <functional>

#include "core/common/error.h"
#include "core/file/chunk_stream.h"
#include "core/include/file/dir.h"

// Writes the chunks of the entry `entry` of `dir` (null: the directory itself). A failure
// becomes 0x40019 with the UTF-16 parameters "path" and "name" over the cause. Borrows all.
[[nodiscard]] Common::Error CommonBackupFile(i_dir* dir, const file_identifier* entry, const BackupContext& context);

// Writes the chunks of the item `entry` stands on; `content` (may be null) is its opened
// content. 0x40007 without an iterator, 0x40003 without a sink; other failures pass unchanged.
[[nodiscard]] Common::Error CommonBackupFile(i_file* content, i_dir::iterator* entry, const BackupContext& context);

// Copies `content` into `writer` in buffers of 16384 bytes from the writer, reporting the
// running total to the callback. 0x4000f when the callback cancels.
[[nodiscard]] Common::Error BackupPlainStream(i_file& content, ChunkWriter& writer, const BackupContext& context);

namespace BackupDetail {
// Writes the content chunk of an item into the sink.
using ContentWriter = std::function<Common::Error(ChunkSink& sink)>;
// Writes the chunks of the item `entry` stands on (1, the content, 5, 6, each when it applies);
// `content` (may be empty: no content chunk) writes the content chunk in its place.
[[nodiscard]] Common::Error WriteItemChunks(i_dir::iterator& entry, const BackupContext& context,
                                            const ContentWriter& content);
// Writes one chunk of `type` with `payload` (may be empty) to the sink.
[[nodiscard]] Common::Error WriteChunk(ChunkSink& sink, uint8_t type, const void* payload, uint64_t size);
}  // namespace BackupDetail
