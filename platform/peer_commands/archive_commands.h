// The archive commands of the peer-commands module, over the archives of the backuper module:
// at a local stage (an absolute path or a file URI without a host) an archive named A is the
// stream files "A-<n>.chunks" there, one per item (platform/backuper/folder_stream.h).
// - Staging (Staging::Request): after the backup, copies each stream file of the first stage's
//   archive to every later stage, under the later stage's archive name (or the first's when it
//   has none), and answers a Staging::Response with one map per stage: the file URI of each
//   stream file copied there to {1}. Each copy is flushed to its device before the copies of a
//   stage take their names, once all are complete; a failure or a cancel before that leaves the
//   stage as it was. Before the backup it copies nothing and answers empty maps.
// - Validation (NRV::PrepareValidationArgument): restores every stream file of the archive into
//   its own folder of a new scratch folder, stopping at the first failure, then removes the
//   scratch folder; nothing restored is flushed to its device.
// - Re-index (NRV::ReindexArchiveCommand::UriSpecifiedRequest): reads the index (the entry
//   records and the end record) of every stream file of the archive.
// No stream file of the archive, a damaged one or a location that is no local folder fails the
// command; a cancel stops it between files, blocks of a copy and entries and blocks of a
// restore.
//
//   factories.Add(std::make_shared<PlatformStandin::StagingFactory>());
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/common/vum/command/base_factory.h"

namespace PlatformStandin {

inline constexpr char kStagingCommandId[] = "FFBC7082-9C55-47D1-A6D2-1744EC8D7481";
inline constexpr char kValidationCommandId[] = "E0D08CFE-0C57-11E0-9424-0D4CE0D72085";
inline constexpr char kReindexCommandId[] = "DCEA4CED-01A8-4D40-8EBA-D7EEEF96764C";

inline constexpr uint32_t kArchiveLocationCode = 0x0FFF0321;    // no local folder, or no entry name
inline constexpr uint32_t kArchiveMissingCode = 0x0FFF0322;     // no stream file of the archive
inline constexpr uint32_t kArchiveDamagedCode = 0x0FFF0323;     // the stream's failure inside
inline constexpr uint32_t kStagingCopyCode = 0x0FFF0324;        // the POSIX reason inside
inline constexpr uint32_t kValidationScratchCode = 0x0FFF0325;  // the POSIX reason inside
inline constexpr uint32_t kValidationRestoreCode = 0x0FFF0326;  // the restore's failure inside
// The number a staging answer gives a stream file copied to the stage.
inline constexpr uint32_t kCopiedSliceOperation = 1;

// The folder of a local location: an absolute path, or a file URI without a host (or with
// "localhost"), percent-decoded, without trailing '/'. Anything else fails with
// kArchiveLocationCode.
Common::Error LocalFolderOf(const Common::String& location, std::string& folder);

// The names "<archive>-<n>.chunks" (n decimal, from 1) of the regular files in `folder`, by n.
// An archive name that is no single entry name fails with kArchiveLocationCode.
Common::Error ListArchiveFiles(const std::string& folder, const std::string& archive, std::vector<std::string>& names);

// How CopyContent moved the bytes.
enum class CopyMethod { kClone, kCopyRange, kReadWrite };

// Copies the regular file `from_fd` into the empty `to_fd`, both at offset 0: a FICLONE first,
// else copy_file_range in pieces of at most 8 MiB, else (where that gives EXDEV, EINVAL, ENOSYS
// or EOPNOTSUPP) read and write through a buffer of 1 MiB, from where copy_file_range stopped.
// `stop` is asked before each piece or block; once it answers true the copy ends unfinished
// with `stopped` set. `method` tells what moved the bytes. A failure is kStagingCopyCode with
// the POSIX reason, its text naming `name`. Flushes nothing.
Common::Error CopyContent(int from_fd, int to_fd, const std::string& name, const std::function<bool()>& stop,
                          bool& stopped, CopyMethod& method);

namespace Detail {
// Test hook: while not 0, FICLONE and copy_file_range fail with these errno values.
void SetFastCopyFailures(int clone_errno, int copy_range_errno) noexcept;
}  // namespace Detail

class StagingFactory final : public Vum::BaseCommandFactory {
 public:
  StagingFactory();
  std::unique_ptr<Vum::Command> CreateCommandFromArgument(const Lyx::View::Unit& argument) override;
};

class ValidationFactory final : public Vum::BaseCommandFactory {
 public:
  ValidationFactory();
  std::unique_ptr<Vum::Command> CreateCommandFromArgument(const Lyx::View::Unit& argument) override;
};

class ReindexFactory final : public Vum::BaseCommandFactory {
 public:
  ReindexFactory();
  std::unique_ptr<Vum::Command> CreateCommandFromArgument(const Lyx::View::Unit& argument) override;
};

}  // namespace PlatformStandin
