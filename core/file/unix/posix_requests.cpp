// File-system queries and control requests of the POSIX directory and file: drive sizes, the
// file-system type, the device, entry and file times, sectors, inode flags, holes, and the
// restore and backup of items.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include "core/common/file_object.h"
#include "core/file/chunk_stream.h"
#include "core/file/unix/file_system_type.h"
#include "core/file/backup.h"
#include "core/file/unix/posix_backup.h"
#include "core/file/unix/posix_dir.h"
#include "core/file/unix/posix_file.h"
#include "core/file/unix/posixsp.h"

namespace {

struct NameEntry {
  uint32_t magic;
  const char* name;
};

constexpr NameEntry kFileSystems[] = {
    {0x2f, "qnx4fs"},        {0x1373, "devfs"},      {0x137d, "ext2"},       {0x137f, "minix"},
    {0x138f, "minix"},       {0x2468, "minix"},      {0x2478, "minix"},      {0x4244, "hfs"},
    {0x4d44, "vfat"},        {0x517b, "smbfs"},      {0x564c, "ncpfs"},      {0x6969, "nfs"},
    {0x7275, "romfs"},       {0x72b6, "jffs2"},      {0x9660, "isofs"},      {0x9fa0, "procfs"},
    {0x9fa1, "openprom"},    {0x9fa2, "usbfs"},      {0xadf5, "adfs"},       {0xadff, "affs"},
    {0xef51, "ext2"},        {0xef53, "ext2"},       {0x11954, "ufs"},       {0x414a53, "efs"},
    {0x1021994, "tmpfs"},    {0x12fd16d, "xiafs"},   {0x12ff7b4, "xenix"},   {0x12ff7b5, "sysvfs"},
    {0x12ff7b6, "sysvfs"},   {0x12ff7b7, "coh"},     {0x15013346, "udf"},    {0x1badface, "bfs"},
    {0x28cd3d45, "cramfs"},  {0x3153464a, "jfs"},    {0x42465331, "befs"},   {0x52654973, "reiserfs"},
    {0x5346544e, "ntfs"},    {0x58465342, "xfs"},    {0x73757245, "coda"},   {0x9123683e, "btrfs"},
    {0x958458f6, "hugetlbfs"}, {0xa501fcf5, "vxfs"}, {0xf995e849, "hpfs"},   {0xff534d42, "cifs"},
};

Common::Error Fail(uint32_t code, const Common::ErrorLocation& location) { return FileError::Make(code, location); }

Common::Error PathError(uint32_t code, const std::string& path, const Common::ErrorLocation& location) {
  return MakeFileError(code, FileError::GetText(code), path.c_str(), nullptr, location);
}

// Milliseconds as a timeval.
timeval ToTimeval(uint64_t milliseconds) {
  timeval value{};
  value.tv_sec = static_cast<time_t>(milliseconds / 1000);
  value.tv_usec = static_cast<suseconds_t>((milliseconds % 1000) * 1000);
  return value;
}

// Milliseconds as a timespec.
timespec ToTimespec(uint64_t milliseconds) {
  timespec value{};
  value.tv_sec = static_cast<time_t>(milliseconds / 1000);
  value.tv_nsec = static_cast<long>((milliseconds % 1000) * 1000000);
  return value;
}

// The path with a '/' after it, unless it is one byte long.
std::string WithSlash(const std::string& path) { return path.size() == 1 ? path : path + "/"; }

struct FileSystemRequest {
  uint64_t tag;
  char16_t name[1];  // the caller's buffer continues here
};

struct DeviceRequest {
  uint64_t tag;
  uint64_t unused[2];
  const char16_t* path;
  uint32_t major;
  uint32_t minor;
};

struct EntryTimesRequest {
  uint64_t tag;
  const char16_t* name;
  uint64_t modification;
  uint64_t unused;
  uint64_t access;
};

struct RestoreRequest {
  uint64_t tag;
  RestoreContext context;
  const char16_t* name;
};

struct BackupRequest {
  uint64_t tag;
  BackupContext context;
  const file_identifier* entry;
};

struct OwnerRequest {
  uint64_t tag;
  uint32_t user;
  uint32_t group;
};

struct ModeRequest {
  uint64_t tag;
  uint32_t mode;
  uint32_t padding;
};

struct SectorRequest {
  uint64_t tag;
  int64_t sector;
  uint64_t count;
  uint8_t unused;
};

struct RawControlRequest {
  uint64_t tag;
  uint32_t request;
  uint32_t padding;
  uint64_t argument;
  int32_t result;
  int32_t error_number;
};

struct FlagsRequest {
  uint64_t tag;
  uint32_t flags;
  uint32_t padding;
};

struct FileTimesRequest {
  uint64_t tag;
  uint64_t modification;
  uint64_t unused;
  uint64_t access;
};

struct RangeRequest {
  uint64_t tag;
  int64_t offset;
  int64_t length;
};

static_assert(offsetof(DeviceRequest, path) == 24 && offsetof(DeviceRequest, minor) == 36);
static_assert(offsetof(EntryTimesRequest, access) == 32);
static_assert(offsetof(RestoreRequest, name) == 32 && offsetof(BackupRequest, entry) == 32);
static_assert(offsetof(RawControlRequest, result) == 24 && offsetof(RawControlRequest, error_number) == 28);
static_assert(offsetof(FileTimesRequest, access) == 24);
static_assert(offsetof(RestoreHelpers::NewFileRequest, permissions) == 16 &&
              offsetof(RestoreHelpers::NewFileRequest, file) == 24);
static_assert(offsetof(OwnerRequest, group) == 12 && offsetof(ModeRequest, mode) == 8);

}  // namespace

const char* GetFileSystemTypeName(uint64_t magic) noexcept {
  const auto low = static_cast<uint32_t>(magic);
  for (const NameEntry& entry : kFileSystems) {
    if (entry.magic == low) return entry.name;
  }
  return "";
}

void posix_dir::GetDriveSize(uint64_t* total, uint64_t* free, uint64_t* available) {
  *total = *free = *available = 0;
  struct statfs status;
  if (statfs(path_.c_str(), &status) != 0) {
    error = PathError(FileError::kReadFailed, path_, COMMON_ERROR_LOCATION());
    return;
  }
  if (status.f_bsize == 0) {
    error = MakeOnePathError(FileError::kReadFailed, FileError::GetText(FileError::kReadFailed), path_.c_str(),
                             COMMON_ERROR_LOCATION());
    return;
  }
  const auto block = static_cast<uint64_t>(status.f_bsize);
  *total = static_cast<uint64_t>(status.f_blocks) * block;
  *free = static_cast<uint64_t>(status.f_bfree) * block;
  *available = static_cast<uint64_t>(status.f_bavail) * block;
  error = Common::Success;
}

void posix_dir::IOCTL(void* request) {
  const uint64_t tag = *static_cast<const uint64_t*>(request);
  if (tag == MakeRequestTag("GFST")) {
    const std::string path = WithSlash(path_);
    struct statfs status;
    if (statfs(path.c_str(), &status) != 0) {
      error = PathError(FileError::kNotSupported, path, COMMON_ERROR_LOCATION());
      return;
    }
    const char* name = GetFileSystemTypeName(static_cast<uint64_t>(status.f_type));
    char16_t* out = static_cast<FileSystemRequest*>(request)->name;
    for (size_t i = 0;; ++i) {
      out[i] = static_cast<char16_t>(std::toupper(static_cast<unsigned char>(name[i])));
      if (name[i] == 0) break;
    }
    return;
  }
  if (tag == MakeRequestTag("GSYP")) {
    auto* device = static_cast<DeviceRequest*>(request);
    std::string path = WithSlash(path_);
    for (;;) {
      struct stat status;
      if (stat(path.c_str(), &status) == 0) {
        device->major = major(status.st_dev);
        device->minor = minor(status.st_dev);
        device->path = GetFullPath();
        error = Common::Success;
        return;
      }
      if ((errno != ENOENT && errno != ENOTDIR) || path.size() <= 2) break;
      // Up to the nearest existing ancestor: "/a/b/" becomes "/a/".
      const size_t slash = path.rfind('/', path.size() - 3);
      if (slash == std::string::npos) break;
      path.resize(slash + 1);
    }
    error = Fail(FileError::kNotSupported, COMMON_ERROR_LOCATION());
    return;
  }
  if (tag == MakeRequestTag("STME")) {
    const auto* times = static_cast<const EntryTimesRequest*>(request);
    const std::string path = MakeEntryPath(times->name);
    struct stat status;
    if (lstat(path.c_str(), &status) != 0) {
      error = PathError(FileError::kReadFailed, path, COMMON_ERROR_LOCATION());
      return;
    }
    if (S_ISLNK(status.st_mode)) {
      error = Fail(FileError::kNotSupported, COMMON_ERROR_LOCATION());
      return;
    }
    const timeval values[2] = {ToTimeval(times->access), ToTimeval(times->modification)};
    if (utimes(path.c_str(), values) != 0) {
      error = Fail(FileError::kWriteFailed, COMMON_ERROR_LOCATION());
      return;
    }
    error = Common::Success;
    return;
  }
  if (tag == MakeRequestTag("CNEW")) {
    auto* made = static_cast<RestoreHelpers::NewFileRequest*>(request);
    made->file = CreateNew(made->name, made->permissions);
    return;
  }
  if (tag == MakeRequestTag("RSTR")) {
    const auto* restore = static_cast<const RestoreRequest*>(request);
    const char16_t* path = GetFullPath();
    error = PosixRestoreFile(this, path, restore->name, restore->context);
    return;
  }
  if (tag == MakeRequestTag("BKUP")) {
    const auto* backup = static_cast<const BackupRequest*>(request);
    error = PosixBackupFile(this, backup->entry, backup->context);
    return;
  }
  rio_dir::IOCTL(request);
}

void posix_base_file::IOCTL(void* request) {
  if (HasPendingFailure()) return;
  const uint64_t tag = *static_cast<const uint64_t*>(request);
  if (tag == MakeRequestTag("GSEC")) {
    auto* sector = static_cast<SectorRequest*>(request);
    int block_size = 0;
    if (ioctl(descriptor_, FIGETBSZ, &block_size) != 0) {
      error = MakeFileError(FileError::kNotSupported, FileError::GetText(FileError::kNotSupported), nullptr, nullptr,
                            COMMON_ERROR_LOCATION());
      return;
    }
    const auto sectors_per_block = static_cast<uint32_t>(block_size / 512);
    // Blocks below one sector cannot be counted in sectors.
    if (sectors_per_block == 0) {
      error = Fail(FileError::kNotSupported, COMMON_ERROR_LOCATION());
      return;
    }
    const int64_t position = lseek(descriptor_, 0, SEEK_CUR);
    const int64_t logical = position / 512;
    const int64_t block = logical / sectors_per_block;
    const int64_t offset = logical % sectors_per_block;
    int physical = static_cast<int>(static_cast<uint32_t>(block));
    if (ioctl(descriptor_, FIBMAP, &physical) != 0) {
      error = MakeFileError(FileError::kNotSupported, FileError::GetText(FileError::kNotSupported), nullptr, nullptr,
                            COMMON_ERROR_LOCATION());
      return;
    }
    sector->sector = physical == 0 ? -1
                                   : static_cast<int64_t>(static_cast<uint32_t>(physical) * sectors_per_block +
                                                          static_cast<uint32_t>(offset));
    sector->count = static_cast<uint32_t>(sectors_per_block - static_cast<uint32_t>(offset));
    sector->unused = 0;
    return;
  }
  if (tag == MakeRequestTag("UIOC")) {
    auto* raw = static_cast<RawControlRequest*>(request);
    raw->result = ioctl(descriptor_, static_cast<unsigned long>(raw->request), raw->argument);
    if (raw->result != 0) raw->error_number = errno;
    return;
  }
  if (tag == MakeRequestTag("SAMI")) {
    const int flags = fcntl(descriptor_, F_GETFL);
    if (flags == -1 || fcntl(descriptor_, F_SETFL, flags | O_APPEND) == -1) {
      Common::Error failed(FileError::kWriteFailed, COMMON_ERROR_LOCATION());
      failed.AddPosixError(errno);
      error = failed;
    }
    return;
  }
  const auto write_failed = [this](const Common::ErrorLocation& location) {
    error = MakeFileError(FileError::kWriteFailed, FileError::GetText(FileError::kWriteFailed), nullptr, nullptr,
                          location);
  };
  if (tag == MakeRequestTag("GUFL") || tag == MakeRequestTag("SUFL")) {
    auto* flags = static_cast<FlagsRequest*>(request);
    const unsigned long command = tag == MakeRequestTag("GUFL") ? FS_IOC_GETFLAGS : FS_IOC_SETFLAGS;
    if (ioctl(descriptor_, command, &flags->flags) != 0) write_failed(COMMON_ERROR_LOCATION());
    return;
  }
  if (tag == MakeRequestTag("SFTM")) {
    const auto* times = static_cast<const FileTimesRequest*>(request);
    const timespec values[2] = {ToTimespec(times->access), ToTimespec(times->modification)};
    if (futimens(descriptor_, values) != 0) write_failed(COMMON_ERROR_LOCATION());
    return;
  }
  if (tag == MakeRequestTag("SFOW")) {
    const auto* owner = static_cast<const OwnerRequest*>(request);
    if (fchown(descriptor_, static_cast<uid_t>(owner->user), static_cast<gid_t>(owner->group)) != 0) {
      error = MakeFileError(FileError::kAccessDenied, FileError::GetText(FileError::kAccessDenied), nullptr, nullptr,
                            COMMON_ERROR_LOCATION());
    }
    return;
  }
  if (tag == MakeRequestTag("SFMD")) {
    const auto* mode = static_cast<const ModeRequest*>(request);
    if (fchmod(descriptor_, static_cast<mode_t>(mode->mode)) != 0) {
      error = MakeFileError(FileError::kAccessDenied, FileError::GetText(FileError::kAccessDenied), nullptr, nullptr,
                            COMMON_ERROR_LOCATION());
    }
    return;
  }
  if (tag == MakeRequestTag("SDAT")) {
    const auto* range = static_cast<const RangeRequest*>(request);
    if (fallocate(descriptor_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, range->offset, range->length) != 0) {
      write_failed(COMMON_ERROR_LOCATION());
    }
    return;
  }
  rio_file::IOCTL(request);
}
