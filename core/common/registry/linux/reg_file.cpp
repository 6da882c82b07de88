// Reading, merging and writing back registry files.
#include "core/common/registry/linux/reg_file.h"


#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "core/common/file_object.h"
#include "core/common/localized_text.h"
#include "core/common/log.h"
#include "core/common/registry/linux/reg_errors.h"
#include "core/common/safe_assert.h"
#include "core/common/safe_close.h"
#include "core/common/trace.h"
#include "core/common/unix/scoped_lock.h"
#include "core/file/memfile.h"
#include "core/file/name_encoding.h"
#include "core/file/unix/posix_dir.h"
#include "core/file/unix/posix_file.h"
#include "core/file/unix/posixsp.h"
#include "core/xml/xml.h"

namespace Registry {
namespace {

// How often the exclusive lock is taken again when the name turned out to hold another file
// once the lock was granted (another writer replaced it meanwhile).
constexpr int kMaxRelocks = 1000;

using Lock = Common::ScopedLock<Common::Mutex>;

// Holds the process's mutex of one registry file path, made on first use and dropped with its
// last user, so two registry instances of one process never read or write back the same file at
// once (record locks do not separate them, and a descriptor closed by one would release the
// other's lock), while a file waiting for another process's lock holds up no other file.
class PathLock {
 public:
  // Counts itself as a user under the table's mutex, then waits for the entry's own mutex with the
  // table free again, so waiting for one path does not block the others. The count is raised
  // before the wait, so the entry cannot be erased under a waiting thread.
  explicit PathLock(const Common::String& path) {
    {
      Lock guard(TableMutex());
      entry_ = Table().try_emplace(path).first;
      ++entry_->second.users;
    }
    entry_->second.mutex.Lock();
  }
  // Unlocks before counting down. A waiter has already counted itself, so the entry goes only when
  // nobody holds or awaits it; erasing it destroys the mutex, which must be unlocked by then.
  ~PathLock() {
    entry_->second.mutex.Unlock();
    Lock guard(TableMutex());
    if (--entry_->second.users == 0) Table().erase(entry_);
  }
  PathLock(const PathLock&) = delete;
  PathLock& operator=(const PathLock&) = delete;

 private:
  struct Entry {
    Common::Mutex mutex;
    size_t users = 0;  // guarded by TableMutex()
  };
  using PathTable = std::map<Common::String, Entry>;

  static Common::Mutex& TableMutex() {
    static Common::Mutex mutex;
    return mutex;
  }
  static PathTable& Table() {
    static PathTable table;
    return table;
  }

  // Stays valid while other paths come and go, as std::map keeps its iterators when other entries
  // are inserted or erased. That is why the entry's mutex can be locked and unlocked without
  // holding the table's.
  PathTable::iterator entry_;
};

// Write-back runs from a destructor and has no caller to return an error to, so a failure ends in
// the trace, with `cause` as its reason, and in a log line naming the file.
void TraceWriteBackFailure(const Common::String& path, const Common::Error& cause) {
  Common::Error failed(kWriteBackFailed, Common::LookupLocalizedText(Common::Texts::kRegistryWriteBackFailed),
                       REGISTRY_LOCATION("WriteBack"));
  failed.SetReason(cause);
  Common::TraceError(Common::kLogError, failed);
  COMMON_LOG(Common::kLogError, "Registry file %s not written back", ConvertUnicodeToLocal(path.c_str()).c_str());
}

// Both lock methods go on without a lock when the file offers none; every other lock failure ends
// them.
bool IsUnsupported(const Common::Error& error) { return error.GetCode() == FileError::kNotSupported; }

class CommonFileAccessor : public FileAccessor {
 public:
  // The paths are filled only for a posix_dir. An empty path_ makes LockExclusive skip its
  // identity check, and an empty dir_path_ makes CommitTempFile skip the folder sync.
  CommonFileAccessor(std::unique_ptr<rio_dir> dir, Common::String name) : dir_(std::move(dir)), name_(std::move(name)) {
    if (auto* posix = dynamic_cast<posix_dir*>(dir_.get())) {
      path_ = posix->MakeEntryPath(name_.c_str());
      dir_path_ = posix->GetPath();
    }
  }

  Common::Error LockShared(std::unique_ptr<ri_file>& out) override {
    std::unique_ptr<ri_file> file(dir_->OpenFile(name_.c_str(), true));
    Common::Error error = TakeFileObjectError(*dir_);
    if (error.IsFailure()) return error;
    if (!file) return FileError::Make(FileError::kOpenFailed, COMMON_ERROR_LOCATION());
    file->LockShared(0, 1, true);
    error = TakeFileObjectError(*file);
    if (error.IsFailure() && !IsUnsupported(error)) return error;
    out = std::move(file);
    return Common::Success;
  }

  Common::Error LockExclusive(std::unique_ptr<rio_file>& out) override {
    // Forgets the attributes of an earlier call, so CreateTempFile copies them only from a file
    // that this call locked and matched.
    have_locked_ = false;
    for (int attempt = 0; attempt < kMaxRelocks; ++attempt) {
      std::unique_ptr<rio_file> file(dir_->OpenFileForUpdate(name_.c_str(), true));
      Common::Error error = TakeFileObjectError(*dir_);
      // A missing file is made empty so that there is something to lock. Until the commit renames
      // the temporary file over it, readers find an empty file and treat it as missing.
      if (FileError::ChainHasCode(error, FileError::kNotFound)) {
        file.reset(dir_->Create(name_.c_str(), true, nullptr));
        error = TakeFileObjectError(*dir_);
      }
      if (error.IsFailure()) return error;
      if (!file) return FileError::Make(FileError::kOpenFailed, COMMON_ERROR_LOCATION());
      file->LockExclusive(0, 1, true);
      error = TakeFileObjectError(*file);
      if (error.IsFailure() && !IsUnsupported(error)) return error;
      // Without a descriptor and a path the identity cannot be compared, so the lock is accepted
      // as it is and have_locked_ stays false.
      auto* posix = dynamic_cast<posix_base_file*>(file.get());
      if (posix == nullptr || path_.empty()) {
        out = std::move(file);
        return Common::Success;
      }
      // The lock counts only when the name still holds the locked file.
      struct stat locked {}, named{};
      if (fstat(posix->GetDescriptor(), &locked) != 0) {
        return MakeFileError(FileError::kLockFailed, FileError::GetText(FileError::kLockFailed), path_.c_str(),
                             nullptr, COMMON_ERROR_LOCATION());
      }
      // Example: this process waits on inode 10 while another writer renames inode 11 into place.
      // The lock is then granted on 10, stat reports 11, and the pass ends; destroying `file`
      // closes the stale descriptor, and the next pass opens 11. The device is compared too, since
      // inode numbers are unique only within one file system. A name that is gone also leads to
      // another pass.
      if (stat(path_.c_str(), &named) == 0 && named.st_dev == locked.st_dev && named.st_ino == locked.st_ino) {
        locked_ = locked;
        have_locked_ = true;
        out = std::move(file);
        return Common::Success;
      }
    }
    // Reached only when each of the kMaxRelocks passes locked a file that the name no longer held.
    return Common::Error(FileError::kLockFailed, FileError::GetText(FileError::kLockFailed), COMMON_ERROR_LOCATION());
  }

  Common::Error CreateTempFile(std::unique_ptr<rio_file>& out) override {
    // CommitTempFile builds the same name again, so the two must stay alike. Lying in the same
    // folder as the target lets the rename replace it in one step.
    const Common::String temp = name_ + u".tmp";
    std::unique_ptr<rio_file> file;
    if (auto* posix_folder = dynamic_cast<posix_dir*>(dir_.get())) {
      // Always a new file: what a stopped writer left under the name goes first (only the
      // holder of the file's lock writes there), and a link planted there is never opened.
      posix_folder->Remove(temp.c_str());
      (void)TakeFileObjectError(*dir_);
      file.reset(posix_folder->CreateNew(temp.c_str(), 0644));
    } else {
      file.reset(dir_->Create(temp.c_str(), false, nullptr));
    }
    Common::Error error = TakeFileObjectError(*dir_);
    if (!file) return error.IsFailure() ? error : FileError::Make(FileError::kCreateFailed, COMMON_ERROR_LOCATION());
    auto* posix = dynamic_cast<posix_base_file*>(file.get());
    if (have_locked_ && posix != nullptr) {
      // The replacement keeps the file's permissions, and its owner where the process may.
      const int descriptor = posix->GetDescriptor();
      // The mask drops the file type bits: 0100640 becomes 0640. fchmod is not subject to the
      // umask, so the mode is taken over exactly. It runs before the caller writes, so no content
      // stands under the provisional 0644.
      if (fchmod(descriptor, locked_.st_mode & 07777) != 0) {
        return MakeFileError(FileError::kWriteFailed, FileError::GetText(FileError::kWriteFailed), path_.c_str(),
                             nullptr, COMMON_ERROR_LOCATION());
      }
      // Skipped when the new file already has the right owner and group, as when a process
      // rewrites its own file.
      if (locked_.st_uid != geteuid() || locked_.st_gid != getegid()) {
        if (fchown(descriptor, locked_.st_uid, locked_.st_gid) != 0) {
          // Another owner cannot be given without the right to; the mode is kept all the same.
        }
      }
    }
    out = std::move(file);
    return Common::Success;
  }

  Common::Error CommitTempFile() override {
    const Common::String temp = name_ + u".tmp";
    dir_->Rename(temp.c_str(), name_.c_str());
    Common::Error error = TakeFileObjectError(*dir_);
    if (error.IsFailure() || dir_path_.empty()) return error;
    // The rename itself reaches the disk only with the folder.
    const int descriptor = open(dir_path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new content already stands under the name at this point, so an error from here on
    // concerns only whether the rename survives a crash.
    if (descriptor < 0 || fsync(descriptor) != 0) {
      error = MakeFileError(FileError::kWriteFailed, FileError::GetText(FileError::kWriteFailed), dir_path_.c_str(),
                            nullptr, COMMON_ERROR_LOCATION());
    }
    // Closed after a failed sync too; only a failed open leaves nothing to close.
    if (descriptor >= 0) Common::SafeClose(descriptor);
    return error;
  }

  // FileItem also uses this text as the key of its PathLock, so it must come out the same for each
  // accessor of one file within the process.
  Common::String Describe() const override {
    return path_.empty() ? name_ : ConvertLocalToUnicode(path_.c_str());
  }

 private:
  std::unique_ptr<rio_dir> dir_;
  Common::String name_;
  std::string path_;
  std::string dir_path_;
  // Attributes of the file locked by the last LockExclusive, meaningful only while have_locked_ is
  // set.
  struct stat locked_ {};
  bool have_locked_ = false;
};

// One name as seen in the three trees; null means that the tree has no such child. OriginalData is
// what tells a creation on one side from a deletion on the other.
struct MergeItem {
  const XmlTag* OriginalData = nullptr;
  const XmlTag* NewData = nullptr;
  const XmlTag* OnDiskData = nullptr;
};

using MergeMap = std::map<Common::String, MergeItem>;

// Files each named child of the wanted kind under its name, in the member chosen by `field`, so
// that passes over one map join the trees by name. A child without a name attribute is left out
// and does not reach the merged tree.
void Collect(const XmlTag* element, const char* child_name, const XmlTag* MergeItem::*field, MergeMap& items) {
  if (element == nullptr) return;
  for (const XmlTag* child : element->Children) {
    if (child->Name != child_name) continue;
    const auto name = child->Attributes.find(kNameAttribute);
    if (name == child->Attributes.end()) continue;
    items[name->second].*field = child;  // the last one of a name wins
  }
}

// Values and keys are gathered in separate calls, so a value and a key of the same name do not
// meet in one item.
MergeMap CollectMergeItems(const XmlTag* loaded, const XmlTag* in_memory, const XmlTag* on_disk, const char* kind) {
  MergeMap items;
  Collect(loaded, kind, &MergeItem::OriginalData, items);
  Collect(in_memory, kind, &MergeItem::NewData, items);
  Collect(on_disk, kind, &MergeItem::OnDiskData, items);
  return items;
}

Common::String TypeOf(const XmlTag& tag) { return tag.getString(kTypeAttribute, Common::String()); }
Common::String FirstText(const XmlTag& tag) { return tag.Text.empty() ? Common::String() : tag.Text[0]; }

// Returns the tag to keep, or null to drop the name. For a value with text "1" when loaded: "1" in
// memory and "2" on disk gives "2"; "3" in memory and "2" on disk gives "3"; missing in memory or
// on disk gives null, even if the other side changed it.
const XmlTag* ChooseMergeResult(const MergeItem& item, bool is_value) {
  if (item.OriginalData == nullptr) {
    // Wins also when another process created the same name meanwhile.
    if (item.NewData != nullptr) return item.NewData;  // created here
    if (item.OnDiskData != nullptr) return item.OnDiskData;  // created elsewhere
    Common::SafeAssert("item.OriginalData != 0 || item.NewData != 0 || item.OnDiskData != 0", __FILE__, __LINE__);
    return nullptr;
  }
  if (item.NewData == nullptr) return nullptr;     // deleted here
  if (item.OnDiskData == nullptr) return nullptr;  // deleted elsewhere
  // For a key only its presence counts: MergeElements makes a new tag for it and merges what lies
  // below.
  if (!is_value) return item.OnDiskData;
  const bool changed_here = TypeOf(*item.NewData) != TypeOf(*item.OriginalData) ||
                            FirstText(*item.NewData) != FirstText(*item.OriginalData);
  return changed_here ? item.NewData : item.OnDiskData;
}

}  // namespace

std::unique_ptr<FileAccessor> CreateCommonFileAccessor(std::unique_ptr<rio_dir> dir, const Common::String& name) {
  return std::make_unique<CommonFileAccessor>(std::move(dir), name);
}

// Starts from offset 0 on each call, which lets the FileItem constructor parse one open file
// twice. An empty file gives null just as a broken one does; the callers tell them apart by
// pending failure and size.
std::unique_ptr<XmlTag> LoadXmlFromFile(ri_file& file) {
  file.Rewind();
  XmlTag* root = nullptr;
  uint32_t line = 0, column = 0;
  const bool loaded = LoadXml(root, &file, line, column);
  // Takes over whatever the parser left, so that a partial tree is freed when loading failed.
  std::unique_ptr<XmlTag> tree(root);
  if (!loaded) tree.reset();
  return tree;
}

void MergeElements(const XmlTag* loaded, const XmlTag* in_memory, const XmlTag* on_disk, XmlTag& out) {
  // Keys nest: a work list instead of one call per level.
  std::vector<std::tuple<const XmlTag*, const XmlTag*, const XmlTag*, XmlTag*>> pending{
      {loaded, in_memory, on_disk, &out}};
  while (!pending.empty()) {
    // Copied out before pop_back, since the loop over the keys adds to the same vector.
    auto [a, b, c, target] = pending.back();
    pending.pop_back();
    for (const auto& [name, item] : CollectMergeItems(a, b, c, kValueElement)) {
      const XmlTag* chosen = ChooseMergeResult(item, true);
      if (chosen == nullptr) continue;
      // The value is built anew from its name, type and first text; other attributes of the chosen
      // tag are not carried over.
      XmlTag* value = NewValueTag(*target, name);
      value->setString(kTypeAttribute, TypeOf(*chosen));
      value->Text[0] = FirstText(*chosen);
    }
    for (const auto& [name, item] : CollectMergeItems(a, b, c, kKeyElement)) {
      if (ChooseMergeResult(item, false) == nullptr) continue;
      XmlTag* key = NewKeyTag(*target, name);
      // The three sources may be null. A key created only here enters as null, its tag, null, so
      // the named values and keys below it count as created here too and are kept.
      pending.emplace_back(item.OriginalData, item.NewData, item.OnDiskData, key);
    }
  }
}

// Holds the path's mutex for the whole read. `file` is declared after it and so is closed before
// the mutex is released, which keeps the closing descriptor from dropping a record lock taken by
// another item of this process.
FileItem::FileItem(std::unique_ptr<FileAccessor> accessor, Common::String name, bool is_new)
    : name_(std::move(name)), FileAccessor_(std::move(accessor)) {
  PathLock serialised(FileAccessor_->Describe());
  std::unique_ptr<ri_file> file;
  Common::Error error = FileAccessor_->LockShared(file);
  bool empty = false;
  if (error.IsSuccess()) {
    CurrentXmlData = LoadXmlFromFile(*file);
    // The same content is parsed a second time as the untouched base of the merge; edits through
    // root_ reach only CurrentXmlData.
    OriginalXmlData = LoadXmlFromFile(*file);
    // A writer stopped between making the file and its rename leaves it empty: as if missing.
    empty = !CurrentXmlData && !file->HasPendingFailure() && file->GetSize() == 0;
  }
  if (!CurrentXmlData) {
    CurrentXmlData = NewRegistryTag(name_);
    if (empty || (error.IsFailure() && FileError::ChainHasCode(error, FileError::kNotFound))) {
      // Only a key being created is written unchanged: a reader writes nothing.
      state_.dirty = is_new;
    } else {
      // Covers a failure to open, lock or parse. The item goes on with an empty tree, and
      // WriteBack traces the kept cause instead of replacing the file.
      unreadable_ = true;
      read_failure_ = error.IsFailure() ? error : FileError::Make(FileError::kReadFailed, COMMON_ERROR_LOCATION());
    }
  }
  if (CurrentXmlData->getString(kNameAttribute, Common::String()) != name_) {
    Common::SafeAssert("CurrentXmlData->getString(ATTR_NAME, String()) == name", __FILE__, __LINE__);
  }
  // The root element has depth 1; items made below it count on from there up to kMaxXmlDepth.
  root_ = std::make_unique<TagItem>(*CurrentXmlData, state_, 1);
}

// WriteBack needs both trees and the accessor, so it comes first. root_ refers to the element that
// CurrentXmlData owns and therefore goes before it.
FileItem::~FileItem() {
  WriteBack();
  root_.reset();
  CurrentXmlData.reset();
  OriginalXmlData.reset();
  FileAccessor_.reset();
}

void FileItem::WriteBack() {
  if (discarded_ || !state_.dirty) return;
  const Common::String path = FileAccessor_->Describe();
  if (unreadable_) {
    TraceWriteBackFailure(path, read_failure_);
    return;
  }
  PathLock serialised(path);
  std::unique_ptr<rio_file> file;
  Common::Error error = FileAccessor_->LockExclusive(file);
  if (error.IsFailure()) {
    TraceWriteBackFailure(path, error);
    return;
  }
  // Read through the locked file itself: closing a second descriptor of it would drop the
  // process's record lock.
  std::unique_ptr<XmlTag> on_disk = LoadXmlFromFile(*file);
  if (!on_disk && (file->HasPendingFailure() || file->GetSize() != 0)) {
    // What another writer left cannot be read: it is kept rather than replaced.
    error = file->HasPendingFailure() ? TakeFileObjectError(*file)
                                      : FileError::Make(FileError::kReadFailed, COMMON_ERROR_LOCATION());
    TraceWriteBackFailure(path, error);
    return;
  }
  std::unique_ptr<XmlTag> out = NewRegistryTag(name_);
  // When on_disk is null, names present at loading count as deleted elsewhere and only those added
  // since are written. For a file that was missing at loading, OriginalXmlData is null and the
  // named values and keys in memory are all written.
  MergeElements(OriginalXmlData.get(), CurrentXmlData.get(), on_disk.get(), *out);
  std::unique_ptr<rio_file> temp;
  error = FileAccessor_->CreateTempFile(temp);
  if (!temp) {
    Common::SafeAssert("tmpFile.get()", __FILE__, __LINE__);
    TraceWriteBackFailure(path, error);
    return;
  }
  std::unique_ptr<Common::MemoryFile> memory(Common::CreateMemoryFile());
  XmlTag* const tree = out.get();
  // The whole text is formed in memory first, so a failure to produce it shows before anything is
  // written to the temporary file.
  SaveXml(tree, memory.get(), kXmlIndent | kXmlByteOrderMark);
  if (memory->HasPendingFailure()) {
    TraceWriteBackFailure(path, TakeFileObjectError(*memory));
    return;
  }
  const void* data = memory->GetData();
  const uint64_t size = memory->GetSize();
  temp->Rewind();
  if (data != nullptr) Write(*temp, data, size);
  temp->Truncate(size);
  temp->Flush();
  // A failure in the calls above stays pending on the file, so one check is enough, but it must
  // come before the rename.
  if (temp->HasPendingFailure()) {
    Common::SafeAssert("!\"tmpFile->Bad()\"", __FILE__, __LINE__);
    TraceWriteBackFailure(path, TakeFileObjectError(*temp));
    return;
  }
  // Closed before the rename, while `file` stays open and keeps its lock until the method returns.
  // A writer waiting for that lock then finds another inode under the name and opens the file
  // again in LockExclusive.
  temp.reset();
  error = FileAccessor_->CommitTempFile();
  if (error.IsFailure()) TraceWriteBackFailure(path, error);
}

}  // namespace Registry
