// The restore engine of the chunk stream: rebuilds one file item inside a directory from its
// chunks, through the file-layer interfaces only, and removes a failed item again.
//
//   RestoreHelpers::CommonRestoreChunkProcessor processor(dir, u"report.txt");
//   Common::Error result = processor.DoRestore(context);  // what a failed item made is removed
//                                                        // when `processor` is destroyed
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/common/error.h"
#include "core/file/chunk_stream.h"
#include "core/include/file/dir.h"

namespace RestoreHelpers {

// Limits of what a chunk may make the restore allocate.
inline constexpr uint32_t kMaxRecordSize = 24 + 2 * 65535;  // a link record with the longest target
inline constexpr uint32_t kRecordHeaderSize = 20;

// Header of one framed stream of a type-2 chunk.
struct StreamHeader {
  uint32_t id = 0;          // 1 data, 9 sparse block; others are skipped
  uint32_t attributes = 0;  // not interpreted
  uint64_t body_size = 0;
  uint32_t name_size = 0;  // the name follows the header
};
inline constexpr uint32_t kStreamHeaderSize = 20;

// The "CNEW" request a restore sends its directory for a new regular file under a staging
// name: never an entry that exists (0x40013 when one does).
struct NewFileRequest {
  uint64_t tag;
  const char16_t* name;
  uint32_t permissions;
  uint32_t padding;
  ro_file* file;  // the new file, the caller's to delete; null on failure
};

// The item being restored. A regular file is always a new file: it is written under a staged
// name of the same directory and renamed over `Name` only when the item completes, so an entry
// at the name (a hard link to a file elsewhere included) is replaced, never written through.
// Destroying it closes the file and removes a staged file not renamed yet, or, when the restore
// failed, a link or node it created (never a directory, nothing it did not create).
struct RestoreTarget {
  static constexpr uint32_t kUnset = 0xFFFFFFFF;

  RestoreTarget(ro_dir* dir, const char16_t* name) noexcept : Dir(dir), Name(name) {}
  ~RestoreTarget();
  RestoreTarget(const RestoreTarget&) = delete;
  RestoreTarget& operator=(const RestoreTarget&) = delete;

  uint32_t Kind = kUnset;  // the kind the item was created with
  ro_dir* Dir;             // borrowed
  const char16_t* Name;    // borrowed
  std::unique_ptr<ro_file> FileTarget;  // for a regular file
  std::u16string StagedName;            // where the regular file is until it is renamed; else empty
  Common::Error Error;                  // the first failure that ends the restore
};

class RestoreChunkProcessor {
 public:
  virtual ~RestoreChunkProcessor() = default;
  // Handles one chunk. `payload` stays the caller's, except for type 2, whose payload is taken
  // out of the holder and destroyed here.
  virtual Common::Error ProcessChunk(uint8_t type, std::unique_ptr<i_file>& payload,
                                     const RestoreContext& context) = 0;
  // Runs the whole restore; the result is also kept in the target. A context without a source
  // gives 0x4000e and makes nothing.
  virtual Common::Error DoRestore(const RestoreContext& context) = 0;
  // Called for every framed stream of a type-2 chunk: success when it consumed the stream's
  // name and body, 0x4000e to leave the stream to the built-in handling, another failure to end
  // the chunk.
  virtual Common::Error ProcessWinntStream(i_file& payload, const StreamHeader& header,
                                           OperationCallback* callback) = 0;
};

// The platform-neutral processor. One restore per processor; used by one thread.
class CommonRestoreChunkProcessor : public RestoreChunkProcessor {
 public:
  // `dir` and `name` are borrowed and must outlive the processor. Touches nothing on disk.
  CommonRestoreChunkProcessor(ro_dir* dir, const char16_t* name) noexcept;
  ~CommonRestoreChunkProcessor() override = default;

  Common::Error ProcessChunk(uint8_t type, std::unique_ptr<i_file>& payload, const RestoreContext& context) override;
  Common::Error DoRestore(const RestoreContext& context) override;
  // 0x4000e: the built-in handling takes every stream.
  Common::Error ProcessWinntStream(i_file& payload, const StreamHeader& header, OperationCallback* callback) override;

 protected:
  RestoreTarget& Target() noexcept { return target_; }

 private:
  uint64_t first_time_ = 0;
  uint64_t second_time_ = 0;
  uint32_t attributes_ = 0xFFFFFFFF;
  uint32_t flag_word_ = 0;
  uint32_t record_size_ = 0;
  uint32_t record_kind_ = 0;
  uint32_t record_user_ = 0;
  uint32_t record_group_ = 0;
  uint32_t record_mode_ = 0;
  RestoreTarget target_;
};

}  // namespace RestoreHelpers
