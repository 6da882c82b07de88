// The chunk stream file of a folder: every entry under the folder as its relative path and its
// chunk stream, written by the backuper and restored into a fresh folder.
//
//   "FOLDSTR1"                                   magic
//   { 1, u32 n, n UTF-16LE units of the path,    one entry, parent folders before their entries
//     { u8 type (not 0), u64 size, payload }*,   its chunks
//     0 }*                                       end of its chunks
//   0, u64 entry count                           end of the stream
//
// Numbers are little-endian. A path is '/'-separated entry names, none empty, "." or "..".
// Besides the chunks of the restore engine an entry may hold the stream's own chunks, which
// the engine never sees:
//   0x80 times: i64 modification seconds, u32 nanoseconds, i64 access seconds, u32 nanoseconds;
//        set once the entry is made (a folder's once the whole stream is restored).
//   0x81 hard link: u32 n, n UTF-16LE units of the path of an earlier regular file of the
//        stream; the entry's only chunk: the entry is made as a link to that file.
// Streams without them restore as they always did.
//
//   Common::Error restored = FolderStream::RestoreFolderStream("/backups/a-1.chunks", "/tmp/fresh");
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/common/error.h"
#include "core/file/chunk_stream.h"

namespace FolderStream {

inline constexpr char kMagic[] = "FOLDSTR1";
inline constexpr size_t kMagicSize = 8;
// Longest relative path of an entry, in UTF-16 units.
inline constexpr uint32_t kMaxPathUnits = 4096;
// A stream that breaks the form above.
inline constexpr uint32_t kMalformedCode = 0x0fff0203;
// The stream's own chunk types.
inline constexpr uint8_t kTimesChunk = 0x80;
inline constexpr uint8_t kHardLinkChunk = 0x81;
// Bytes the writer gathers before it writes them.
inline constexpr size_t kWriteBufferSize = 256 * 1024;
// Bytes written after which the writer starts their writeback to the device.
inline constexpr uint64_t kWritebackStep = 8 * 1024 * 1024;

// Writes a stream into the descriptor `fd` (borrowed, open for writing, at offset 0), through
// a buffer of kWriteBufferSize bytes: a chunk's size is filled in inside the buffer while the
// chunk is still there. One thread; failures leave in the writer's error slot (from the sink)
// or as the returned error.
class StreamWriter final : public ChunkSink {
 public:
  explicit StreamWriter(int fd);
  ~StreamWriter() override;

  // Writes the magic.
  [[nodiscard]] Common::Error Begin();
  // Starts the entry at `relative_path`; its chunks follow through NewChunk.
  [[nodiscard]] Common::Error BeginEntry(const std::u16string& relative_path);
  // The times chunk of the entry from `status` (modification and access time).
  [[nodiscard]] Common::Error EntryTimes(const struct stat& status);
  // The hard-link chunk of the entry: it is the earlier regular file at `target_path`.
  [[nodiscard]] Common::Error HardLink(const std::u16string& target_path);
  [[nodiscard]] Common::Error EndEntry();
  // Writes the end and what the buffer holds, and flushes the file to its device.
  [[nodiscard]] Common::Error Finish();

  // A chunk open until the writer returned is destroyed; its size is written then.
  std::unique_ptr<ChunkWriter> NewChunk(uint8_t type) override;

  // Adds `size` bytes at the end; false with the reason in the error slot.
  bool Append(const void* bytes, uint64_t size);
  // Puts `size` bytes at `offset` (before the end): into the buffer while they are in it,
  // else into the file; false with the reason in the error slot.
  bool Patch(uint64_t offset, const void* bytes, uint64_t size);
  uint64_t Offset() const noexcept { return offset_; }
  // The pwrite calls made so far.
  uint64_t Writes() const noexcept { return writes_; }

 private:
  // Writes the buffer out and empties it.
  bool Drain();
  bool WriteAt(uint64_t offset, const uint8_t* bytes, uint64_t size);

  int fd_;
  uint64_t offset_ = 0;
  uint64_t entries_ = 0;
  uint64_t writes_ = 0;
  std::unique_ptr<uint8_t[]> buffer_;
  uint64_t buffered_ = 0;  // the buffer holds the bytes from offset_ - buffered_ to offset_
  uint64_t written_end_ = 0;     // the end of what is in the file
  uint64_t writeback_from_ = 0;  // where the writeback not started yet begins
};

// The folder of a local location (UTF-8): an absolute path, or a file URI without a host (or
// with "localhost"), percent-decoded, without trailing '/'. False for anything else.
bool LocalFolderPath(const std::string& location, std::string& folder);

// A single entry name: not empty, not "." or "..", without '/' or NUL.
bool IsEntryName(const std::string& name);

// Restores the stream file `stream_path` into the existing folder `folder`, which should be
// empty: every entry is made there with PosixRestoreFile. An entry whose parent is no folder
// that this restore made is refused (so a link in the stream never leads outside), as is a
// path that breaks the form; both give kMalformedCode. A hard link is made only to a regular
// file this restore made (else kMalformedCode); times go on with nanoseconds, a folder's once
// its contents are in. With RestoreFlush::kNone no restored file is flushed to its device (for
// a tree that is removed after it was checked). Stops at the first failure and returns it; the
// entries restored before it stay. `callback` (borrowed, may be null) gets the
// restore engine's progress and questions; once it tells of a cancel the restore stops before
// the next entry or block with FileError::kCancelled.
enum class RestoreFlush { kEachFile, kNone };
[[nodiscard]] Common::Error RestoreFolderStream(const std::string& stream_path, const std::string& folder,
                                                OperationCallback* callback = nullptr,
                                                RestoreFlush flush = RestoreFlush::kEachFile);

// Checks the stream file `stream_path` as RestoreFolderStream would restore it, and writes
// nothing: every entry goes through the restore engine into a tree of names and types in
// memory, every chunk and every byte of content is read (contents dropped), and the same
// form, parent, kind and hard-link checks apply, with the same errors. Extended attributes are
// read as chunks, not applied. `callback` as for RestoreFolderStream.
[[nodiscard]] Common::Error VerifyFolderStream(const std::string& stream_path, OperationCallback* callback = nullptr);

// Reads the index of the stream file `stream_path` without restoring: the magic, each entry's
// record and path and its chunk headers (payloads skipped), the end record's count against
// the entries read, and nothing after it. A stream that breaks the form gives kMalformedCode;
// on success `entries` holds the entry count.
[[nodiscard]] Common::Error CheckFolderStream(const std::string& stream_path, uint64_t& entries);

}  // namespace FolderStream
