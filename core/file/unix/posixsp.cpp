// The one- and two-path record kinds and the errno mapping of the POSIX file layer.
#include "core/file/unix/posixsp.h"

#include <cerrno>

#include "core/common/file_object.h"
#include "core/common/parameterized_error.h"

namespace {

constexpr Common::ErrorParameterSpec kOnePath[] = {{"path", Common::ErrorParameterType::kAscii}};
constexpr Common::ErrorParameterSpec kTwoPaths[] = {{"path1", Common::ErrorParameterType::kAscii},
                                                    {"path2", Common::ErrorParameterType::kAscii}};

constinit const Common::ParameterizedErrorKind kOnePathKind("path,$module", kOnePath);
constinit const Common::ParameterizedErrorKind kTwoPathKind("path1,path2,$module", kTwoPaths);

// The code errno stands for, or 0 when it keeps the caller's.
uint32_t MappedCode(int errno_value, uint32_t code) {
  switch (errno_value) {
    case EPERM:
    case EACCES:
    case ETXTBSY:
      return code == FileError::kLockFailed ? 0 : FileError::kAccessDenied;
    case ENOENT: return FileError::kNotFound;
    case ENOMEM: return FileError::kOutOfMemory;
    case EBUSY:
    case ENODEV:
    case ENOMEDIUM: return FileError::kDeviceNotReady;
    case EEXIST: return FileError::kExists;
    case ENOSPC: return FileError::kDiskFull;
    case EROFS: return FileError::kReadOnly;
    case EOPNOTSUPP: return FileError::kNotSupported;
    default: return 0;
  }
}

}  // namespace

Common::Error MakeOnePathError(uint32_t code, const char16_t* text, const char* path,
                               const Common::ErrorLocation& location) noexcept {
  return kOnePathKind.Make(code, text, {path}, location);
}

Common::Error MakeTwoPathError(uint32_t code, const char16_t* text, const char* path1, const char* path2,
                               const Common::ErrorLocation& location) noexcept {
  return kTwoPathKind.Make(code, text, {path1, path2}, location);
}

Common::Error MakeFileError(uint32_t code, const char16_t* text, const char* path1, const char* path2,
                            const Common::ErrorLocation& location) noexcept {
  const int errno_value = errno;
  if (const uint32_t mapped = MappedCode(errno_value, code); mapped != 0) {
    code = mapped;
    text = FileError::GetText(mapped);
  }
  Common::Error result;
  if (path1 == nullptr) {
    result = Common::Error(code, text, location);
  } else if (path2 != nullptr) {
    result = MakeTwoPathError(code, text, path1, path2, location);
  } else {
    result = MakeOnePathError(code, text, path1, location);
  }
  result.AddPosixError(errno_value);
  errno = errno_value;
  return result;
}
