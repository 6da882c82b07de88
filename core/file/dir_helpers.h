// Helpers over directory objects: creating a directory with its missing ancestors, and the
// flags requests sent through IOCTL.
#pragma once
#include <cstdint>

#include "core/common/error.h"
#include "core/include/file/dir.h"

// Makes sure the directory `dir` stands for exists, creating it and its missing ancestors with
// `rights` (may be null). Success when it exists afterwards, also when another process created
// it in between; otherwise the first creation failure. Another kind of entry than a directory
// at the path gives 0x4000a with the POSIX reason ENOTDIR. A symbolic link at the path counts as
// the directory it leads to, as the directory's users follow it; a link to another kind of
// entry, or to nothing, gives 0x4000a with ENOTDIR too. `dir` is only borrowed.
Common::Error EnsureDirectoryExists(rio_dir* dir, const access_rights* rights);

// Each sends its request record and returns the object's error, leaving success in its place.
// The POSIX objects know none of "SMFN", "SMUF" and "GMFN": those give 0x4000e and leave
// `flags` unchanged.
Common::Error SetFlagsByName(o_dir* dir, const char16_t* name, uint32_t flags);
Common::Error SetFileFlags(file_object* file, uint32_t flags);
Common::Error GetFlagsByName(o_dir* dir, const char16_t* name, uint32_t* flags);
// Asks the file opened for reading (without a lock); the directory's error when it cannot be
// opened.
Common::Error GetFileFlags(i_dir* dir, const char16_t* name, uint32_t* flags);
