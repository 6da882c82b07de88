// Job pointers that also own what a job's run needs.
//
//   return Async::Detail::KeepAlive([&] { return post_office.Report(entry, view, reader, handler); }, reader);
#pragma once
#include <concepts>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "enterprise/common/async/action.h"

namespace Async::Detail {

// Owns `owned` and then the job; releasing the last pointer releases the job first, then
// `owned`.
template <typename... Owned>
struct KeptJob {
  std::tuple<Owned...> owned;
  std::shared_ptr<Job> job;
};

// Makes the record of `owned` first, then calls `start` (a `std::shared_ptr<Job>()`) and
// returns a pointer to the started job that also owns the job's own pointer and `owned`. The
// record comes before the start, so a started job never runs without what it needs: when it
// cannot be made, std::bad_alloc leaves this call and `start` is never called. An empty job
// gives an empty pointer and releases `owned` at once; what `start` throws passes through.
template <typename Start, typename... Owned>
  requires std::is_invocable_r_v<std::shared_ptr<Job>, Start&>
std::shared_ptr<Job> KeepAlive(Start start, Owned... owned) {
  auto kept = std::make_shared<KeptJob<Owned...>>(KeptJob<Owned...>{std::tuple<Owned...>(std::move(owned)...), nullptr});
  kept->job = start();
  if (!kept->job) return nullptr;
  Job* const target = kept->job.get();
  return std::shared_ptr<Job>(std::move(kept), target);
}

// As KeepAlive, but an empty job gives an empty pointer that still owns `owned` until the last
// copy of it is released.
template <typename Start, typename... Owned>
  requires std::is_invocable_r_v<std::shared_ptr<Job>, Start&>
std::shared_ptr<Job> KeepAliveHeld(Start start, Owned... owned) {
  auto kept = std::make_shared<KeptJob<Owned...>>(KeptJob<Owned...>{std::tuple<Owned...>(std::move(owned)...), nullptr});
  kept->job = start();
  Job* const target = kept->job.get();
  return std::shared_ptr<Job>(std::move(kept), target);
}

}  // namespace Async::Detail
