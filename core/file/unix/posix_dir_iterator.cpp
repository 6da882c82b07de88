// POSIX directory iterators: entry state from readdir and lstat, caches per entry.
#include "core/file/unix/posix_dir_iterator.h"

#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "core/common/file_object.h"
#include "core/file/name_encoding.h"
#include "core/file/unix/posixsp.h"

namespace {

// Answers questions about directory entries from lstat results, either for the entries of an open
// readdir stream or for one fixed path. Status getters go through Examine, which calls the virtual
// StatFile: the listing iterator runs lstat again there, while the self iterator keeps the status
// its constructor took. Failures are left in error, and while one is pending neither Next nor the
// status getters touch the disk. Next calls ResetEntry before reading on, so the cached name, link
// target and allocated size belong to the current entry.
constexpr size_t kLinkBufferSize = 4096;

// Whole milliseconds since the epoch, with the rest cut off: 12 s and 345678901 ns give 12000 +
// 345 = 12345.
uint64_t Milliseconds(const timespec& time) {
  return static_cast<uint64_t>(time.tv_sec) * 1000 + static_cast<uint64_t>(time.tv_nsec) / 1000000;
}

// Only the S_IFMT bits are compared, so permission bits do not matter: mode 0120777 is a symbolic
// link. Must agree with TypeFromDirentType, since a listed entry may be typed by either.
uint32_t TypeFromMode(mode_t mode) {
  switch (mode & S_IFMT) {
    case S_IFCHR: return EntryType::kCharacterDevice;
    case S_IFBLK: return EntryType::kBlockDevice;
    case S_IFIFO: return EntryType::kFifo;
    case S_IFSOCK: return EntryType::kSocket;
    case S_IFLNK: return EntryType::kSymbolicLink;
    case S_IFDIR: return EntryType::kDirectory;
    default: return EntryType::kRegular;
  }
}

// The type of a listed entry from d_type, or -1 when d_type does not say.
int TypeFromDirentType(unsigned char type) {
  // Some file systems report DT_UNKNOWN, which ends in the default; GetType then falls back to
  // lstat.
  switch (type) {
    case DT_REG: return EntryType::kRegular;
    case DT_CHR: return EntryType::kCharacterDevice;
    case DT_BLK: return EntryType::kBlockDevice;
    case DT_FIFO: return EntryType::kFifo;
    case DT_SOCK: return EntryType::kSocket;
    case DT_LNK: return EntryType::kSymbolicLink;
    case DT_DIR: return EntryType::kDirectory;
    default: return -1;
  }
}

}  // namespace

// stat_iterator

bool posix_dir::stat_iterator::Examine() {
  // StatFile runs before the test because it may itself set the error. For a listed entry this is
  // a new lstat per getter, so two getters can see different states of a file that is changing.
  StatFile();
  return !HasPendingFailure() && examined_;
}

void posix_dir::stat_iterator::DoStat(const std::string& path) {
  // On failure status_ may still hold older data, so examined_ has to be false to keep the getters
  // from using it.
  if (lstat(path.c_str(), &status_) != 0) {
    examined_ = false;
    error = MakeFileError(FileError::kReadFailed, FileError::GetText(FileError::kReadFailed), path.c_str(), nullptr,
                          COMMON_ERROR_LOCATION());
    return;
  }
  error = Common::Success;
  examined_ = true;
  // link_path_ is the key of the cached target. Because getters repeat the lstat, resetting
  // link_state_ without this comparison would force a new readlink each time.
  if (S_ISLNK(status_.st_mode) && link_path_ != path) {
    link_path_ = path;
    link_state_ = 0;  // a target read for this entry stays cached
  }
}

void posix_dir::stat_iterator::ResetEntry() {
  name_.clear();
  link_target_.clear();
  examined_ = false;
  link_path_.clear();
  link_state_ = 0;
  allocated_size_ = 0;
  allocated_size_known_ = false;
}

void posix_dir::stat_iterator::AcquireAllocatedSize() {
  if (HasPendingFailure() || allocated_size_known_) return;
  StatFile();
  if (HasPendingFailure() || !examined_) return;
  // st_blocks counts units of 512 bytes whatever the block size of the file system: 8 blocks are
  // 4096 bytes. A sparse file can therefore give less than GetSize.
  allocated_size_ = static_cast<uint64_t>(status_.st_blocks) * 512;
  allocated_size_known_ = true;
}

file_identifier* posix_dir::stat_iterator::GetIdentifier() {
  const char* local = GetLocalName();
  if (local == nullptr) return nullptr;
  try {
    // The length includes the terminating null: "a.txt" is passed as 6 bytes. The object is not
    // kept here, so it belongs to the caller.
    return new the_identifier(GetName(), local, std::strlen(local) + 1);
  } catch (const std::bad_alloc&) {
    error = FileError::Make(FileError::kOutOfMemory, COMMON_ERROR_LOCATION());
    return nullptr;
  }
}

const char16_t* posix_dir::stat_iterator::GetName() {
  // Converted on first use and kept until ResetEntry. Without an entry the result is an empty
  // text, not null.
  if (name_.empty()) {
    if (const char* local = GetLocalName(); local != nullptr) name_ = ConvertLocalToUnicode(local);
  }
  return name_.c_str();
}

uint64_t posix_dir::stat_iterator::GetSize() {
  return Examine() ? static_cast<uint64_t>(status_.st_size) : 0;
}

uint64_t posix_dir::stat_iterator::GetAllocatedSize() {
  AcquireAllocatedSize();
  return HasPendingFailure() ? 0 : allocated_size_;
}

uint32_t posix_dir::stat_iterator::GetType() { return Examine() ? TypeFromMode(status_.st_mode) : 0; }

uint64_t posix_dir::stat_iterator::GetModificationTime() { return Examine() ? Milliseconds(status_.st_mtim) : 0; }

uint64_t posix_dir::stat_iterator::GetChangeTime() { return Examine() ? Milliseconds(status_.st_ctim) : 0; }

uint64_t posix_dir::stat_iterator::GetAccessTime() { return Examine() ? Milliseconds(status_.st_atim) : 0; }

// 0 could be mistaken for a real value, as user and group 0 are root, so the mode, owner and group
// getters use all ones for failure.
uint32_t posix_dir::stat_iterator::GetUnixMode() { return Examine() ? status_.st_mode : 0xFFFFFFFF; }

bool posix_dir::stat_iterator::IsHidden() {
  const char* local = GetLocalName();
  return local == nullptr || local[0] == '.';
}

uint32_t posix_dir::stat_iterator::GetUnixOwner() { return Examine() ? status_.st_uid : 0xFFFFFFFF; }

uint32_t posix_dir::stat_iterator::GetUnixGroup() { return Examine() ? status_.st_gid : 0xFFFFFFFF; }

uint32_t posix_dir::stat_iterator::GetLinkCount() {
  return Examine() ? static_cast<uint32_t>(status_.st_nlink) : 1;
}

// st_rdev is the device a node stands for, not the device that stores the file.
uint32_t posix_dir::stat_iterator::GetDeviceMajor() { return Examine() ? major(status_.st_rdev) : 0; }

uint32_t posix_dir::stat_iterator::GetDeviceMinor() { return Examine() ? minor(status_.st_rdev) : 0; }

uint64_t posix_dir::stat_iterator::GetFileIndex() { return Examine() ? status_.st_ino : 0; }

const char16_t* posix_dir::stat_iterator::GetSymLinkTarget() {
  // Examine comes first because DoStat sets link_path_ and resets link_state_ when the path is
  // new.
  if (!Examine() || !S_ISLNK(status_.st_mode)) return nullptr;
  if (link_state_ != 0) return link_target_.c_str();
  if (link_path_.find('/') == std::string::npos) return nullptr;
  char buffer[kLinkBufferSize];
  // readlink adds no terminating null, so one byte is held back for it. A target longer than 4095
  // bytes is cut there.
  const ssize_t length = readlink(link_path_.c_str(), buffer, kLinkBufferSize - 1);
  if (length <= 0) {
    // The failure is remembered in link_state_ (0 unread, 1 read, -1 failed) and not in error, so
    // the other getters go on working.
    link_state_ = -1;
    return nullptr;
  }
  buffer[length] = 0;
  link_target_ = ConvertLocalToUnicode(buffer);
  link_state_ = 1;
  return link_target_.c_str();
}

// iterator

posix_dir::iterator::iterator(const std::string& directory_path, DIR* stream)
    : directory_path_(directory_path), stream_(stream) {
  if (directory_path_.size() > 1) directory_path_.push_back('/');
  // The first entry is loaded here, so an empty directory already has the end reported in error
  // when construction finishes.
  Next();
}

posix_dir::iterator::~iterator() { closedir(stream_); }

void posix_dir::iterator::Next() {
  if (HasPendingFailure()) return;
  ResetEntry();
  for (;;) {
    // readdir returns null both at the end and on failure, and sets errno only on failure.
    // Clearing it first makes a reason of 0 mean the normal end.
    errno = 0;
    entry_ = readdir(stream_);
    if (entry_ == nullptr) {
      error = MakeFileError(FileError::kReadIncomplete, FileError::GetText(FileError::kReadIncomplete),
                            directory_path_.c_str(), nullptr, COMMON_ERROR_LOCATION());
      return;
    }
    const char* name = entry_->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    return;
  }
}

uint32_t posix_dir::iterator::GetType() {
  // d_type saves an lstat per entry when only the type is wanted. Once the entry has been
  // examined, the base class answers from lstat instead.
  if (!HasPendingFailure() && !examined_ && entry_ != nullptr) {
    if (const int type = TypeFromDirentType(entry_->d_type); type >= 0) return static_cast<uint32_t>(type);
  }
  return stat_iterator::GetType();
}

const char* posix_dir::iterator::GetLocalName() { return entry_ == nullptr ? nullptr : entry_->d_name; }

void posix_dir::iterator::StatFile() {
  if (HasPendingFailure()) return;
  if (entry_ == nullptr) {
    error = FileError::Make(FileError::kReadFailed, COMMON_ERROR_LOCATION());
    return;
  }
  DoStat(directory_path_ + entry_->d_name);
}

void posix_dir::iterator::AcquireAllocatedSize() {
  if (HasPendingFailure()) return;
  if (entry_ == nullptr) {
    error = FileError::Make(FileError::kReadFailed, COMMON_ERROR_LOCATION());
    return;
  }
  stat_iterator::AcquireAllocatedSize();
}

// self_iterator

posix_dir::self_iterator::self_iterator(const std::string& full_path) : full_path_(full_path) {
  // "/var/log" gives "log" and "notes" gives "notes"; the root leaves nothing after its slash and
  // is named "/".
  const size_t slash = full_path_.rfind('/');
  leaf_name_ = slash == std::string::npos ? full_path_ : full_path_.substr(slash + 1);
  if (leaf_name_.empty()) leaf_name_ = "/";
  // Calls DoStat directly because StatFile of this class never examines the path.
  DoStat(full_path_);
}

void posix_dir::self_iterator::Next() {
  if (HasPendingFailure()) return;
  error = FileError::Make(FileError::kNotSupported, COMMON_ERROR_LOCATION());
}

const char* posix_dir::self_iterator::GetLocalName() { return leaf_name_.c_str(); }

void posix_dir::self_iterator::StatFile() {
  // After a successful construction this does nothing, so the getters report the state at that
  // moment. If construction failed and the error was cleared since, the path is not tried again.
  if (HasPendingFailure() || examined_) return;
  error = FileError::Make(FileError::kNotSupported, COMMON_ERROR_LOCATION());
}
