/*
 * Implements three commands over an archive kept as numbered stream files in a local folder:
 * copying it from a route's first stage to the later ones, reading it as a restore would, and
 * checking its index. Factories at the end turn an argument unit into a command, and SafeExecute
 * does the work and returns failures as errors. The commands share one path from location and
 * archive name to a sorted file list. OnCancel may come from another thread and only raises a
 * flag, which the running command looks at between steps. Copies are built under partial names and
 * renamed once a stage is complete.
 */
#include "platform/peer_commands/archive_commands.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <utility>

#include "core/common/error_location.h"
#include "core/common/file_object.h"
#include "core/common/log.h"
#include "core/common/uri/utils.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/kind_checks.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/lyx_serializer.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/common/vum/command/command.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_command.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_plan.h"
#include "enterprise/managers/vesk/workflow/staging_command_data.h"
#include "enterprise/nrv/storage_uri/archive_uri.h"
#include "enterprise/serialize/scopes.h"
#include "enterprise/serialize/serializer.h"
#include "platform/backuper/folder_stream.h"
#include "platform/peer_commands/runner_command.h"

namespace PlatformStandin {
namespace {

constexpr char kSuffix[] = ".chunks";
// The buffer of a copy by read and write.
constexpr size_t kCopyBlock = 1 << 20;
// The most a copy_file_range call is given, so that a stop is seen between pieces.
constexpr size_t kCopyPiece = size_t{8} << 20;
// Tries of a free name for a partial copy or a scratch folder.
constexpr unsigned kNameTries = 10000;

Common::Guid Parse(const char* text) {
  Common::Guid id;
  id.Parse(text);
  return id;
}

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

// The location is a parameter so that the error names the place where the failure was found and
// not this helper; the same holds for the two helpers below.
Common::Error Failure(uint32_t code, const std::string& text, const Common::ErrorLocation& location) {
  return Common::Error(code, text.c_str(), location);
}

// The errno value comes in as an argument because the calls made while the error is built, or a
// cleanup before it, may change errno.
Common::Error PosixFailure(uint32_t code, const std::string& text, int errno_value,
                           const Common::ErrorLocation& location) {
  Common::Error error = Failure(code, text, location);
  error.AddPosixError(errno_value);
  return error;
}

// Keeps the lower error as the reason, so the caller sees both a code of this file and the cause
// beneath it.
Common::Error Wrapped(uint32_t code, const std::string& text, const Common::Error& reason,
                      const Common::ErrorLocation& location) {
  Common::Error error = Failure(code, text, location);
  error.SetReason(reason);
  return error;
}

// The root folder already ends in a slash: "/" and "a" give "/a", while "/b" and "a" give "/b/a".
std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? folder + name : folder + "/" + name;
}

// The number n of "<archive>-<n>.chunks", or 0 for another name.
uint64_t FileNumber(const std::string& name, const std::string& archive) {
  const size_t prefix = archive.size() + 1;
  // sizeof counts the terminating null of the literal, hence the 1 taken off: the suffix is 7
  // characters.
  const size_t suffix = sizeof kSuffix - 1;
  // The name must be longer than prefix and suffix together, so at least one digit lies between
  // them and digits[0] below exists. For the archive "disk" the bound is 5 + 7 = 12:
  // "disk-.chunks" has 12 characters and is refused, "disk-12.chunks" has 14 and leaves the 2
  // characters "12".
  if (name.size() <= prefix + suffix || name.compare(0, archive.size(), archive) != 0 || name[archive.size()] != '-' ||
      name.compare(name.size() - suffix, suffix, kSuffix) != 0) {
    return 0;
  }
  const std::string digits = name.substr(prefix, name.size() - prefix - suffix);
  // A leading zero is refused, so each number has one spelling and 0 stays free to mean another
  // name. Nine digits at most keep std::stoull from overflowing and throwing. "disk-2-1.chunks" is
  // no file of "disk", since "2-1" is not all digits, but it is file 1 of the archive "disk-2".
  if (digits.size() > 9 || digits[0] == '0' || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoull(digits);
}

// Owns one file descriptor and closes it on destruction; a negative value means none. It cannot be
// copied, because two owners would close the same number twice, and the second close could hit a
// file opened in between.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  void Reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  int Get() const { return fd_; }
  // Hands the descriptor over without closing it, for a caller that must see the result of close
  // itself; the destructor then finds -1 and does nothing.
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Set from the cancelling thread, read by the running one.
class StopFlag {
 public:
  // Relaxed order is enough: the flag publishes no other data, and the reader needs only to see it
  // at some later check. Nothing lowers it again, so a command that was stopped stays stopped.
  void Raise() { raised_.store(true, std::memory_order_relaxed); }
  bool IsRaised() const { return raised_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> raised_{false};
};

// Tells the restore engine of a raised flag; the engine's questions fail the item, as without a
// callback.
class StopCallback final : public OperationCallback {
 public:
  explicit StopCallback(const StopFlag& stop) : stop_(stop) {}
  void Progress(uint64_t) override {}
  bool IsCancelled() override { return stop_.IsRaised(); }
  uint32_t AskOnError(const Common::Error&, const char16_t*) override { return 0; }

 private:
  // Borrowed, so the flag must outlive the callback; the validation command passes its own member
  // to a callback local to its loop.
  const StopFlag& stop_;
};

// The stream files of the archive `archive` at `location`, as full paths by number; none fails.
Common::Error FindArchive(const Common::String& location, const Common::String& archive, std::string& folder,
                          std::vector<std::string>& paths) {
  // The folder is filled before the files are looked for, so a caller that gets
  // kArchiveMissingCode for an archive without files can still name the folder, as the re-index
  // command does in its log line.
  if (Common::Error refused = LocalFolderOf(location, folder); refused.IsFailure()) return refused;
  std::vector<std::string> names;
  const std::string name = ConvertToUtf8(archive);
  if (Common::Error listed = ListArchiveFiles(folder, name, names); listed.IsFailure()) return listed;
  // ListArchiveFiles answers a folder that does not exist with success and an empty list, so a
  // missing folder and a folder without matching files both end here.
  if (names.empty()) {
    return Failure(kArchiveMissingCode, "The archive \"" + name + "\" has no file at \"" + folder + "\".",
                   COMMON_ERROR_LOCATION());
  }
  paths.clear();
  for (const std::string& file : names) paths.push_back(Join(folder, file));
  return Common::Success;
}

// Fails the copy of `name` with the POSIX reason.
Common::Error ContentFailure(const std::string& name, const char* what, int errno_value) {
  return PosixFailure(kStagingCopyCode, "The copy of \"" + name + "\" failed: " + what + ".", errno_value,
                      COMMON_ERROR_LOCATION());
}

// copy_file_range's answers for a pair of files it cannot copy between, where read and write can.
bool CopyRangeUnsupported(int errno_value) {
  return errno_value == EXDEV || errno_value == EINVAL || errno_value == ENOSYS || errno_value == EOPNOTSUPP;
}

// An errno value that the fast copy calls are made to fail with, or 0 to let them reach the
// kernel. Atomic, because a copy may be running on another thread while they are set.
std::atomic<int> g_clone_fails{0};
std::atomic<int> g_copy_range_fails{0};

int CloneInto(int to_fd, int from_fd) {
  if (const int injected = g_clone_fails.load(std::memory_order_relaxed); injected != 0) {
    errno = injected;
    return -1;
  }
  return ioctl(to_fd, FICLONE, from_fd);
}

ssize_t CopyRange(int from_fd, int to_fd, size_t size) {
  if (const int injected = g_copy_range_fails.load(std::memory_order_relaxed); injected != 0) {
    errno = injected;
    return -1;
  }
  // Null offsets make the kernel use and advance the offsets of both files. A fallback to read and
  // write after some pieces therefore goes on where the last piece ended, with nothing copied
  // twice.
  return copy_file_range(from_fd, nullptr, to_fd, nullptr, size, 0);
}

// Copies the rest of `from_fd` to `to_fd` through a buffer, from both files' offsets.
Common::Error CopyByReadAndWrite(int from_fd, int to_fd, const std::string& name, const std::function<bool()>& stop,
                                 bool& stopped) {
  std::vector<char> block(kCopyBlock);
  for (;;) {
    // Asked before each block, so a stop is seen after at most one more block of 1 MiB. An
    // interrupted read also comes back through here.
    if (stop()) {
      stopped = true;
      return Common::Success;
    }
    const ssize_t got = read(from_fd, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return ContentFailure(name, "reading", errno);
    if (got == 0) return Common::Success;
    size_t put = 0;
    // One write may take less than it was given, so the rest is offered again from `put`. With 100
    // bytes read and 60 written, the next call gets the 40 bytes from position 60.
    while (put < static_cast<size_t>(got)) {
      const ssize_t written = write(to_fd, block.data() + put, static_cast<size_t>(got) - put);
      if (written < 0 && errno == EINTR) continue;
      // A write that takes nothing and reports no error would repeat forever; it is treated as a
      // full device, and errno is not used for it because the call did not set it.
      if (written <= 0) return ContentFailure(name, "writing", written < 0 ? errno : ENOSPC);
      put += static_cast<size_t>(written);
    }
  }
}

// Copies the regular file `name` of `from_fd` into `to_fd` for `target`: a new inode under a
// partial name, set in `partial`, with the source's mode, owner (when allowed) and times,
// flushed to its device, for the caller to rename over `target` once complete. A failure or a
// stop removes it.
Common::Error CopyFile(int from_fd, const std::string& name, int to_fd, const std::string& target,
                       const StopFlag& stop, bool& stopped, std::string& partial) {
  // O_NOFOLLOW refuses a symbolic link put in place of the file since the listing, which accepts
  // regular files only.
  const Descriptor source(openat(from_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (source.Get() < 0) {
    return PosixFailure(kStagingCopyCode, "The file \"" + name + "\" cannot be opened.", errno, COMMON_ERROR_LOCATION());
  }
  struct stat status;
  if (fstat(source.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return PosixFailure(kStagingCopyCode, "The file \"" + name + "\" is no regular file.",
                        errno != 0 ? errno : EINVAL, COMMON_ERROR_LOCATION());
  }
  partial.clear();
  Descriptor copy;
  // O_EXCL makes the creation fail on a name already taken, so another copy's partial file is
  // never overwritten; only EEXIST leads to the next number. For the target "disk-3.chunks" the
  // tries are ".disk-3.chunks.1.partial", then ".disk-3.chunks.2.partial". Such names do not end
  // in ".chunks", so a listing does not take them for archive files. Mode 0600 keeps the
  // unfinished copy to its owner until the source's mode is set.
  for (unsigned n = 1; n <= kNameTries && copy.Get() < 0; ++n) {
    partial = "." + target + "." + std::to_string(n) + ".partial";
    copy.Reset(openat(to_fd, partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (copy.Get() < 0 && errno != EEXIST) {
      return PosixFailure(kStagingCopyCode, "The copy of \"" + name + "\" cannot be created.", errno,
                          COMMON_ERROR_LOCATION());
    }
  }
  if (copy.Get() < 0) {
    return PosixFailure(kStagingCopyCode, "No free name for the copy of \"" + name + "\".", EEXIST,
                        COMMON_ERROR_LOCATION());
  }
  // For failures after the content is copied: removes the partial file, then builds the error. The
  // errno value is taken by value, so the unlink cannot change the reason reported.
  const auto fail = [&](const std::string& what, int errno_value) {
    unlinkat(to_fd, partial.c_str(), 0);
    return PosixFailure(kStagingCopyCode, "The copy of \"" + name + "\" failed: " + what + ".", errno_value,
                        COMMON_ERROR_LOCATION());
  };
  CopyMethod method = CopyMethod::kClone;
  const Common::Error copied =
      CopyContent(source.Get(), copy.Get(), name, [&] { return stop.IsRaised(); }, stopped, method);
  if (copied.IsFailure()) {
    unlinkat(to_fd, partial.c_str(), 0);
    return copied;
  }
  // A stop is no error here: the result is success with `stopped` set, so the caller must test the
  // flag before it uses `partial`, whose file is gone by then.
  if (stopped) {
    unlinkat(to_fd, partial.c_str(), 0);
    return Common::Success;
  }
  // The owner is set before the mode because a change of owner can clear the set-user-ID and
  // set-group-ID bits. EPERM is let pass: a process without the privilege keeps the copy under its
  // own user.
  if (fchown(copy.Get(), status.st_uid, status.st_gid) != 0 && errno != EPERM) return fail("setting the owner", errno);
  if (fchmod(copy.Get(), status.st_mode & 07777) != 0) return fail("setting the mode", errno);
  // The times are set after the last write, which would otherwise move the modification time to
  // now. The flush comes after that, so it covers the owner, mode and times as well as the
  // content.
  const timespec times[2] = {status.st_atim, status.st_mtim};
  if (futimens(copy.Get(), times) != 0) return fail("setting the times", errno);
  if (fsync(copy.Get()) != 0) return fail("flushing", errno);
  // Closed by hand because a late write error may be reported only by close, and a destructor
  // could not return it. Release comes first, so the descriptor is not closed a second time.
  if (close(copy.Release()) != 0) return fail("closing", errno);
  return Common::Success;
}

// Removes `name` of `folder_fd` and, for a folder, all under it, links never followed;
// `depth` bounds the nesting. Best effort.
void RemoveTree(int folder_fd, const std::string& name, unsigned depth) {
  if (unlinkat(folder_fd, name.c_str(), 0) == 0 || (errno != EISDIR && errno != EPERM)) return;
  if (depth > FolderStream::kMaxPathUnits) return;
  fchmodat(folder_fd, name.c_str(), 0700, 0);
  const int fd = openat(folder_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  DIR* listing = fdopendir(fd);
  if (listing == nullptr) {
    close(fd);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* entry = readdir(listing)) {
    const std::string entry_name(entry->d_name);
    if (entry_name != "." && entry_name != "..") names.push_back(entry_name);
  }
  for (const std::string& entry_name : names) RemoveTree(dirfd(listing), entry_name, depth + 1);
  closedir(listing);
  unlinkat(folder_fd, name.c_str(), AT_REMOVEDIR);
}

// {"Root" {"list" {"item" {"map" {"item" {"first": uri, "second" {"set" {"item": 1}}}...}}...}}}.
std::unique_ptr<Lyx::Construction::Unit> ResponseUnit(const std::vector<std::vector<Common::String>>& stages) {
  using Serialization::Key;
  using Serialization::ObjectScope;
  // The inner block ends the scopes and the serializer, in reverse order of their making, before
  // the finished unit is moved into the response.
  std::unique_ptr<Lyx::Construction::Unit> responses;
  {
    std::unique_ptr<Serialization::Serializer> s = Lyx::Serialization::CreateSerializer(Factory(), responses);
    ObjectScope root(*s, Key("Root", false));
    ObjectScope list(*s, Key("list", false));
    // One "item" for each stage, in route order, also for a stage without copies: its map is then
    // empty, so positions in the list still match the stages.
    for (const std::vector<Common::String>& uris : stages) {
      ObjectScope item(*s, Key("item", false));
      ObjectScope map(*s, Key("map", false));
      for (const Common::String& uri : uris) {
        ObjectScope element(*s, Key("item", false));
        s->Write(Key("first", false), uri);
        ObjectScope second(*s, Key("second", false));
        ObjectScope set(*s, Key("set", false));
        s->Write(Key("item", false), kCopiedSliceOperation);
      }
    }
  }
  Staging::Response response(Factory());
  Lyx::Util::AddProperty(response.Branch(), Lyx::StaticName("StageResponses"), std::move(responses), Factory());
  return response.Copy();
}

std::string FileUri(const std::string& path) {
  std::string uri = "file://";
  static const char kHex[] = "0123456789ABCDEF";
  for (const unsigned char c : path) {
    if (std::isalnum(c) != 0 || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

// Copies the first stage's files to each later stage, one stage after another, and reports the
// URIs of the copies by stage. Without the after-backup run type, or with a single stage, it
// copies nothing and still sets a result.
class StagingCommand final : public Vum::CommandBase {
 public:
  StagingCommand(Vesk::Dto::BackupPlan plan, bool after_backup, Common::Error read_failure)
      : plan_(std::move(plan)), after_backup_(after_backup), read_failure_(std::move(read_failure)) {}

  Common::String GetDescription() const override { return u"Copies the backup's archive to the later stages."; }
  Common::Guid GetID() const override { return Parse(kStagingCommandId); }
  Common::String GetName() const override { return u"Staging"; }

  Common::Error SafeExecute(Vum::ActivityContext& context) override {
    // A plan that could not be read was kept by the factory and is reported here, as the command's
    // own result.
    if (read_failure_.IsFailure()) return read_failure_;
    // One list for each stage, the first included; that one stays empty because the first stage is
    // the source.
    std::vector<std::vector<Common::String>> copied(plan_.Route.Stages.size());
    if (after_backup_ && plan_.Route.Stages.size() > 1) {
      const Vesk::Dto::Stage& first = plan_.Route.Stages.front();
      std::string from;
      std::vector<std::string> paths;
      if (Common::Error found = FindArchive(first.LocationUri, first.ArchiveName, from, paths); found.IsFailure()) {
        return found;
      }
      const Descriptor from_fd(open(from.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (from_fd.Get() < 0) {
        return PosixFailure(kStagingCopyCode, "The folder \"" + from + "\" cannot be opened.", errno,
                            COMMON_ERROR_LOCATION());
      }
      size_t index = 0;
      for (const Vesk::Dto::Stage& stage : plan_.Route.Stages) {
        // From here on `index` is one past the stage's position, hence copied[index - 1] below:
        // for the second stage `index` is 2 and its URIs go to copied[1].
        if (index++ == 0) continue;
        std::string to;
        if (Common::Error refused = LocalFolderOf(stage.LocationUri, to); refused.IsFailure()) return refused;
        const std::string source_archive = ConvertToUtf8(first.ArchiveName);
        // A stage without an archive name of its own keeps the source's name. The name becomes
        // part of file names in the target folder, so it must be a single entry name, which is
        // checked before anything is created.
        const std::string archive = stage.ArchiveName.empty() ? source_archive : ConvertToUtf8(stage.ArchiveName);
        if (!FolderStream::IsEntryName(archive)) {
          return Failure(kArchiveLocationCode, "The archive name \"" + archive + "\" is no single entry name.",
                         COMMON_ERROR_LOCATION());
        }
        const Descriptor to_fd(open(to.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (to_fd.Get() < 0) {
          return PosixFailure(kStagingCopyCode, "The folder \"" + to + "\" cannot be opened.", errno,
                              COMMON_ERROR_LOCATION());
        }
        COMMON_LOG(Common::kLogInformation, "Copying the archive %s from %s to %s", source_archive.c_str(),
                   from.c_str(), to.c_str());
        // The complete copies (partial name, target), renamed once all are there: a stop or a
        // failure leaves the stage as it was.
        std::vector<std::pair<std::string, std::string>> ready;
        // Removes the finished copies of this stage. The file that failed or was stopped is not in
        // `ready`, since CopyFile has already removed its partial.
        const auto discard = [&] {
          for (const auto& [partial, target] : ready) unlinkat(to_fd.Get(), partial.c_str(), 0);
        };
        for (const std::string& path : paths) {
          const std::string name = path.substr(path.rfind('/') + 1);
          // Swaps the archive name and keeps the number and suffix: with source "disk" and stage
          // archive "copy", "disk-3.chunks" gives "-3.chunks" and so "copy-3.chunks".
          const std::string target = archive + name.substr(source_archive.size());
          bool stopped = false;
          std::string partial;
          if (Common::Error failed = CopyFile(from_fd.Get(), name, to_fd.Get(), target, stop_, stopped, partial);
              failed.IsFailure()) {
            discard();
            return failed;
          }
          if (stopped) {
            discard();
            return MakeCancelledResult(GetID(), context);
          }
          ready.emplace_back(partial, target);
        }
        for (size_t put = 0; put < ready.size(); ++put) {
          const auto& [partial, target] = ready[put];
          if (renameat(to_fd.Get(), partial.c_str(), to_fd.Get(), target.c_str()) != 0) {
            // Saved first, because the unlinks that follow may overwrite errno. They begin at the
            // failed entry: the entries before it were renamed and have no partial name left.
            const int reason = errno;
            for (size_t left = put; left < ready.size(); ++left) unlinkat(to_fd.Get(), ready[left].first.c_str(), 0);
            return PosixFailure(kStagingCopyCode, "The copy \"" + target + "\" cannot be put in place.", reason,
                                COMMON_ERROR_LOCATION());
          }
          copied[index - 1].push_back(Common::MakeU16String(FileUri(Join(to, target)).c_str()));
        }
        // The renames change the folder, not the files, so the folder is flushed for the new
        // names. The contents were flushed before the renames, so a new name does not stand for
        // unwritten data.
        fsync(to_fd.Get());
      }
    }
    context.SetResult(*ResponseUnit(copied));
    return Common::Success;
  }

  // Returns at once; the running copy sees the flag at its next piece, removes the partials of the
  // current stage and ends with the cancelled result.
  void OnCancel() override { stop_.Raise(); }

 private:
  // Fixed when the command is made. Only the stop flag changes afterwards, which is why a cancel
  // from another thread needs no lock.
  const Vesk::Dto::BackupPlan plan_;
  const bool after_backup_;
  const Common::Error read_failure_;
  StopFlag stop_;
};

// Checks each stream file of the archive as a restore would read it (every chunk through the
// restore engine, every byte of content read), writing nothing.
class ValidationCommand final : public Vum::CommandBase {
 public:
  ValidationCommand(Common::String location, Common::String archive)
      : location_(std::move(location)), archive_(std::move(archive)) {}

  Common::String GetDescription() const override { return u"Reads every item of an archive as a restore would."; }
  Common::Guid GetID() const override { return Parse(kValidationCommandId); }
  Common::String GetName() const override { return u"Archive validation"; }

  Common::Error SafeExecute(Vum::ActivityContext& context) override {
    std::string folder;
    std::vector<std::string> paths;
    if (Common::Error found = FindArchive(location_, archive_, folder, paths); found.IsFailure()) return found;
    COMMON_LOG(Common::kLogInformation, "Validating the archive %s at %s", ConvertToUtf8(archive_).c_str(),
               folder.c_str());
    size_t n = 0;
    for (const std::string& path : paths) {
      if (stop_.IsRaised()) return MakeCancelledResult(GetID(), context);
      StopCallback callback(stop_);
      const Common::Error checked = FolderStream::VerifyFolderStream(path, &callback);
      // Asked before the result is looked at: a check cut short by the stop may have failed for
      // that reason alone, and the command must then end as cancelled and not report an archive
      // that does not restore.
      if (stop_.IsRaised()) return MakeCancelledResult(GetID(), context);
      if (checked.IsFailure()) {
        COMMON_LOG(Common::kLogFailure, "Restoring %s failed: %s", path.c_str(),
                   Common::Error::GetDescriptionUtf8(checked).c_str());
        return Wrapped(kValidationRestoreCode, "The archive file \"" + path + "\" does not restore.", checked,
                       COMMON_ERROR_LOCATION());
      }
      // Counted after the file has passed, so three files report 1, 2 and 3 of 3, and the full
      // count is reached only when every file has been read. The first file that fails ends the
      // command.
      ReportProgress(context, ++n, paths.size());
    }
    return Common::Success;
  }

  void OnCancel() override { stop_.Raise(); }

 private:
  // `done` of `total` stream files checked, as a "Core::Progress" record.
  static void ReportProgress(Vum::ActivityContext& context, size_t done, size_t total) {
    const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
    std::unique_ptr<Lyx::Construction::Unit> progress = factory.CreateComposite();
    Lyx::Util::AddTrait(*progress, "Is", factory.CreateString(u"Core::Progress"), factory);
    Lyx::Util::AddProperty(*progress, "Current", factory.CreateDWord(static_cast<uint32_t>(done)), factory);
    Lyx::Util::AddProperty(*progress, "Total", factory.CreateDWord(static_cast<uint32_t>(total)), factory);
    context.SetProgress(*progress);
  }

  const Common::String location_;
  const Common::String archive_;
  StopFlag stop_;
};

// Reads through the entries of each stream file of the archive named by one URI, which carries
// both the storage location and, in its query, the archive name. The entry counts go to the log;
// no result is set.
class ReindexCommand final : public Vum::CommandBase {
 public:
  explicit ReindexCommand(Common::String archive_uri) : archive_uri_(std::move(archive_uri)) {}

  Common::String GetDescription() const override { return u"Reads the index of an archive."; }
  Common::Guid GetID() const override { return Parse(kReindexCommandId); }
  Common::String GetName() const override { return u"Archive re-index"; }

  Common::Error SafeExecute(Vum::ActivityContext& context) override {
    StorageUriAndLocator parts;
    // The URI is taken apart only when the command runs, and the exception is turned into a
    // returned error, so a bad URI fails the command in the same way as its other errors.
    try {
      parts = GetStorageUriAndHelper(archive_uri_);
    } catch (const Common::Error& error) {
      return Wrapped(kArchiveLocationCode, "The archive URI cannot be read.", error, COMMON_ERROR_LOCATION());
    }
    const auto name = parts.Locator.Query.find(u"archive_name");
    const Common::String archive = name == parts.Locator.Query.end() ? Common::String() : name->second;
    std::string folder;
    std::vector<std::string> paths;
    if (Common::Error found = FindArchive(parts.StorageUri, archive, folder, paths); found.IsFailure()) {
      // A stage that has no file of the archive yet (its first backup) has no index to read.
      if (found.GetCode() != kArchiveMissingCode) return found;
      COMMON_LOG(Common::kLogInformation, "The archive \"%s\" has no file at \"%s\" yet: nothing to re-index",
                 ConvertToUtf8(archive).c_str(), folder.c_str());
      return Common::Success;
    }
    for (const std::string& path : paths) {
      // The check below takes no callback, so a stop is noticed between files and not within one.
      if (stop_.IsRaised()) return MakeCancelledResult(GetID(), context);
      uint64_t entries = 0;
      const Common::Error checked = FolderStream::CheckFolderStream(path, entries);
      if (checked.IsFailure()) {
        return Wrapped(kArchiveDamagedCode, "The archive file \"" + path + "\" is damaged.", checked,
                       COMMON_ERROR_LOCATION());
      }
      COMMON_LOG(Common::kLogInformation, "The archive file %s holds %llu entries", path.c_str(),
                 static_cast<unsigned long long>(entries));
    }
    return Common::Success;
  }

  void OnCancel() override { stop_.Raise(); }

 private:
  const Common::String archive_uri_;
  StopFlag stop_;
};

}  // namespace

Common::Error LocalFolderOf(const Common::String& location, std::string& folder) {
  const std::string text = ConvertToUtf8(location);
  const Common::Error refused = Failure(
      kArchiveLocationCode, "The location \"" + text + "\" is no local folder: give an absolute path or a file URI.",
      COMMON_ERROR_LOCATION());
  if (!FolderStream::LocalFolderPath(text, folder)) return refused;
  return Common::Success;
}

Common::Error ListArchiveFiles(const std::string& folder, const std::string& archive, std::vector<std::string>& names) {
  names.clear();
  if (!FolderStream::IsEntryName(archive)) {
    return Failure(kArchiveLocationCode, "The archive name \"" + archive + "\" is no single entry name.",
                   COMMON_ERROR_LOCATION());
  }
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    // A folder that is not there yet holds no files, so this is an empty list and no failure;
    // FindArchive decides what emptiness means.
    if (errno == ENOENT) return Common::Success;
    return PosixFailure(kArchiveMissingCode, "The folder \"" + folder + "\" cannot be read.", errno,
                        COMMON_ERROR_LOCATION());
  }
  DIR* listing = fdopendir(fd);
  if (listing == nullptr) {
    // Until fdopendir succeeds the descriptor is still this function's to close, and errno is
    // saved because close may change it. After success the listing owns it, and closedir closes
    // both.
    const int reason = errno;
    close(fd);
    return PosixFailure(kArchiveMissingCode, "The folder \"" + folder + "\" cannot be read.", reason,
                        COMMON_ERROR_LOCATION());
  }
  std::vector<std::pair<uint64_t, std::string>> found;
  while (const dirent* entry = readdir(listing)) {
    const std::string name(entry->d_name);
    const uint64_t number = FileNumber(name, archive);
    if (number == 0) continue;
    struct stat status;
    // Links are not followed, so a link or folder with a matching name is left out, in line with
    // CopyFile, which opens without following links.
    if (fstatat(dirfd(listing), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)) {
      found.emplace_back(number, name);
    }
  }
  closedir(listing);
  // Sorted by the number, not the text: file 2 comes before file 10, where plain name order would
  // put "disk-10.chunks" first.
  std::sort(found.begin(), found.end());
  for (auto& [number, name] : found) names.push_back(std::move(name));
  return Common::Success;
}

Common::Error CopyContent(int from_fd, int to_fd, const std::string& name, const std::function<bool()>& stop,
                          bool& stopped, CopyMethod& method) {
  stopped = false;
  // Asked before the clone too, so a flag raised earlier leaves the target untouched. In every
  // stopped case the return is success and `stopped` tells it apart from a finished copy.
  if (stop()) {
    stopped = true;
    return Common::Success;
  }
  // Set before each attempt, so on return `method` names the last way tried, and after a success
  // the one that finished the copy. A clone shares the source's blocks and is tried first; any
  // failure of it only leads to the next way.
  method = CopyMethod::kClone;
  if (CloneInto(to_fd, from_fd) == 0) return Common::Success;
  method = CopyMethod::kCopyRange;
  off_t copied = 0;
  for (;;) {
    if (stop()) {
      stopped = true;
      return Common::Success;
    }
    // Goes piece by piece until a call returns 0, the end of the source. A file of 20 MiB can take
    // pieces of 8, 8 and 4 MiB and then the 0; `copied` is 0, 8 and 16 MiB at the three writeback
    // hints. It serves those hints only, and counts from the start of the target, which must be at
    // offset 0 on entry.
    const ssize_t put = CopyRange(from_fd, to_fd, kCopyPiece);
    if (put > 0) {
      // The piece's writeback starts now, so that the file's flush waits for little more than
      // the last piece; a hint only, whose failure the flush reports.
      (void)sync_file_range(to_fd, copied, put, SYNC_FILE_RANGE_WRITE);
      copied += put;
      continue;
    }
    if (put == 0) return Common::Success;
    if (errno == EINTR) continue;
    // Only answers that mean this pair of files cannot be copied this way lead on to read and
    // write. Others, such as an input error or a full device, end the copy, as a slower way would
    // meet them too.
    if (!CopyRangeUnsupported(errno)) return ContentFailure(name, "copying", errno);
    break;
  }
  method = CopyMethod::kReadWrite;
  return CopyByReadAndWrite(from_fd, to_fd, name, stop, stopped);
}

namespace Detail {
// Takes errno values, 0 for no failure. EOPNOTSUPP for both makes a copy go through read and
// write; 0 for the second with EOPNOTSUPP for the first makes it go through copy_file_range. The
// values hold for the whole process until they are set again.
void SetFastCopyFailures(int clone_errno, int copy_range_errno) noexcept {
  g_clone_fails.store(clone_errno, std::memory_order_relaxed);
  g_copy_range_fails.store(copy_range_errno, std::memory_order_relaxed);
}
}  // namespace Detail

StagingFactory::StagingFactory() : BaseCommandFactory({Parse(kStagingCommandId), "default_queue", 0, u"Business"}) {}

std::unique_ptr<Vum::Command> StagingFactory::CreateCommandFromArgument(const Lyx::View::Unit& argument) {
  Vesk::Dto::BackupPlan plan;
  Common::Error failure;
  bool after_backup = false;
  // An argument of another kind, or one without these properties, still gives a command: its plan
  // is empty and it does not count as after a backup, so it copies nothing.
  if (Lyx::Util::IsComposite(argument)) {
    if (const Lyx::View::Property* run_type = Lyx::Util::FindProperty(argument, "RunType")) {
      after_backup = ReadArgumentText(run_type->GetValue(), "StagingRunType") == u"STAGING_RUN_TYPE_AFTER_BACKUP";
    }
    if (const Lyx::View::Property* unit = Lyx::Util::FindProperty(argument, "BackupPlan")) {
      try {
        Vesk::Backup::ReadBackupPlanFromUnit(unit->GetValue(), plan, Factory());
      } catch (const Common::Error& error) {
        // Kept and not thrown on, so the factory still returns a command and the failure becomes
        // that command's result.
        failure = error;
      }
    }
  }
  return std::make_unique<StagingCommand>(std::move(plan), after_backup, std::move(failure));
}

ValidationFactory::ValidationFactory()
    : BaseCommandFactory({Parse(kValidationCommandId), "default_queue", 0, u"Business"}) {}

std::unique_ptr<Vum::Command> ValidationFactory::CreateCommandFromArgument(const Lyx::View::Unit& argument) {
  // The texts are passed on unchecked; FindArchive judges the location and the archive name when
  // the command runs.
  return std::make_unique<ValidationCommand>(ReadArgumentText(argument, "LocationUri"),
                                             ReadArgumentText(argument, "ArchiveName"));
}

ReindexFactory::ReindexFactory() : BaseCommandFactory({Parse(kReindexCommandId), "default_queue", 0, u"Business"}) {}

std::unique_ptr<Vum::Command> ReindexFactory::CreateCommandFromArgument(const Lyx::View::Unit& argument) {
  return std::make_unique<ReindexCommand>(ReadArgumentText(argument, "ArchiveUri"));
}

}  // namespace PlatformStandin
