// Restore and backup of one file item through a POSIX directory: the common chunk stream plus
// the extended attributes (chunk 7), the inode flags (chunk 8) and the file-layer flags (10).
//
//   RestoreContext context{&source, &callback, 0};
//   Common::Error result = PosixRestoreFile(dir, dir->GetFullPath(), u"report.txt", context);
#pragma once
#include <cstdint>

#include "core/common/error.h"
#include "core/file/chunk_stream.h"
#include "core/include/file/dir.h"

// Restores the item `name` into `dir`, whose UTF-16 path `path` ends with a '/'. The name must
// be one entry name: empty, ".", ".." or a name holding '/' is refused before anything is made.
// Any failure comes back as 0x4001a over its cause (never wrapped twice); a failed link or node
// is removed again, and a failed regular file leaves what stood at the name. Borrows everything
// for the call.
[[nodiscard]] Common::Error PosixRestoreFile(ro_dir* dir, const char16_t* path, const char16_t* name,
                                             const RestoreContext& context);

// Backs up the entry `entry` of `dir` (null: the directory itself): the common chunks, then
// chunk 7 with the item's own extended attributes, then chunks 8 and 10 for regular files and
// directories whose flag words are not 0. With the content-only flag (0x8) only chunk 4.
[[nodiscard]] Common::Error PosixBackupFile(i_dir* dir, const file_identifier* entry, const BackupContext& context);

// lgetxattr of `path` (the link itself, not its target): the value length goes to `length`.
// With a null `value` only the length is asked. A failure is 0x40001, mapped by errno, with
// "path1" and "path2" = `name`.
[[nodiscard]] Common::Error GetXattr(const char* path, const char* name, void* value, uint64_t size,
                                     uint64_t* length);
