// Counts the calls of the C allocator (malloc, calloc, realloc and the aligned ones) made by
// the calling thread, for the allocations-per-unit figures of the benchmarks. The bench program
// interposes those functions over the C library's; operator new reaches them too.
#pragma once
#include <cstdint>

namespace Bench {

// Allocations the calling thread has made since it started.
uint64_t MallocCount() noexcept;

// Counting the calls of every thread, for work that runs on threads the benchmark does not own;
// off by default (then the count stays as it is).
void CountAllThreads(bool on) noexcept;
uint64_t AllThreadsMallocCount() noexcept;

}  // namespace Bench
