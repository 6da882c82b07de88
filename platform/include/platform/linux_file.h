// Linux file support library: descriptors and record locks for the file layer.
//
// Each function sets errno on failure, as the C library call it stands for does. Any thread.
#pragma once
#include "platform/api.h"

extern "C" {

// As open(2): a new descriptor for `path`, or -1 with errno set.
PLATFORM_API int LinuxExOpen(const char* path, int flags, unsigned int mode);

// As close(2) on a descriptor from LinuxExOpen: 0, or -1 with errno set.
PLATFORM_API int LinuxExClose(int descriptor);

// Applies or removes a record lock as fcntl(2) does. `command` is 6 (set, fail at once) or 7
// (set, wait); `lock_record` is the 32-byte Linux flock record of x86-64 (type, whence, start,
// length, process id). 0 on success, non-zero with errno set otherwise.
PLATFORM_API int LinuxExRangeLock(int descriptor, int command, void* lock_record);

}  // extern "C"
