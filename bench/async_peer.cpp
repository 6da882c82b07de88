// Boost.Asio's io_context on the calling thread: post and run.
#include "bench/async_peer.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "bench/heap_in_use.h"

namespace Bench::AsyncPeer {
namespace {

// Queues small counting handlers on one io_context, which the entry points below share, and drains
// it on the calling thread. run() leaves the context stopped once it is out of work, so each entry
// point calls restart() afterwards; without it the next run() would return at once with its
// handlers still queued.
boost::asio::io_context& Context() {
  static boost::asio::io_context context(1);
  return context;
}

struct Link {
  boost::asio::io_context* context;
  size_t* count;
  size_t steps;
  void operator()() const {
    // The posted handler is a copy, and the pointers let all copies share one counter. With steps
    // 3 the count goes 1, 2, 3 and the third link posts nothing, which lets run() return.
    if (++*count < steps) boost::asio::post(*context, *this);
  }
};

}  // namespace

size_t PostAndRun(size_t jobs) {
  boost::asio::io_context& context = Context();
  size_t count = 0;
  for (size_t i = 0; i < jobs; ++i) boost::asio::post(context, [&count] { ++count; });
  context.run();
  context.restart();
  return count;
}

size_t Chain(size_t steps) {
  boost::asio::io_context& context = Context();
  size_t count = 0;
  boost::asio::post(context, Link{&context, &count, steps});
  context.run();
  context.restart();
  return count;
}

double BytesPerPendingJob(size_t jobs) {
  boost::asio::io_context& context = Context();
  size_t count = 0;
  const size_t before = HeapInUse();
  for (size_t i = 0; i < jobs; ++i) boost::asio::post(context, [&count] { ++count; });
  const size_t after = HeapInUse();
  context.run();
  context.restart();
  return static_cast<double>(after - before) / static_cast<double>(jobs);
}

}  // namespace Bench::AsyncPeer
