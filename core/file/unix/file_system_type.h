// Names of file-system types by the magic number statfs reports.
#pragma once
#include <cstdint>

// The lower-case name of the type whose magic is the low 32 bits of `magic` ("ext2" also for
// ext3 and ext4), or "" for an unknown one. Any thread.
const char* GetFileSystemTypeName(uint64_t magic) noexcept;
