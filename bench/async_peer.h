// The peer of the async-job benchmark, Boost.Asio's io_context on one thread, behind a plain
// interface in its own translation unit.
#pragma once
#include <cstddef>

namespace Bench::AsyncPeer {

// Posts `jobs` handlers that each count themselves, then runs the context to the end; the count.
size_t PostAndRun(size_t jobs);
// Runs a chain of `steps` handlers, each posting the next; the count.
size_t Chain(size_t steps);
// Heap bytes in use with `jobs` handlers posted and not yet run, over the count.
double BytesPerPendingJob(size_t jobs);

}  // namespace Bench::AsyncPeer
