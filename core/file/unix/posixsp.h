// Failures of the POSIX file layer: an errno turned into a file-layer error with the paths
// concerned and the POSIX reason.
//
//   if (unlink(path.c_str()) != 0)
//     error = MakeFileError(FileError::kRemoveFailed, FileError::GetText(FileError::kRemoveFailed),
//                           path.c_str(), nullptr, COMMON_ERROR_LOCATION());
#pragma once
#include <cstdint>

#include "core/common/error.h"

// Reads errno (so call it right after the failing call) and returns the error: `code` and
// `text` unless errno maps to a code of its own (EACCES, EPERM and ETXTBSY keep a lock
// failure's 0x40017); with `path1` and `path2` a record with "path1" and "path2", with
// `path1` only one with "path"; then the POSIX reason with the errno. Never fails: an exhausted
// memory gives the out-of-memory record, still with the POSIX reason. Any thread.
Common::Error MakeFileError(uint32_t code, const char16_t* text, const char* path1, const char* path2,
                            const Common::ErrorLocation& location) noexcept;

// A record with the parameter "path" (null stays null), no POSIX reason.
Common::Error MakeOnePathError(uint32_t code, const char16_t* text, const char* path,
                               const Common::ErrorLocation& location) noexcept;

// A record with the parameters "path1" and "path2", no POSIX reason.
Common::Error MakeTwoPathError(uint32_t code, const char16_t* text, const char* path1, const char* path2,
                               const Common::ErrorLocation& location) noexcept;
