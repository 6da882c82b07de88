// Job pointers that also own what a job's run needs.
#pragma once
#include <memory>
#include <tuple>
#include <utility>

#include "enterprise/common/async/action.h"

namespace Async::Detail {

// A pointer to `job` that also owns `job`'s own pointer and `owned`; everything goes when the
// last copy does. An empty `job` gives an empty pointer (nothing runs that needs `owned`).
template <typename... Owned>
std::shared_ptr<Job> KeepAlive(std::shared_ptr<Job> job, Owned... owned) {
  if (!job) return job;
  struct Holder {
    std::shared_ptr<Job> job;
    std::tuple<Owned...> owned;
  };
  auto holder = std::make_shared<Holder>(Holder{std::move(job), std::tuple<Owned...>(std::move(owned)...)});
  Job* const target = holder->job.get();
  return std::shared_ptr<Job>(std::move(holder), target);
}

}  // namespace Async::Detail
