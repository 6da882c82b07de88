// The process's heap bytes in use, for bytes-per-item figures of the benchmarks.
#pragma once
#include <malloc.h>

#include <cstddef>

namespace Bench {

// Small blocks and mapped large ones, as glibc's allocator counts them.
inline size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

}  // namespace Bench
