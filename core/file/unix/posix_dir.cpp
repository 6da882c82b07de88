// POSIX directory object: every operation works by path, built from the directory's path and
// an entry name.
#include "core/file/unix/posix_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>

#include "core/common/diagnostics.h"
#include "core/common/file_object.h"
#include "core/common/localized_text.h"
#include "core/common/safe_assert.h"
#include "core/file/name_encoding.h"
#include "core/file/unix/posix_dir_iterator.h"
#include "core/file/unix/posix_file.h"
#include "core/file/unix/posixsp.h"
#include "platform/linux_file.h"

namespace {

// Set once SIGXFSZ is ignored, after the call, so no writer runs before it is.
std::atomic<bool> g_file_size_signal_ignored{false};

// The working directory as the first OpenCurrentDirectory saw it.
std::once_flag g_working_directory_once;
// Written only inside the call_once of OpenCurrentDirectory, so reading it after that call needs
// no lock.
char g_working_directory[4096];

Common::Error PlainError(uint32_t code, const Common::ErrorLocation& location) {
  return FileError::Make(code, location);
}

// For failures of a call on one path. PlainError serves the cases where no usable path exists or
// none needs to be shown.
Common::Error PathError(uint32_t code, const std::string& path, const Common::ErrorLocation& location) {
  return MakeFileError(code, FileError::GetText(code), path.c_str(), nullptr, location);
}

// The order of the paths depends on the caller: Rename passes the old path first, while the link
// functions pass the new link first and then what it refers to.
Common::Error TwoPathError(uint32_t code, const std::string& path1, const std::string& path2,
                           const Common::ErrorLocation& location) {
  return MakeFileError(code, FileError::GetText(code), path1.c_str(), path2.c_str(), location);
}

// The directory object for `path`, or null with 0x40006.
rio_dir* MakeDir(file_object& asker, std::string path) {
  // Success leaves `asker.error` as it was, so each caller must have reset it before; a stale
  // failure would otherwise stand beside a valid object.
  auto* made = new (std::nothrow) posix_dir(std::move(path));
  if (made == nullptr) asker.error = PlainError(FileError::kOutOfMemory, COMMON_ERROR_LOCATION());
  return made;
}

// For error locations that state their function name themselves: OpenAt and Create both report
// "Open" for a missing path.
constexpr uint64_t kGetPath = Common::Detail::SourceFileConstant(__FILE__);

// A path of separators alone becomes empty, so this suits relative paths only: "a//" gives "a",
// but "/" gives "".
void DropTrailingSeparators(std::string& path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
}

// Drops the last component of the relative `path` other than "." and ".."; false when there is
// none, with the "." components dropped.
bool DropLastComponent(std::string& path) {
  for (;;) {
    DropTrailingSeparators(path);
    if (path.empty()) return false;
    const size_t slash = path.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    // A ".." already goes up one level, so dropping it would undo that step: "../.." must not
    // shrink to "..".
    if (std::string_view(path).substr(start) == "..") return false;
    const bool dot = std::string_view(path).substr(start) == ".";
    path.resize(slash == std::string::npos ? 0 : slash);
    DropTrailingSeparators(path);
    if (!dot) return true;
  }
}

// Applies the relative `name` to the relative `path` as Common::NormalizePath does, except
// that a ".." with no component left to drop is kept: the path stays relative, "." when
// nothing is left, instead of becoming the root.
void ApplyToRelativePath(std::string& path, std::string_view name) {
  while (!name.empty()) {
    const size_t slash = name.find('/');
    const std::string_view component = name.substr(0, slash);
    name = slash == std::string_view::npos ? std::string_view() : name.substr(slash + 1);
    if (component.empty() || component == ".") continue;
    // When nothing can be dropped, the ".." falls through and is appended like an ordinary name.
    // By then DropLastComponent has removed trailing "." components, so "." with ".." becomes ".."
    // and not "./..".
    if (component == ".." && DropLastComponent(path)) continue;
    // No separator goes in front of the first component: "/b" in place of "b" would turn the
    // relative path into an absolute one.
    if (!path.empty() && path.back() != '/') path += '/';
    path += component;
  }
  // MakeEntryPath returns an empty string for failure, so a path that cancelled out completely has
  // to be written as ".".
  if (path.empty()) path.push_back('.');
}

}  // namespace

posix_dir::posix_dir(std::string path) : path_(std::move(path)) {}

posix_dir::posix_dir(std::string path, NotificationRecord* record) : path_(std::move(path)), notification_(record) {}

posix_dir::~posix_dir() {
  if (notification_ != nullptr) EnableNotification(nullptr);
}

// Returns an empty string on failure but leaves `error` at Success, so the caller must test for
// empty and set the error code that fits its operation. The reset also lets callers such as Remove
// and CreateDir assign `error` only when they fail.
std::string posix_dir::MakeEntryPath(const char16_t* name) {
  error = Common::Success;
  if (path_.empty()) return std::string();
  const std::string local = ConvertUnicodeToLocal(name);
  // An unconvertible name must not stand for the directory itself.
  if (local.empty() && name != nullptr && name[0] != 0) return std::string();
  std::string path = path_;
  // Both parts must be relative for this branch; an absolute directory or an absolute name goes
  // through NormalizePath.
  if (path_.front() != '/' && (local.empty() || local.front() != '/')) {
    ApplyToRelativePath(path, local);
  } else {
    Common::NormalizePath(path, local);
  }
  return path;
}

// Unlike MakeEntryPath, this sets `error` itself when it returns an empty string and does not
// reset it on success. Callers that go on without Open therefore reset it themselves.
std::string posix_dir::GetPath(i_dir::iterator* entry) {
  // The cast gives null for a null entry and for an iterator of another directory kind, so both
  // end in the same failure as an iterator that holds an error.
  auto* posix = dynamic_cast<posix_dir::stat_iterator*>(entry);
  const char* name = (posix == nullptr || posix->HasPendingFailure()) ? nullptr : posix->GetLocalName();
  if (name == nullptr) {
    error = PlainError(FileError::kOpenFailed, COMMON_ERROR_LOCATION_AT(kGetPath, "GetPath", __LINE__));
    return std::string();
  }
  std::string path = path_;
  Common::NormalizePath(path, name);
  return path;
}

std::string posix_dir::GetPath(const file_identifier* entry) {
  // An identifier made by another kind of directory, or a null one, gives null here and is refused
  // below.
  const auto* identifier = dynamic_cast<const the_identifier*>(entry);
  const char* name = identifier == nullptr ? nullptr : identifier->GetLocalName();
  if (name == nullptr) {
    error = PlainError(FileError::kOpenFailed, COMMON_ERROR_LOCATION_AT(kGetPath, "GetPath", __LINE__));
    return std::string();
  }
  std::string path = path_;
  Common::NormalizePath(path, name);
  return path;
}

// The order is open, lock, wrap in a posix_file, then truncate. Each failing step undoes the
// earlier ones and returns null with `error` set; success resets `error`. Only a failed open or
// truncation reports kOpenFailed, the one code that Create and CreateNew wrap as kCreateFailed.
posix_file* posix_dir::Open(const std::string& path, int flags, bool noLock, uint32_t permissions) {
  // With locking, the file is emptied only once the lock is held. If O_TRUNC went to the open
  // itself, a file locked by someone else would lose its content even though this call then fails.
  const bool truncate_later = !noLock && (flags & O_TRUNC) != 0;
  if (truncate_later) flags &= ~O_TRUNC;
  // The setting holds for the whole process. Two threads may both get here before the flag is set,
  // which does no harm because ignoring the signal twice has the same effect as once.
  if ((flags & O_ACCMODE) != O_RDONLY && !g_file_size_signal_ignored.load(std::memory_order_acquire)) {
    // Writing past the file-size limit then fails with EFBIG instead of ending the process.
    signal(SIGXFSZ, SIG_IGN);
    g_file_size_signal_ignored.store(true, std::memory_order_release);
  }
  // O_CLOEXEC keeps the descriptor from passing to a program started through exec.
  const int descriptor = LinuxExOpen(path.c_str(), flags | O_CLOEXEC, permissions);
  if (descriptor == -1) {
    error = PathError(FileError::kOpenFailed, path, COMMON_ERROR_LOCATION());
    return nullptr;
  }
  if (!noLock) {
    // O_WRONLY and O_RDWR both ask for an exclusive lock; a read-only open does not.
    const bool exclusive = (flags & O_ACCMODE) != O_RDONLY;
    Common::Error lock = DoLockFileHandle(true, descriptor, exclusive, false, 0, 0);
    if (lock.IsFailure()) {
      // A refused lock is reported as kAccessDenied with the lock's error as its reason, so
      // callers can tell it from a file that could not be opened.
      Common::Error denied = PlainError(FileError::kAccessDenied, COMMON_ERROR_LOCATION());
      denied.SetReason(lock);
      error = denied;
      LinuxExClose(descriptor);
      return nullptr;
    }
  }
  auto* file = new (std::nothrow) posix_file(descriptor, noLock);
  if (file == nullptr) {
    // No posix_file exists to take over the descriptor, so it has to be closed here.
    LinuxExClose(descriptor);
    error = PlainError(FileError::kOutOfMemory, COMMON_ERROR_LOCATION());
    return nullptr;
  }
  if (truncate_later) {
    file->Truncate(0);
    if (file->HasPendingFailure()) {
      // The reason is taken from `file->error` before the delete, since that error is a member of
      // the object about to go.
      Common::Error failed = PathError(FileError::kOpenFailed, path, COMMON_ERROR_LOCATION());
      failed.SetReason(file->error);
      error = failed;
      delete file;
      return nullptr;
    }
  }
  error = Common::Success;
  return file;
}

// Common end of the OpenFile, OpenFileForWriting and OpenFileForUpdate overloads. An empty path
// means that building it failed: GetPath has already set an error, which is kept, while
// MakeEntryPath has not, so one is supplied here.
rio_file* posix_dir::OpenAt(const std::string& path, int flags, bool noLock) {
  if (path.empty()) {
    if (!HasPendingFailure()) {
      error = PlainError(FileError::kOpenFailed, COMMON_ERROR_LOCATION_AT(kGetPath, "Open", __LINE__));
    }
    return nullptr;
  }
  // The permissions can be 0 because no caller passes O_CREAT, and open uses them only for a file
  // it creates.
  return Open(path, flags, noLock, 0);
}

// Opening by name follows a symbolic link, as the flags hold no O_NOFOLLOW; the two overloads
// below differ in this.
ri_file* posix_dir::OpenFile(const char16_t* name, bool noLock) { return OpenAt(MakeEntryPath(name), O_RDONLY, noLock); }
// An entry a listing or an lstat found: a link put there since is refused, never followed,
// and a FIFO put there does not block the open.
ri_file* posix_dir::OpenFile(i_dir::iterator* entry, bool noLock) {
  return OpenAt(GetPath(entry), O_RDONLY | O_NOFOLLOW | O_NONBLOCK, noLock);
}
ri_file* posix_dir::OpenFile(const file_identifier* entry, bool noLock) {
  return OpenAt(GetPath(entry), O_RDONLY | O_NOFOLLOW | O_NONBLOCK, noLock);
}

// Neither O_CREAT nor O_TRUNC is given: the file must exist, and its old content stays until it is
// overwritten.
ro_file* posix_dir::OpenFileForWriting(const char16_t* name, bool noLock) {
  return OpenAt(MakeEntryPath(name), O_WRONLY, noLock);
}
ro_file* posix_dir::OpenFileForWriting(i_dir::iterator* entry, bool noLock) {
  return OpenAt(GetPath(entry), O_WRONLY, noLock);
}
ro_file* posix_dir::OpenFileForWriting(const file_identifier* entry, bool noLock) {
  return OpenAt(GetPath(entry), O_WRONLY, noLock);
}

rio_file* posix_dir::OpenFileForUpdate(const char16_t* name, bool noLock) {
  return OpenAt(MakeEntryPath(name), O_RDWR, noLock);
}
rio_file* posix_dir::OpenFileForUpdate(i_dir::iterator* entry, bool noLock) {
  return OpenAt(GetPath(entry), O_RDWR, noLock);
}
rio_file* posix_dir::OpenFileForUpdate(const file_identifier* entry, bool noLock) {
  return OpenAt(GetPath(entry), O_RDWR, noLock);
}

// Creates the file or empties an existing one. The permissions, 0644 by default and reduced by the
// umask, count only when the file is new; an existing file keeps its mode.
rio_file* posix_dir::Create(const char16_t* name, bool noLock, const access_rights* rights) {
  const std::string path = MakeEntryPath(name);
  rio_file* file = nullptr;
  if (path.empty()) {
    // Uses kOpenFailed so that the step below wraps this case like a failed open.
    error = PlainError(FileError::kOpenFailed, COMMON_ERROR_LOCATION_AT(kGetPath, "Open", __LINE__));
  } else {
    // A link planted at the name is refused, never followed to truncate its target.
    file = Open(path, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW, noLock, rights != nullptr ? rights->permissions : 0644);
  }
  // Other codes pass through unwrapped, so a lock conflict still reaches the caller as
  // kAccessDenied and a lack of memory as kOutOfMemory.
  if (file == nullptr && error.GetCode() == FileError::kOpenFailed) {
    Common::Error wrapped = PlainError(FileError::kCreateFailed, COMMON_ERROR_LOCATION());
    wrapped.SetReason(error);
    error = wrapped;
  }
  return file;
}

// Only builds an object around the path and does not touch the file system. A missing directory
// therefore shows up later, for example when GetIterator calls opendir.
rio_dir* posix_dir::OpenDir(const char16_t* name) {
  std::string path = MakeEntryPath(name);
  if (path.empty()) {
    error = PlainError(FileError::kOpenFailed, COMMON_ERROR_LOCATION());
    return nullptr;
  }
  return MakeDir(*this, std::move(path));
}

rio_dir* posix_dir::OpenDir(i_dir::iterator* entry) {
  std::string path = GetPath(entry);
  if (path.empty()) return nullptr;
  // GetPath leaves an earlier failure in place on success, and MakeDir writes `error` only when it
  // fails.
  error = Common::Success;
  return MakeDir(*this, std::move(path));
}

rio_dir* posix_dir::OpenDir(const file_identifier* entry) {
  std::string path = GetPath(entry);
  if (path.empty()) return nullptr;
  error = Common::Success;
  return MakeDir(*this, std::move(path));
}

// `path` is both input and output: for "a/b/c.txt" the directory "a/b/" is opened and `path` moves
// on to "c.txt". Without a slash, "." is opened and `path` stays. It also stays when opening
// fails, so the caller still has the full text.
rio_dir* posix_dir::OpenParentDir(const char16_t*& path) {
  const char16_t* last_slash = nullptr;
  for (const char16_t* cursor = path; cursor != nullptr && *cursor != 0; ++cursor) {
    if (*cursor == u'/') last_slash = cursor;
  }
  if (last_slash == nullptr) return OpenDir(u".");
  // The count includes the slash, so "/x" has the parent "/" and not an empty name, which would
  // stand for this directory.
  const Common::String parent(path, static_cast<size_t>(last_slash - path + 1));
  rio_dir* opened = OpenDir(parent.c_str());
  if (opened != nullptr) path = last_slash + 1;
  return opened;
}

rio_dir* posix_dir::OpenSpecialDir(int kind) {
  const char* fixed = nullptr;
  switch (kind) {
    case 143: fixed = "/var/lib"; break;
    case 149: fixed = "/tmp"; break;
    case 156: fixed = "/var/log"; break;
    case 144:
    case 145: {
      const char* home = std::getenv("HOME");
      // A HOME that is unset, empty or relative is an error; no other directory is put in its
      // place.
      if (home == nullptr || home[0] != '/') {
        error = PlainError(FileError::kOpenFailed, COMMON_ERROR_LOCATION());
        return nullptr;
      }
      fixed = home;
      break;
    }
    default:
      error = PlainError(FileError::kNotSupported, COMMON_ERROR_LOCATION());
      return nullptr;
  }
  error = Common::Success;
  // MakeDir takes a std::string, so the text is copied here and the new object does not depend on
  // the environment block that getenv points into.
  return MakeDir(*this, fixed);
}

i_dir::iterator* posix_dir::GetIterator() {
  DIR* stream = opendir(path_.c_str());
  if (stream == nullptr) {
    error = PathError(FileError::kOpenFailed, path_, COMMON_ERROR_LOCATION());
    return nullptr;
  }
  // Reset before CreateIterator, which may still set kOutOfMemory.
  error = Common::Success;
  return CreateIterator(path_, stream);
}

// Gives an iterator for the one named item and does not list a directory; the overload without
// arguments does the listing.
i_dir::iterator* posix_dir::GetIterator(const char16_t* name) {
  const std::string path = MakeEntryPath(name);
  if (path.empty()) {
    error = PlainError(FileError::kOpenFailed, COMMON_ERROR_LOCATION());
    return nullptr;
  }
  return KeepExamined(CreateSelfIterator(path));
}

i_dir::iterator* posix_dir::GetIterator(const file_identifier* entry) {
  const auto* identifier = dynamic_cast<const the_identifier*>(entry);
  if (identifier == nullptr || identifier->GetLocalName() == nullptr) {
    error = PlainError(FileError::kOpenFailed, COMMON_ERROR_LOCATION());
    return nullptr;
  }
  std::string path = path_;
  if (path.size() > 1) path.push_back('/');
  path.append(identifier->GetLocalName());
  return KeepExamined(CreateSelfIterator(path));
}

i_dir::iterator* posix_dir::GetSelfIterator() { return KeepExamined(CreateSelfIterator(path_)); }

// Takes ownership of `made`. A null one returns null with the error CreateSelfIterator set; one
// that holds a failure hands its error to the directory and is deleted. Callers thus get either a
// usable iterator or null.
i_dir::iterator* posix_dir::KeepExamined(self_iterator* made) {
  if (made == nullptr) return nullptr;
  if (made->HasPendingFailure()) {
    error = made->error;
    delete made;
    return nullptr;
  }
  error = Common::Success;
  return made;
}

// Takes over `stream` even on failure: it is closed here when no iterator can be made, so the
// caller must not close it.
posix_dir::iterator* posix_dir::CreateIterator(const std::string& path, DIR* stream) {
  auto* made = new (std::nothrow) iterator(path, stream);
  if (made == nullptr) {
    closedir(stream);
    error = PlainError(FileError::kOutOfMemory, COMMON_ERROR_LOCATION());
  }
  return made;
}

// A result other than null may still hold a failure of its own, which is why callers pass it
// through KeepExamined.
posix_dir::self_iterator* posix_dir::CreateSelfIterator(const std::string& path) {
  auto* made = new (std::nothrow) self_iterator(path);
  if (made == nullptr) error = PlainError(FileError::kOutOfMemory, COMMON_ERROR_LOCATION());
  return made;
}

// Built on the first call and kept. The pointer refers to a member, so it must not be used after
// the directory object is gone.
const char16_t* posix_dir::GetFullPath() {
  if (full_path_.empty()) {
    full_path_ = ConvertLocalToUnicode(path_.c_str());
    if (path_.size() > 1) full_path_.push_back(u'/');
  }
  return full_path_.c_str();
}

// Returns 0 for the same path, 1 when `other` lies below this directory and 2 for everything else,
// including a parent. Only the text is compared, so two paths that reach one directory through a
// link give 2.
int posix_dir::GetRelation(const i_dir* other) {
  if (other == this) return 0;
  const auto* posix = dynamic_cast<const posix_dir*>(other);
  if (posix == nullptr) return 2;
  const std::string& theirs = posix->path_;
  if (theirs == path_) return 0;
  // The size test also keeps the index `theirs[path_.size()]` below in range.
  if (theirs.size() <= path_.size() || theirs.compare(0, path_.size(), path_) != 0) return 2;
  // A shared prefix is not enough: for "/a/b", the path "/a/b/c" gives 1, but "/a/bc" has 'c'
  // where the separator should be and gives 2. When this path itself ends in '/', as the root
  // does, the prefix already ends at a component.
  if ((!path_.empty() && path_.back() == '/') || theirs[path_.size()] == '/') return 1;
  return 2;
}

int posix_dir::CompareIdentifiers(const file_identifier* a, const file_identifier* b) {
  const auto* left = dynamic_cast<const the_identifier*>(a);
  const auto* right = dynamic_cast<const the_identifier*>(b);
  const char* left_name = left == nullptr ? nullptr : left->GetLocalName();
  const char* right_name = right == nullptr ? nullptr : right->GetLocalName();
  // Keeps the order consistent for unusable identifiers: two of them compare equal, and one alone
  // sorts before any usable name.
  if (left_name == nullptr || right_name == nullptr) return (left_name != nullptr) - (right_name != nullptr);
  return std::strcmp(left_name, right_name);
}

uint32_t posix_dir::GetFeatureFlags() { return 0x83; }
bool posix_dir::IsPathSeparator(char16_t c) { return c == u'/'; }
char16_t posix_dir::GetPathSeparator() { return u'/'; }
bool posix_dir::IsCaseSensitive() { return true; }

// O_EXCL makes an existing entry an error, even a link whose target is missing, so O_TRUNC is not
// needed. The new file is always opened with a lock.
posix_file* posix_dir::CreateNew(const char16_t* name, uint32_t permissions) {
  const std::string path = MakeEntryPath(name);
  if (path.empty()) {
    error = PlainError(FileError::kCreateFailed, COMMON_ERROR_LOCATION());
    return nullptr;
  }
  posix_file* file = Open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, false, permissions);
  if (file == nullptr && error.GetCode() == FileError::kOpenFailed) {
    Common::Error wrapped = PlainError(FileError::kCreateFailed, COMMON_ERROR_LOCATION());
    wrapped.SetReason(error);
    error = wrapped;
  }
  return file;
}

// The outcome is left in `error`, where MakeEntryPath has already put Success. A link is removed
// itself and its target stays; directories need RemoveDir.
void posix_dir::Remove(const char16_t* name) {
  const std::string path = MakeEntryPath(name);
  if (path.empty()) {
    error = PlainError(FileError::kRemoveFailed, COMMON_ERROR_LOCATION());
  } else if (unlink(path.c_str()) != 0) {
    error = PathError(FileError::kRemoveFailed, path, COMMON_ERROR_LOCATION());
  }
}

// rename replaces an existing file at the new name without asking, so a caller that must keep it
// has to check first.
void posix_dir::Rename(const char16_t* name, const char16_t* new_name) {
  const std::string from = MakeEntryPath(name);
  const std::string to = MakeEntryPath(new_name);
  if (from.empty() || to.empty()) {
    error = PlainError(FileError::kRenameFailed, COMMON_ERROR_LOCATION());
  } else if (rename(from.c_str(), to.c_str()) != 0) {
    error = TwoPathError(FileError::kRenameFailed, from, to, COMMON_ERROR_LOCATION());
  }
}

// An entry that already exists counts as a failure. The mode, 0755 by default, is reduced by the
// umask.
void posix_dir::CreateDir(const char16_t* name, const access_rights* rights) {
  const std::string path = MakeEntryPath(name);
  if (path.empty()) {
    error = PlainError(FileError::kCreateFailed, COMMON_ERROR_LOCATION());
  } else if (mkdir(path.c_str(), rights != nullptr ? rights->permissions : 0755) != 0) {
    error = PathError(FileError::kCreateFailed, path, COMMON_ERROR_LOCATION());
  }
}

// rmdir accepts only an empty directory, so the caller must remove the content first.
void posix_dir::RemoveDir(const char16_t* name) {
  const std::string path = MakeEntryPath(name);
  if (path.empty()) {
    error = PlainError(FileError::kRemoveFailed, COMMON_ERROR_LOCATION());
  } else if (rmdir(path.c_str()) != 0) {
    error = PathError(FileError::kRemoveFailed, path, COMMON_ERROR_LOCATION());
  }
}

void posix_dir::SetAccessRights(const char16_t* name, const access_rights* rights) {
  if (rights == nullptr) {
    Common::SafeAssert("Access", __FILE__, __LINE__);
    return;
  }
  SetUnixPermissions(name, rights->permissions);
}

void posix_dir::SetUnixPermissions(const char16_t* name, uint32_t mode) {
  const std::string path = MakeEntryPath(name);
  if (path.empty()) {
    error = PlainError(FileError::kOpenFailed, COMMON_ERROR_LOCATION());
    return;
  }
  // chmod follows links and would change the target's mode, so the entry is examined with lstat
  // first and a link is answered with kNotSupported.
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) {
    error = PathError(FileError::kReadFailed, path, COMMON_ERROR_LOCATION());
  } else if (S_ISLNK(status.st_mode)) {
    error = PlainError(FileError::kNotSupported, COMMON_ERROR_LOCATION());
  } else if (chmod(path.c_str(), static_cast<mode_t>(mode)) != 0) {
    error = PathError(FileError::kAccessDenied, path, COMMON_ERROR_LOCATION());
  }
}

// Changes a link itself and not its target. An id of 0xFFFFFFFF becomes -1, which lchown takes as
// "leave this one as it is". Changing the owner can clear the set-user-ID and set-group-ID bits,
// so permissions should be set afterwards.
void posix_dir::SetUnixOwner(const char16_t* name, uint32_t uid, uint32_t gid) {
  const std::string path = MakeEntryPath(name);
  if (path.empty()) {
    error = PlainError(FileError::kOpenFailed, COMMON_ERROR_LOCATION());
  } else if (lchown(path.c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(gid)) != 0) {
    error = PathError(FileError::kAccessDenied, path, COMMON_ERROR_LOCATION());
  }
}

void posix_dir::CreateDeviceNode(const char16_t* name, uint32_t kind, uint32_t permissions, uint32_t major,
                                 uint32_t minor) {
  // Indexed by `kind`: 0 is a regular file, 1 a character device, 2 a block device, 3 a FIFO and 4
  // a socket. Values from 5 up are refused below.
  static constexpr mode_t kTypes[] = {S_IFREG, S_IFCHR, S_IFBLK, S_IFIFO, S_IFSOCK};
  const std::string path = MakeEntryPath(name);
  if (path.empty() || kind >= std::size(kTypes)) {
    error = PlainError(FileError::kCreateFailed, COMMON_ERROR_LOCATION());
    return;
  }
  // The type bits in `permissions` are cleared so that `kind` alone decides: octal 0100644 with
  // kind 1 becomes 0020644, a character device with mode 0644. mknod then applies the umask, and
  // the device numbers matter only for the two device kinds.
  const mode_t mode = (static_cast<mode_t>(permissions) & ~static_cast<mode_t>(0xF000)) | kTypes[kind];
  if (mknod(path.c_str(), mode, makedev(major, minor)) != 0) {
    error = PathError(FileError::kCreateFailed, path, COMMON_ERROR_LOCATION());
  }
}

// `name` is the new link and `existing_name` the file it is to share, the reverse of the argument
// order of link.
void posix_dir::CreateHardLink(const char16_t* name, const char16_t* existing_name) {
  const std::string path = MakeEntryPath(name);
  const std::string existing = MakeEntryPath(existing_name);
  if (path.empty() || existing.empty()) {
    error = PlainError(FileError::kCreateFailed, COMMON_ERROR_LOCATION());
  } else if (link(existing.c_str(), path.c_str()) != 0) {
    // A file system that answers EOPNOTSUPP gets its own code and message, so the caller can tell
    // a missing feature from a link that merely failed.
    if (errno == EOPNOTSUPP) {
      error = MakeTwoPathError(FileError::kNotSupported,
                               Common::LookupLocalizedText(Common::Texts::kFileHardLinkNotSupported), path.c_str(),
                               existing.c_str(), COMMON_ERROR_LOCATION());
    } else {
      error = TwoPathError(FileError::kCreateFailed, path, existing, COMMON_ERROR_LOCATION());
    }
  }
}

void posix_dir::CreateSymLink(const char16_t* name, const char16_t* target) {
  const std::string path = MakeEntryPath(name);
  // The target is converted but not combined with the directory's path, because a link stores its
  // text as given: it may be relative to the link's place or name something that does not exist.
  // An empty target makes symlink fail.
  const std::string local_target = ConvertUnicodeToLocal(target);
  if (path.empty()) {
    error = PlainError(FileError::kCreateFailed, COMMON_ERROR_LOCATION());
  } else if (symlink(local_target.c_str(), path.c_str()) != 0) {
    if (errno == EOPNOTSUPP) {
      error = MakeTwoPathError(FileError::kNotSupported,
                               Common::LookupLocalizedText(Common::Texts::kFileSymLinkNotSupported), path.c_str(),
                               local_target.c_str(), COMMON_ERROR_LOCATION());
    } else {
      error = TwoPathError(FileError::kCreateFailed, path, local_target, COMMON_ERROR_LOCATION());
    }
  }
}

// The caller owns the returned object. Lack of memory gives null with no error text, as there is
// no object yet to hold one.
posix_dir* OpenCurrentDirectory() {
  std::call_once(g_working_directory_once, [] {
    // The size passed is one less than the buffer, so its last byte stays 0. If the directory
    // cannot be read or its path is too long, the root is used; the buffer is cleared first
    // because a failed getcwd leaves its content undefined.
    if (getcwd(g_working_directory, sizeof g_working_directory - 1) == nullptr) {
      std::memset(g_working_directory, 0, sizeof g_working_directory);
      g_working_directory[0] = '/';
    }
  });
  return new (std::nothrow) posix_dir(g_working_directory);
}
