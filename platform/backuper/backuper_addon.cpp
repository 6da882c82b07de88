// A backuper module beside ours: one addon that offers a backuper of folders. A process writes
// each folder of its plan, entry by entry, into a chunk stream file at the first stage's local
// location, reports the archive and its slices, publishes the folder as an item and writes the
// folder's progress; the addon's control makes its steps fail and records them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/common/dynamic_caster.h"
#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/file_object.h"
#include "core/common/uri/log_text.h"
#include "core/common/uri/utils.h"
#include "core/file/name_encoding.h"
#include "core/file/chunk_stream.h"
#include "core/file/unix/posix_backup.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/common/vum/command/activity_context.h"
#include "enterprise/common/vum/command/cancel_handler.h"
#include "enterprise/common/zud/entry_point.h"
#include "enterprise/common/zud/service_holder.h"
#include "enterprise/common/zud/synchronous_data_store.h"
#include "enterprise/managers/vesk/backupers/backup_command/backuper.h"
#include "enterprise/managers/vesk/backupers/backup_command/item_progress.h"
#include "enterprise/managers/vesk/qeb/common/item.h"
#include "enterprise/nrv/common/event_handler.h"
#include "platform/addon.h"
#include "platform/backuper/folder_stream.h"
#include "platform/backuper_control.h"

namespace {

constexpr uint32_t kNotLocalCode = 0x0fff0201;     // a location that is no local folder
constexpr uint32_t kBadPlanCode = 0x0fff0202;      // a plan the backuper cannot take
constexpr uint32_t kHostFailureCode = 0x0fff0204;  // a host callback threw something else
constexpr uint32_t kChangedCode = 0x0fff0205;      // entries changed while they were read
// Changed entries a failure names; the rest are counted.
constexpr size_t kNamedChanges = 20;
// Tries of a free name for a partial or a finished stream file.
constexpr unsigned kNameTries = 10000;

// Shared by the addon and what it made, which may outlive it.
struct Journal {
  // Guards the fields below. It is not recursive, so code that holds it must not call Record or
  // Read. It is mutable so that Read can stay const.
  mutable std::mutex lock;
  std::vector<std::string> records;
  uint32_t fail_create = 0;
  uint32_t fail_run = 0;
  size_t fail_entry = 0;
  uint32_t fail_entry_code = 0;
  bool direct = false;
  PlatformStandin::BackuperControl::EntryObserver observer;
  PlatformStandin::BackuperControl::StepObserver step_observer;
  size_t shutdowns = 0;
  Common::Guid item_instance;

  // The line is taken by value, so the caller builds it before the lock is taken and it is merely
  // moved in under the lock.
  void Record(std::string line) {
    std::lock_guard<std::mutex> hold(lock);
    records.push_back(std::move(line));
  }
  // Copies one field, chosen by member pointer, while the lock is held. Observers are fetched this
  // way and called after the lock is released, so an observer may itself call the addon's control
  // without a deadlock.
  template <typename T>
  T Read(T Journal::*member) const {
    std::lock_guard<std::mutex> hold(lock);
    return this->*member;
  }
};

Common::Error Failure(uint32_t code, const std::string& text, const Common::ErrorLocation& location) {
  return Common::Error(code, text.c_str(), location);
}

// Callers pass errno as a value because any later system call, even a close while cleaning up, may
// overwrite it.
Common::Error PosixFailure(uint32_t code, int errno_value, const Common::ErrorLocation& location) {
  Common::Error error = FileError::Make(code, location);
  error.AddPosixError(errno_value);
  return error;
}

// The folder of a local location: an absolute path, or a file URI without a host (or with
// "localhost"), percent-decoded. Anything else is refused.
Common::Error LocalFolderOf(const Common::String& location, std::string& folder) {
  if (FolderStream::LocalFolderPath(ConvertToUtf8(location), folder)) return Common::Success;
  return Failure(kNotLocalCode,
                 "The location \"" + UriUtils::WithoutPasswordUtf8(location) +
                     "\" is no local folder: give an absolute path or a file URI of one.",
                 COMMON_ERROR_LOCATION());
}

// The root folder already ends in a slash: "/" and "a" give "/a", while "/b" and "a" give "/b/a".
std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? folder + name : folder + "/" + name;
}

class CancelFlag final : public Vum::CancelHandler {
 public:
  explicit CancelFlag(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  Common::Error Cancel(const Common::Error&) override {
    // The exchange lets the first call alone write the journal line, however often Cancel is
    // called. The flag is never cleared; each Run makes a new one.
    if (!cancelled_.exchange(true)) journal_->Record("Cancel");
    return Common::Success;
  }
  bool IsSet() const { return cancelled_.load(); }

 private:
  std::shared_ptr<Journal> journal_;
  std::atomic<bool> cancelled_{false};
};

Common::Error CancelledError() {
  return Failure(FileError::kCancelled, "The folder backup was cancelled.", COMMON_ERROR_LOCATION());
}

// A descriptor closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) noexcept : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  // Leaves -1 in the source, which its destructor skips, so the descriptor is closed once.
  // Declaring the moves also removes copying, which would close it twice.
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int Get() const noexcept { return fd_; }

 private:
  int fd_;
};

// The largest size_t, which cannot be an index into the entries, so it marks the backed-up folder
// itself, which has no Entry of its own.
constexpr size_t kRootFolder = static_cast<size_t>(-1);

// One entry under the backed-up folder as the walk saw it: the folder entry that lists it
// (kRootFolder for the folder itself), its local name, its path relative to the folder and
// its fstatat. A folder's descendants follow it directly, up to `end`.
struct Entry {
  size_t folder = kRootFolder;
  std::string name;
  std::u16string relative;
  struct stat seen {};
  // One past the last descendant, set by Walk when the folder is exhausted; it stays 0 for
  // anything that is no folder. With folder "a" at index 0 holding entries 1 and 2, its end is 3;
  // an empty folder at index 5 has 6.
  size_t end = 0;
};

// What opening a folder with O_DIRECTORY and O_NOFOLLOW gives when the name has vanished or now
// belongs to a link or another kind of entry. These count as a change of the folder, not as a
// failure to read it.
bool IsGone(int error) { return error == ENOENT || error == ELOOP || error == ENOTDIR; }

// The names in the folder open at `fd` ("." and ".." left out), sorted by their bytes.
Common::Error ListNames(int fd, std::vector<std::string>& names) {
  // closedir closes the descriptor its stream was made from, so the stream gets a duplicate and
  // `fd` stays open for the caller.
  const int listing = dup(fd);
  if (listing < 0) return PosixFailure(FileError::kOpenFailed, errno, COMMON_ERROR_LOCATION());
  DIR* stream = fdopendir(listing);
  if (stream == nullptr) {
    const int saved = errno;
    close(listing);
    return PosixFailure(FileError::kOpenFailed, saved, COMMON_ERROR_LOCATION());
  }
  // A duplicate shares its read position with the original, so an earlier listing could have left
  // it at the end.
  rewinddir(stream);
  for (;;) {
    // readdir returns null both at the end and on an error, and sets errno only for the error.
    // Clearing it before each call tells the two apart; the value is saved after the loop before
    // closedir can change it.
    errno = 0;
    const dirent* entry = readdir(stream);
    if (entry == nullptr) break;
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  const int failed = errno;
  closedir(stream);
  if (failed != 0) return PosixFailure(FileError::kReadIncomplete, failed, COMMON_ERROR_LOCATION());
  // readdir gives no particular order; sorting makes the entry order, and so the numbers FailEntry
  // counts by, repeatable for the same folder.
  std::sort(names.begin(), names.end());
  return Common::Success;
}

// Opens the folder `name` of the folder open at `parent` without following a link; it must be
// the folder `seen` describes. `changed` (and nothing open) when it is gone or another entry now.
Common::Error OpenFolder(int parent, const char* name, const struct stat& seen, Descriptor& opened, bool& changed) {
  changed = false;
  const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (IsGone(errno)) {
      changed = true;
      return Common::Success;
    }
    return PosixFailure(FileError::kOpenFailed, errno, COMMON_ERROR_LOCATION());
  }
  Descriptor held(fd);
  struct stat status;
  if (fstat(fd, &status) != 0) return PosixFailure(FileError::kReadFailed, errno, COMMON_ERROR_LOCATION());
  // Another folder may have taken the name between the caller's fstatat and this open. Device and
  // inode together identify the folder, so a mismatch is reported as a change, and `held` closes
  // the descriptor on the way out.
  if (!S_ISDIR(status.st_mode) || status.st_dev != seen.st_dev || status.st_ino != seen.st_ino) {
    changed = true;
    return Common::Success;
  }
  opened = std::move(held);
  return Common::Success;
}

// Walks the folder open at `root` by descriptors: every entry under it, each folder directly
// before what it holds (pre-order), names in byte order within a folder. Only the folders on
// the way down are open at a time. Entries found changed or gone while walked go to `changed`.
Common::Error Walk(int root, std::vector<Entry>& entries, std::vector<std::u16string>& changed) {
  struct Level {
    Descriptor fd;
    size_t folder;  // its entry, or kRootFolder
    std::vector<std::string> names;
    size_t next = 0;
  };
  std::vector<Level> levels;
  {
    // Duplicates the descriptor because each level closes its own, while `root` stays with the
    // caller.
    Level top{Descriptor(dup(root)), kRootFolder, {}, 0};
    if (top.fd.Get() < 0) return PosixFailure(FileError::kOpenFailed, errno, COMMON_ERROR_LOCATION());
    if (Common::Error listed = ListNames(top.fd.Get(), top.names); listed.IsFailure()) return listed;
    levels.push_back(std::move(top));
  }
  while (!levels.empty()) {
    Level& level = levels.back();
    // All descendants of this folder have been appended by now, so the current size is the index
    // just past them.
    if (level.next == level.names.size()) {
      if (level.folder != kRootFolder) entries[level.folder].end = entries.size();
      levels.pop_back();
      continue;
    }
    Entry entry;
    entry.folder = level.folder;
    // `next` moves on before any of the `continue` paths below, so an entry that is skipped is not
    // visited again.
    entry.name = level.names[level.next++];
    const std::u16string name = ConvertLocalToUnicode(entry.name.c_str());
    // Parents are referred to by index, since pointers into `entries` would break when the vector
    // grows. Below folder "docs" the name "a.txt" becomes "docs/a.txt"; directly under the root it
    // stays "a.txt".
    const std::u16string base = level.folder == kRootFolder ? std::u16string() : entries[level.folder].relative;
    entry.relative = base.empty() ? name : base + u"/" + name;
    if (name.empty()) {
      return Failure(FolderStream::kMalformedCode, "An entry name cannot be converted.", COMMON_ERROR_LOCATION());
    }
    // Describes a link itself and not its target, so links are recorded as entries and never
    // descended into.
    if (fstatat(level.fd.Get(), entry.name.c_str(), &entry.seen, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return PosixFailure(FileError::kReadFailed, errno, COMMON_ERROR_LOCATION());
      changed.push_back(entry.relative);  // listed, then gone
      continue;
    }
    if (!S_ISDIR(entry.seen.st_mode)) {
      entries.push_back(std::move(entry));
      continue;
    }
    Descriptor folder;
    bool gone = false;
    if (Common::Error opened = OpenFolder(level.fd.Get(), entry.name.c_str(), entry.seen, folder, gone);
        opened.IsFailure()) {
      return opened;
    }
    if (gone) {
      changed.push_back(entry.relative);
      continue;
    }
    // The size is read before the folder's entry is pushed, so it is the index that entry is about
    // to get. The level goes on the stack last because that push may move the levels and leave
    // `level` dangling.
    Level inner{std::move(folder), entries.size(), {}, 0};
    if (Common::Error listed = ListNames(inner.fd.Get(), inner.names); listed.IsFailure()) return listed;
    entries.push_back(std::move(entry));
    levels.push_back(std::move(inner));
  }
  return Common::Success;
}

// The failure that names the entries that changed while the run read them.
Common::Error ChangedFailure(const std::string& root, const std::vector<std::u16string>& changed) {
  std::string text = "The folder \"" + root + "\" changed while it was backed up; these entries were not what the " +
                     "walk saw or changed while read:";
  for (size_t i = 0; i < changed.size() && i < kNamedChanges; ++i) text += " \"" + ConvertToUtf8(changed[i]) + "\"";
  if (changed.size() > kNamedChanges) text += " and " + std::to_string(changed.size() - kNamedChanges) + " more";
  return Failure(kChangedCode, text + ".", COMMON_ERROR_LOCATION());
}

// Percent by bytes of one item, and its road: the progress callback or the store.
class ItemProgressWriter {
 public:
  ItemProgressWriter(const Vesk::Qeb::ItemKey& key, bool direct, Vesk::Backup::ProgressCallback& callback,
                     const Zud::ServiceHolder& store, const Common::Guid& activity)
      : key_(key), direct_(direct), callback_(callback), store_(store), record_(Lyx::GetDefaultUnitFactory()) {
    // Set through the record's own key, which keeps the traits that make "Key" the stored key.
    Vesk::Dto::ItemProgressKey record_key = record_.GetKey();
    record_key.SetActivityID(activity);
    record_key.SetItemKey(key);
  }

  void Start() {
    if (direct_) return callback_.StartItem(key_);
    Write();
  }
  // Reports `percent` when it is above the last one reported.
  void Report(uint32_t percent) {
    // Progress only rises, and repeated values cost no call or store write. As the last value
    // starts at 0, a report of 0 is dropped too.
    if (percent <= last_) return;
    last_ = percent;
    if (direct_) return callback_.ReportItemProgress(key_, percent);
    record_.SetProgress(percent);
    Write();
  }
  void Finish(const Common::Error& result) {
    if (direct_) return callback_.FinishItem(key_, result);
    record_.SetCompletionResult(result);
    Write();
  }

 private:
  void Write() { Zud::StoreOrUpdate(store_, CORE_ENTRY_POINT(), record_.Branch()); }

  Vesk::Qeb::ItemKey key_;
  bool direct_;
  Vesk::Backup::ProgressCallback& callback_;
  Zud::ServiceHolder store_;
  Vesk::Dto::ItemProgress record_;
  uint32_t last_ = 0;
};

// The chunk writer's callback: the running total of the entry, and the cancel flag.
class EntryCallback final : public OperationCallback {
 public:
  // Holds a reference to the cancel flag and is made anew for each entry, so the byte count given
  // to Progress starts over with each one; the caller's function adds what earlier entries took.
  EntryCallback(const CancelFlag& cancel, std::function<void(uint64_t)> progress)
      : cancel_(cancel), progress_(std::move(progress)) {}
  void Progress(uint64_t bytes) override { progress_(bytes); }
  bool IsCancelled() override { return cancel_.IsSet(); }
  uint32_t AskOnError(const Common::Error&, const char16_t*) override { return 0; }

 private:
  const CancelFlag& cancel_;
  std::function<void(uint64_t)> progress_;
};

// A stream file being written under a partial name of the location; destroying it before
// Commit removes it.
class PartialFile {
 public:
  explicit PartialFile(int folder_fd) : folder_fd_(folder_fd) {}
  ~PartialFile() {
    if (fd_ >= 0) close(fd_);
    if (!name_.empty()) unlinkat(folder_fd_, name_.c_str(), 0);
  }
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  // A new inode under the first free partial name.
  Common::Error Create(const std::string& archive) {
    for (unsigned n = 1; n <= kNameTries; ++n) {
      const std::string name = "." + archive + "." + std::to_string(n) + ".partial";
      // O_EXCL makes an existing name fail with EEXIST instead of opening it. For the archive
      // "docs" the first try is ".docs.1.partial", and if that is taken, ".docs.2.partial". Any
      // other error ends the search at once.
      const int fd = openat(folder_fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd >= 0) {
        fd_ = fd;
        name_ = name;
        return Common::Success;
      }
      if (errno != EEXIST) return PosixFailure(FileError::kCreateFailed, errno, COMMON_ERROR_LOCATION());
    }
    return FileError::Make(FileError::kExists, COMMON_ERROR_LOCATION());
  }
  int Descriptor() const { return fd_; }

  // Closes the file and gives it the first free name "<archive>-<n>.chunks", never replacing
  // an entry; the partial name goes.
  Common::Error Commit(const std::string& archive, std::string& final_name) {
    const int fd = fd_;
    // Cleared before the close, so the destructor does not close the same number again even when
    // this close fails. The name stays set, so a failed commit still removes the partial file.
    fd_ = -1;
    if (close(fd) != 0) return PosixFailure(FileError::kWriteFailed, errno, COMMON_ERROR_LOCATION());
    for (unsigned n = 1; n <= kNameTries; ++n) {
      const std::string name = archive + "-" + std::to_string(n) + ".chunks";
      // linkat fails with EEXIST when the name is taken, whereas a rename would replace the entry.
      // Archive "docs" becomes "docs-1.chunks", or "docs-2.chunks" if the first exists. The
      // finished content appears under its name in one step, and the partial name is removed after
      // that.
      if (linkat(folder_fd_, name_.c_str(), folder_fd_, name.c_str(), 0) == 0) {
        unlinkat(folder_fd_, name_.c_str(), 0);
        name_.clear();
        final_name = name;
        return Common::Success;
      }
      if (errno != EEXIST) return PosixFailure(FileError::kRenameFailed, errno, COMMON_ERROR_LOCATION());
    }
    return FileError::Make(FileError::kExists, COMMON_ERROR_LOCATION());
  }

 private:
  int folder_fd_;
  int fd_ = -1;
  std::string name_;
};

// The slices a run has made, by name in the location's folder; those not kept by the time
// it goes are removed.
class WrittenSlices {
 public:
  explicit WrittenSlices(int folder_fd) : folder_fd_(folder_fd) {}
  ~WrittenSlices() {
    for (size_t i = kept_; i < names_.size(); ++i) unlinkat(folder_fd_, names_[i].c_str(), 0);
  }
  WrittenSlices(const WrittenSlices&) = delete;
  WrittenSlices& operator=(const WrittenSlices&) = delete;

  void Add(std::string name) { names_.push_back(std::move(name)); }
  size_t Count() const { return names_.size(); }
  const std::string& Name(size_t i) const { return names_[i]; }
  // The first `count` slices stay.
  void KeepFirst(size_t count) { kept_ = std::max(kept_, count); }

 private:
  int folder_fd_;
  std::vector<std::string> names_;
  size_t kept_ = 0;
};

// Run works in two phases: it first writes a slice for every item and then reports them in the
// same order, so the event handler hears of nothing while a later item can still fail. The context
// and the progress callback are held by reference and must outlive the process.
class FolderProcess final : public Vesk::Backup::BackupProcess {
 public:
  FolderProcess(std::shared_ptr<Journal> journal, std::vector<Vesk::Qeb::ItemKey> items, Common::String location,
                std::string folder, std::string archive, Vum::ActivityContext& context,
                Vesk::Backup::ProgressCallback& progress)
      : journal_(std::move(journal)),
        items_(std::move(items)),
        location_(std::move(location)),
        folder_(std::move(folder)),
        archive_(std::move(archive)),
        context_(context),
        progress_(progress) {}

  Common::Error Run(NRV::EventHandler& handler) override {
    journal_->Record("Run");
    try {
      if (const uint32_t code = journal_->Read(&Journal::fail_run); code != 0) {
        return Failure(code, "The backuper failed in Run.", COMMON_ERROR_LOCATION());
      }
      // Declared before the scope that refers to it, so the flag is destroyed after that scope has
      // ended.
      CancelFlag cancel(journal_);
      const Vum::CancelHandlerScope scope(context_, cancel);
      // Partial files and slices are created, linked and removed relative to this descriptor, so
      // they all land in the folder opened here even if its path is renamed during the run.
      const Descriptor folder(open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (folder.Get() < 0) return PosixFailure(FileError::kOpenFailed, errno, COMMON_ERROR_LOCATION());
      const Runtime::ServiceHolder services(&context_.GetServices());
      // The item instance and the kind of progress are read once here, so a change made through
      // the control during a run takes effect with the next Run.
      const RunState run{handler,
                         cancel,
                         folder.Get(),
                         Zud::MakeServiceHolder(services),
                         context_.GetActivityId(),
                         ItemAttributes(journal_->Read(&Journal::item_instance), context_.GetEnvironment()),
                         journal_->Read(&Journal::direct)};
      // Declared after the folder's descriptor and so destroyed before it; its destructor needs
      // that descriptor open to unlink.
      WrittenSlices slices(folder.Get());
      std::vector<std::unique_ptr<ItemProgressWriter>> progress;
      Common::Error result;
      for (const Vesk::Qeb::ItemKey& item : items_) {
        journal_->Record("Item " + ConvertToUtf8(item.GetLocalID()));
        Publish(item, run);
        auto writer = std::make_unique<ItemProgressWriter>(item, run.direct, progress_, run.store, run.activity);
        writer->Start();
        std::string slice;
        result = WriteSlice(ConvertToUtf8(item.GetLocalID()), run, *writer, slice);
        // The failing item's writer is not yet in `progress`, so it is finished here and the
        // earlier ones below. If the second of three items fails, the second is finished here,
        // then the first with the same error, and the third was never started.
        if (result.IsFailure()) {
          writer->Finish(result);
          break;
        }
        slices.Add(slice);
        progress.push_back(std::move(writer));
      }
      // Nothing is reported of a run that failed or was cancelled, and its slices go.
      if (result.IsSuccess() && cancel.IsSet()) result = CancelledError();
      if (result.IsFailure()) {
        for (const auto& writer : progress) writer->Finish(result);
        return result;
      }
      for (size_t i = 0; i < slices.Count(); ++i) {
        const std::string stream_path = Join(folder_, slices.Name(i));
        journal_->Record("Slice " + stream_path);
        NRV::ArchiveEventInfo event;
        event.Uri = location_;
        event.Attributes["StreamPath"] = Common::MakeU16String(stream_path.c_str());
        try {
          if (!archive_reported_) {
            // Set before the call, so an ArchiveCreated that throws is not repeated if the process
            // runs again. The archive event carries the path of the first slice.
            archive_reported_ = true;
            run.handler.ArchiveCreated(event);
          }
          run.handler.SliceCreated(event);
        } catch (const Common::Error& error) {
          // The handler has seen this slice: it stays; those after it go.
          slices.KeepFirst(i + 1);
          // Items before `i` have already finished with success. If the handler throws at the
          // second of three slices, the second and third finish with its error, and the third
          // slice's file is removed.
          for (size_t j = i; j < progress.size(); ++j) progress[j]->Finish(error);
          return error;
        }
        // Kept before the progress calls, which may throw: the handler already knows the slice, so
        // its file must outlast such a failure.
        slices.KeepFirst(i + 1);
        progress[i]->Report(100);
        progress[i]->Finish(Common::Success);
      }
      return Common::Success;
    } catch (const Common::Error& error) {
      return error;
    } catch (const std::exception& error) {
      return Failure(kHostFailureCode, std::string("The folder backup failed: ") + error.what(),
                     COMMON_ERROR_LOCATION());
    }
  }

  // Builds {"FolderBackup": {"Location": ..., "Items": n}}. The inner unit must be complete before
  // it is moved into the outer one.
  void CollectDetails(Vesk::Backup::BackupDetails& details) override {
    journal_->Record("Details");
    const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
    std::unique_ptr<Lyx::Construction::Unit> backup = factory.CreateComposite();
    Lyx::Util::AddProperty(*backup, "Location", factory.CreateString(location_), factory);
    Lyx::Util::AddProperty(*backup, "Items", factory.CreateDWord(static_cast<unsigned int>(items_.size())), factory);
    std::unique_ptr<Lyx::Construction::Unit> unit = factory.CreateComposite();
    Lyx::Util::AddProperty(*unit, "FolderBackup", std::move(backup), factory);
    details.AddDetails(*unit);
  }

 private:
  // What every item of one run shares. The handler and the cancel flag are references, and the
  // descriptor is borrowed from Run's locals, so the struct must not outlive that call.
  struct RunState {
    NRV::EventHandler& handler;
    const CancelFlag& cancel;
    int folder_fd;
    Zud::ServiceHolder store;
    Common::Guid activity;
    std::shared_ptr<const Lyx::View::Unit> attributes;  // null without an instance
    bool direct;
  };

  // {"InstanceID": `chosen`} unless it is null, else {"InstanceID": the environment's}, or null
  // when it has none.
  static std::shared_ptr<const Lyx::View::Unit> ItemAttributes(const Common::Guid& chosen,
                                                               const std::shared_ptr<const Lyx::View::Unit>& environment) {
    // The pointer refers either to `chosen` or to a value inside the environment. The instance
    // chosen through the control wins; a null Guid there means none was chosen. A missing property
    // or a null value leaves the item without attributes.
    const Common::Guid* instance = chosen == Common::Guid() ? nullptr : &chosen;
    if (instance == nullptr && environment != nullptr) {
      if (const Lyx::View::Property* property = Lyx::Util::FindProperty(*environment, "InstanceID")) {
        instance = Lyx::Util::GetValue<Common::Guid>(property->GetValue());
      }
    }
    if (instance == nullptr) return nullptr;
    const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
    std::unique_ptr<Lyx::Construction::Unit> attributes = factory.CreateComposite();
    Lyx::Util::AddProperty(*attributes, "InstanceID", factory.CreateGuid(*instance), factory);
    return attributes;
  }

  void Publish(const Vesk::Qeb::ItemKey& item, const RunState& run) {
    const Common::String path = item.GetLocalID();
    // The item's name is the last part of its path: "/home/docs" is published as "docs", with the
    // full path beside it.
    const size_t slash = path.rfind(u'/');
    const Common::String element = slash == Common::String::npos ? path : path.substr(slash + 1);
    const Vesk::Qeb::ReadOnlyItem published(item, element, {}, path, run.attributes);
    const std::unique_ptr<Lyx::Construction::Unit> unit =
        Vesk::Qeb::Item2Unit(published, Common::String(), Lyx::GetDefaultUnitFactory());
    Zud::StoreOrUpdate(run.store, CORE_ENTRY_POINT(), *unit);
  }

  // Calls the step observer with `step`.
  void Step(const std::string& step) {
    if (const auto observer = journal_->Read(&Journal::step_observer)) observer(step);
  }

  // Walks the folder first, then writes the entries in the walk's order, comparing each with what
  // the walk saw. `slice` is set by the commit at the very end; every earlier return lets
  // PartialFile remove what was written.
  Common::Error WriteSlice(const std::string& root, const RunState& run, ItemProgressWriter& progress,
                           std::string& slice) {
    // The item itself may not be a link: O_NOFOLLOW and O_DIRECTORY make a link or a file fail
    // with ELOOP or ENOTDIR, which is reported as a bad plan, apart from a path that does not
    // exist.
    const Descriptor root_fd(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (root_fd.Get() < 0) {
      if (errno == ENOENT) return PosixFailure(FileError::kNotFound, errno, COMMON_ERROR_LOCATION());
      if (errno == ELOOP || errno == ENOTDIR) {
        return Failure(kBadPlanCode, "The item \"" + root + "\" is no folder.", COMMON_ERROR_LOCATION());
      }
      return PosixFailure(FileError::kOpenFailed, errno, COMMON_ERROR_LOCATION());
    }
    std::vector<Entry> entries;
    std::vector<std::u16string> changed;
    if (Common::Error walked = Walk(root_fd.Get(), entries, changed); walked.IsFailure()) return walked;
    uint64_t total = 0;
    for (const Entry& entry : entries) {
      // Sizes as the walk saw them. A file with several links counts once per name, both here and
      // in `done`, so the two sums stay comparable.
      if (S_ISREG(entry.seen.st_mode)) total += static_cast<uint64_t>(entry.seen.st_size);
    }

    PartialFile file(run.folder_fd);
    if (Common::Error created = file.Create(archive_); created.IsFailure()) return created;
    FolderStream::StreamWriter writer(file.Descriptor());
    if (Common::Error begun = writer.Begin(); begun.IsFailure()) return begun;
    uint64_t done = 0;
    // 100 waits for the finished slice.
    const auto report = [&](uint64_t bytes) {
      // With a total of 400 bytes, 100 give 25 and 400 give 99. Without any file content the total
      // is 0 and nothing is reported until Run sends 100, which also avoids a division by zero.
      if (total != 0) progress.Report(static_cast<uint32_t>(std::min<uint64_t>(bytes * 100 / total, 99)));
    };
    // The open folders from the backed-up one down to the folder of the entry at hand.
    struct Open {
      size_t entry;
      Descriptor fd;
    };
    std::vector<Open> path;
    // The bottom element stands for the backed-up folder and is not popped in the loop, so entries
    // directly under it find their folder here. It owns a duplicate because `root_fd` closes the
    // original.
    path.push_back({kRootFolder, Descriptor(dup(root_fd.Get()))});
    if (path.back().fd.Get() < 0) return PosixFailure(FileError::kOpenFailed, errno, COMMON_ERROR_LOCATION());
    // The first entry of each file with more than one link, by device and inode.
    std::map<std::pair<dev_t, ino_t>, std::u16string> linked;
    size_t number = 0;
    for (size_t index = 0; index < entries.size(); ++index) {
      const Entry& entry = entries[index];
      if (run.cancel.IsSet()) return CancelledError();
      // Pre-order: the entry's folder is on the open path.
      while (path.size() > 1 && path.back().entry != entry.folder) path.pop_back();
      // The parent's descriptor is not on the path, so the name cannot be opened in the right
      // folder; going on would look it up in another one.
      if (path.back().entry != entry.folder) return FileError::Make(FileError::kOpenFailed, COMMON_ERROR_LOCATION());
      // Counts from 1 and starts over with each item, so FailEntry(3, code) fails at the third
      // entry reached in every item. Entries skipped below a changed folder are not counted.
      ++number;
      const std::string relative = ConvertToUtf8(entry.relative);
      journal_->Record("Entry " + relative);
      // Called after the walk and before the entry is read, so what the observer does to the entry
      // on disk meets the comparison with `entry.seen` below.
      if (const auto observer = journal_->Read(&Journal::observer)) observer(relative);
      {
        // The number and the code are read under one lock so that they belong together. The block
        // ends before any of the entry's content is read, which leaves the journal free meanwhile.
        std::lock_guard<std::mutex> hold(journal_->lock);
        if (journal_->fail_entry_code != 0 && journal_->fail_entry == number) {
          return Failure(journal_->fail_entry_code, "The backuper failed at the entry \"" + relative + "\".",
                         COMMON_ERROR_LOCATION());
        }
      }
      if (Common::Error begun = writer.BeginEntry(entry.relative); begun.IsFailure()) return begun;
      const bool multiply_linked = S_ISREG(entry.seen.st_mode) && entry.seen.st_nlink > 1;
      // If "a" and "b" are links to one file, "a" is written with its content and "b" as a hard
      // link to "a". Device and inode are both needed, as inode numbers repeat across file
      // systems.
      const auto first = linked.find({entry.seen.st_dev, entry.seen.st_ino});
      if (multiply_linked && first != linked.end()) {
        if (Common::Error link = writer.HardLink(first->second); link.IsFailure()) return link;
      } else {
        // `done` holds the sizes of the entries before this one and does not change during the
        // call, so adding the entry's running total gives the position in the whole item.
        EntryCallback callback(run.cancel, [&](uint64_t bytes) { report(done + bytes); });
        EntryBackup backup;
        // The name is looked up in the parent's open descriptor rather than through a full path,
        // so renaming a folder higher up does not lead the read elsewhere.
        const Common::Error backed_up = PosixBackupAt(path.back().fd.Get(), entry.name.c_str(), entry.seen,
                                                      BackupContext{&writer, &callback, 0}, backup);
        // Takes the descriptor over at once, so each return below closes it.
        Descriptor folder(backup.folder);
        // Checked before the result, so a failure that the cancel itself brought about is reported
        // as a cancel.
        if (run.cancel.IsSet()) return CancelledError();
        if (backed_up.IsFailure()) return backed_up;
        if (writer.HasPendingFailure()) return TakeFileObjectError(writer);
        // A change does not stop the run, so the final failure can name further entries. For a
        // folder whose end is 8 the index becomes 7 and the loop's increment goes on with entry 8,
        // past all it held.
        if (backup.changed) {
          changed.push_back(entry.relative);
          // What a folder held is not read once the folder is not the one walked.
          if (S_ISDIR(entry.seen.st_mode)) index = entry.end - 1;
        } else {
          if (Common::Error times = writer.EntryTimes(backup.status); times.IsFailure()) return times;
          // Recorded only for an entry that was read unchanged, so a hard link in the stream never
          // points at one whose reading went wrong.
          if (multiply_linked) linked.emplace(std::make_pair(entry.seen.st_dev, entry.seen.st_ino), entry.relative);
          // The folder just backed up stays open for its children, which follow directly. They are
          // thus read from that very folder and not from whatever has its name later.
          if (folder.Get() >= 0) path.push_back({index, std::move(folder)});
        }
      }
      // A changed entry is closed as well, because the next BeginEntry follows in the same stream.
      if (Common::Error ended = writer.EndEntry(); ended.IsFailure()) return ended;
      if (S_ISREG(entry.seen.st_mode)) done += static_cast<uint64_t>(entry.seen.st_size);
      report(done);
    }
    path.clear();
    // The stream is discarded when anything changed, including entries lost during the walk, so no
    // slice is left that mixes two states of the folder.
    if (!changed.empty()) return ChangedFailure(root, changed);
    if (run.cancel.IsSet()) return CancelledError();
    Step("flush");
    // Must come before the commit, which closes the descriptor the writer was built on.
    if (Common::Error finished = writer.Finish(); finished.IsFailure()) return finished;
    // A cancel that came while the stream went to its device ends the run too.
    if (run.cancel.IsSet()) return CancelledError();
    return file.Commit(archive_, slice);
  }

  std::shared_ptr<Journal> journal_;
  std::vector<Vesk::Qeb::ItemKey> items_;
  Common::String location_;
  std::string folder_;
  std::string archive_;
  Vum::ActivityContext& context_;
  Vesk::Backup::ProgressCallback& progress_;
  bool archive_reported_ = false;
};

class FolderBackuper final : public Vesk::Backup::Backuper {
 public:
  explicit FolderBackuper(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}

  // Checks the whole plan before anything is created; `process` is set only on success. Just the
  // first stage is used. Sources without an item or of another type are skipped, but a folder item
  // with a relative or empty path refuses the plan.
  Common::Error CreateProcess(const Vesk::Dto::BackupPlan& plan, Vum::ActivityContext& context,
                              Vesk::Backup::ProgressCallback& progress,
                              std::unique_ptr<Vesk::Backup::BackupProcess>& process) override {
    journal_->Record("CreateProcess");
    try {
      if (const uint32_t code = journal_->Read(&Journal::fail_create); code != 0) {
        return Failure(code, "The backuper failed in CreateProcess.", COMMON_ERROR_LOCATION());
      }
      if (plan.Route.Stages.empty()) {
        return Failure(kBadPlanCode, "The plan has no stage to back up to.", COMMON_ERROR_LOCATION());
      }
      const Vesk::Dto::Stage& stage = plan.Route.Stages.front();
      std::string folder;
      if (Common::Error refused = LocalFolderOf(stage.LocationUri, folder); refused.IsFailure()) return refused;
      const std::string archive = ConvertToUtf8(stage.ArchiveName);
      // The archive name becomes part of the partial and final file names, so a separator in it
      // would lead them out of the location's folder.
      if (!FolderStream::IsEntryName(archive)) {
        return Failure(kBadPlanCode, "The archive name \"" + archive + "\" is no single entry name.",
                       COMMON_ERROR_LOCATION());
      }
      std::vector<Vesk::Qeb::ItemKey> items;
      for (const Vesk::Dto::BackupSource& source : plan.Target.Inclusions) {
        if (source.Item == nullptr) continue;
        Vesk::Qeb::ItemKey key = source.Item->GetKey();
        if (key.GetItemType() != PlatformStandin::kFolderItemType) continue;
        const std::string path = ConvertToUtf8(key.GetLocalID());
        if (path.empty() || path[0] != '/') {
          return Failure(kBadPlanCode, "The folder \"" + path + "\" is no absolute path.", COMMON_ERROR_LOCATION());
        }
        items.push_back(std::move(key));
      }
      process = std::make_unique<FolderProcess>(journal_, std::move(items), stage.LocationUri, folder, archive, context,
                                                progress);
      return Common::Success;
    } catch (const Common::Error& error) {
      return error;
    }
  }

  std::vector<std::string> GetItemTypes() const override { return {PlatformStandin::kFolderItemType}; }

 private:
  std::shared_ptr<Journal> journal_;
};

class BackuperModuleAddon final : public Core::Addon,
                                  public Common::DynamicCasterImpl,
                                  public Vesk::Backup::BackuperAddon,
                                  public PlatformStandin::BackuperControl {
 public:
  BackuperModuleAddon() {
    // Each cast selects the base object of that interface. With several bases its address can
    // differ from `this`, so the registered pointer must be the converted one.
    RegisterInterface("PN4Vesk6Backup13BackuperAddonE", static_cast<Vesk::Backup::BackuperAddon*>(this));
    RegisterInterface("PN15PlatformStandin15BackuperControlE", static_cast<PlatformStandin::BackuperControl*>(this));
  }

  using Common::DynamicCasterImpl::DynamicCast;
  std::string GetName() const override { return "FolderBackuperAddon"; }
  uint32_t GetVersion() const override { return 1; }
  void Initialize(const Core::AddonInitContext&) override {}

  std::shared_ptr<Vesk::Backup::Backuper> CreateBackuper(const Lyx::Construction::UnitFactory&,
                                                         Runtime::ServiceProvider&) override {
    // Every backuper, and every process it makes, shares this journal, so the control reaches
    // those that already exist, and their records stay valid after the addon is gone.
    return std::make_shared<FolderBackuper>(journal_);
  }
  void Shutdown() override {
    std::lock_guard<std::mutex> hold(journal_->lock);
    ++journal_->shutdowns;
    journal_->records.push_back("Shutdown");
  }

  std::vector<std::string> Records() const override { return journal_->Read(&Journal::records); }
  void ClearRecords() override {
    std::lock_guard<std::mutex> hold(journal_->lock);
    journal_->records.clear();
  }
  void FailCreateProcess(uint32_t code) override { Set(&Journal::fail_create, code); }
  void FailRun(uint32_t code) override { Set(&Journal::fail_run, code); }
  // Sets both fields under one lock instead of calling Set twice, so a running backup cannot pair
  // a new number with an old code. Numbers start at 1, and a code of 0 turns the failure off.
  void FailEntry(size_t n, uint32_t code) override {
    std::lock_guard<std::mutex> hold(journal_->lock);
    journal_->fail_entry = n;
    journal_->fail_entry_code = code;
  }
  void SetDirectProgress(bool direct) override { Set(&Journal::direct, direct); }
  void SetEntryObserver(EntryObserver observer) override { Set(&Journal::observer, std::move(observer)); }
  void SetStepObserver(StepObserver observer) override { Set(&Journal::step_observer, std::move(observer)); }
  size_t ShutdownCalls() const override { return journal_->Read(&Journal::shutdowns); }
  void SetItemInstance(const Common::Guid& instance) override { Set(&Journal::item_instance, instance); }

 private:
  template <typename T>
  void Set(T Journal::*member, T value) {
    std::lock_guard<std::mutex> hold(journal_->lock);
    // shared_ptr has no ->* operator, hence the raw pointer. The value is assigned under the same
    // lock that Read takes.
    journal_.get()->*member = std::move(value);
  }

  std::shared_ptr<Journal> journal_ = std::make_shared<Journal>();
};

}  // namespace

// Has C linkage and default visibility, so the library exports it under its plain name; everything
// else in the module sits in the unnamed namespace.
extern "C" __attribute__((visibility("default"))) void LoadAddons(Core::AddonRegistrar& registrar) {
  std::unique_ptr<Core::Addon> addon = std::make_unique<BackuperModuleAddon>();
  registrar.RegisterAddon(addon);
}
