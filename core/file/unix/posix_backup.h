// Restore and backup of one file item through a POSIX directory: the common chunk stream plus
// the extended attributes (chunk 7), the inode flags (chunk 8) and the file-layer flags (10).
//
//   RestoreContext context{&source, &callback, 0};
//   Common::Error result = PosixRestoreFile(dir, dir->GetFullPath(), u"report.txt", context);
#pragma once
#include <sys/stat.h>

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

// What PosixBackupAt found of an entry.
struct EntryBackup {
  // The entry is not what the walk saw: gone, of another type, device or inode (nothing is
  // written then), or a regular file whose size changed while it was read (its chunks hold
  // what was read up to the size seen).
  bool changed = false;
  // The fstat of the opened entry (valid unless it could not be opened).
  struct stat status {};
  // For a folder: its open descriptor (O_DIRECTORY), handed to the caller; else -1.
  int folder = -1;
};

// Backs up the entry `name` (one entry name) of the folder open at `folder`, which a walk saw
// as `seen` (fstatat without following links). The entry is opened once relative to the
// folder without following a link (O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC; links, nodes, FIFOs
// and sockets as O_PATH, never opened for reading) and examined once with fstat; everything
// is read from that descriptor. A regular file is read to at most `seen.st_size` bytes, and
// one with holes is written as sparse blocks (chunk 2) of its data (SEEK_DATA/SEEK_HOLE).
// Chunks as PosixBackupFile writes them; chunk 10 is never written (POSIX has no such flags).
// A change goes to `result.changed`, never to the error.
[[nodiscard]] Common::Error PosixBackupAt(int folder, const char* name, const struct stat& seen,
                                          const BackupContext& context, EntryBackup& result);
