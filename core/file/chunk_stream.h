// The chunk stream of one file item: chunk types, the interfaces its callers implement (source,
// sink, writer, callback) and the restore and backup contexts.
//
// A chunk is a type byte and a payload; every number in a payload is little-endian.
//
//   uint8_t type = 0;
//   while (std::unique_ptr<i_file> payload = source.NextChunk(&type)) Handle(type, *payload);
#pragma once
#include <cstdint>
#include <memory>

#include "core/common/error.h"
#include "core/include/file/file.h"

namespace ChunkType {
inline constexpr uint8_t kAttributes = 1;       // u32 attribute word (0x10: directory)
inline constexpr uint8_t kFramedContent = 2;    // content in framed streams (data, sparse blocks)
inline constexpr uint8_t kUnsupported = 3;      // refused before the item exists
inline constexpr uint8_t kContent = 4;          // plain content bytes
inline constexpr uint8_t kTimes = 5;            // u64 modification time, u64 creation time (ms)
inline constexpr uint8_t kRecord = 6;           // the item record
inline constexpr uint8_t kExtendedAttributes = 7;
inline constexpr uint8_t kInodeFlags = 8;       // u32 inode flag word
inline constexpr uint8_t kFlagWord = 10;        // u32 file-layer flag word
}  // namespace ChunkType

// Gives the chunks of one item in order. Implemented by the caller of a restore.
class ChunkSource {
 public:
  virtual ~ChunkSource() = default;
  // The next chunk's payload, which ends where the chunk ends, with its type stored at `type`;
  // null when the stream has ended.
  virtual std::unique_ptr<i_file> NextChunk(uint8_t* type) = 0;
};

// Progress, cancellation and decisions of a restore or backup. Implemented by the caller; called
// on the thread that runs the restore or backup.
class OperationCallback {
 public:
  virtual ~OperationCallback() = default;
  // The restore passes the bytes of the block just written, the backup the running total.
  virtual void Progress(uint64_t bytes) = 0;
  virtual bool IsCancelled() = 0;
  // 0 fails the item, 2 skips it (success, the item removed), other answers go on.
  virtual uint32_t AskOnError(const Common::Error& error, const char16_t* item_path) = 0;
};

// A heap byte buffer passed from a chunk writer to its sink. The payload is
// data[offset, offset + size).
class raw_data {
 public:
  // Room for `bytes`; size = capacity = `bytes`, offset 0. Throws std::bad_alloc.
  explicit raw_data(uint64_t bytes);
  virtual ~raw_data() = default;
  raw_data(const raw_data&) = delete;
  raw_data& operator=(const raw_data&) = delete;

  uint8_t* Payload() noexcept { return data.get() + offset; }

  std::unique_ptr<uint8_t[]> data;
  uint64_t size = 0;
  uint64_t offset = 0;
  uint64_t capacity = 0;
};

// One chunk being written; destroying it ends the chunk. Its failures are in its error slot.
class ChunkWriter : public virtual file_object {
 public:
  ~ChunkWriter() override = default;
  // A buffer with room for `bytes` payload bytes, or null when memory runs out; by default a new
  // raw_data of exactly that size.
  virtual std::unique_ptr<raw_data> AllocateBuffer(uint64_t bytes);
  // Hands over the filled buffer; the writer may take it (emptying `buffer`), a buffer left
  // there is destroyed by the caller.
  virtual void Submit(std::unique_ptr<raw_data>& buffer) = 0;
};

// Receives the chunks of one item. Implemented by the caller of a backup.
class ChunkSink : public virtual file_object {
 public:
  ~ChunkSink() override = default;
  // A writer for a new chunk of `type`, or null with the reason in this sink's error slot.
  virtual std::unique_ptr<ChunkWriter> NewChunk(uint8_t type) = 0;
};

// Borrowed by a restore for its run.
struct RestoreContext {
  ChunkSource* Source = nullptr;          // without one the restore fails (0x4000e)
  OperationCallback* Callback = nullptr;  // may be null
  uint32_t Flags = 0;
};

namespace RestoreFlags {
inline constexpr uint32_t kNoTimes = 0x2;  // chunks of type 5 are skipped unread
// A file's content is not flushed to its device once written: for a restore whose tree is
// thrown away afterwards.
inline constexpr uint32_t kNoFlush = 0x4;
}  // namespace RestoreFlags

// Borrowed by a backup for its run.
struct BackupContext {
  ChunkSink* Sink = nullptr;
  OperationCallback* Callback = nullptr;  // may be null
  uint32_t Flags = 0;
};

namespace BackupFlags {
inline constexpr uint32_t kNoContent = 0x4;    // no content file, no chunk 4
inline constexpr uint32_t kContentOnly = 0x8;  // chunk 4 only
}  // namespace BackupFlags
