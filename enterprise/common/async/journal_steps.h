// Steps that record, into a journal or any action executor, work over futures: a request that
// fills a new slot, and synchronous computations that read slots when their turn comes.
//
//   Async::Journal journal;
//   Async::Future<unsigned int> total = Async::ExecuteWithResult<unsigned int>(journal, read_count);
//   Async::ExecuteAndAssign(journal, total, [](unsigned int n, unsigned int cap) { return std::min(n, cap); },
//                           total, 50u);    // total := min(total, 50) when the step runs
//   auto job = journal.Perform(handler);
#pragma once
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "enterprise/common/async/action.h"
#include "enterprise/common/async/action_executor.h"
#include "enterprise/common/async/adaptors.h"
#include "enterprise/common/async/future.h"
#include "enterprise/common/async/synchronous_action.h"

namespace Async {
namespace Detail {

// A bound argument as the step sees it when it runs: a future's current value, otherwise the
// value given when the step was recorded.
template <typename A>
const A& ReadBound(const A& argument) {
  return argument;
}
template <typename T>
T ReadBound(const Future<T>& future) {
  return *future.GetSlot();
}

}  // namespace Detail

// Records a step that calls `function(value, handler)` with the value of a new slot, a T by
// default; the step is over when the job it returns completes, or at once without a job. The
// job keeps the slot until released. Returns the future of that slot.
template <typename T, typename F>
  requires std::is_invocable_r_v<std::shared_ptr<Job>, F&, T&, ActionHandler&>
Future<T> ExecuteWithResult(ActionExecutor& executor, F function) {
  Future<T> result;
  std::shared_ptr<T> slot = result.GetSlot();
  auto perform = [function = std::move(function), &value = *slot](ActionHandler& handler) mutable {
    return function(value, handler);
  };
  executor.Execute(std::make_shared<Detail::ActionAdaptor<decltype(perform), std::shared_ptr<T>>>(std::move(perform),
                                                                                                   std::move(slot)));
  return result;
}

// Records a step that calls `function()` on the thread that runs it and then completes with
// success; a Common::Error it throws ends the step with 0xF9000B over that error. The step
// keeps `data` (a slot it writes, or EmptyData) for its own life.
template <typename F, typename Data = EmptyData>
  requires std::is_invocable_v<F&>
void ExecuteSynchronous(ActionExecutor& executor, F function, Data data = Data()) {
  executor.Execute(
      std::make_shared<Detail::SilentSynchronousActionAdapter<F, Data>>(std::move(function), std::move(data)));
}

// Records a synchronous step that stores `function(arguments...)` into the slot of `result`.
// Future arguments are read when the step runs, before the store, so `result` may be one of
// them; other arguments are the values given here.
template <typename T, typename F, typename... Arguments>
  requires std::is_invocable_v<F&, decltype(Detail::ReadBound(std::declval<const Arguments&>()))...>
void ExecuteAndAssign(ActionExecutor& executor, const Future<T>& result, F function, Arguments... arguments) {
  std::shared_ptr<T> slot = result.GetSlot();
  auto assign = [function = std::move(function), &target = *slot, ... bound = std::move(arguments)]() mutable {
    T value = std::invoke(function, Detail::ReadBound(bound)...);
    target = std::move(value);
  };
  ExecuteSynchronous(executor, std::move(assign), std::move(slot));
}

}  // namespace Async
