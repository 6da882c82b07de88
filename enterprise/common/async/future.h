// A value that an earlier action fills and a later one reads, and the action that performs
// the action or process a future holds.
//
//   Async::Future<std::unique_ptr<Async::Action>> next;       // copies share one slot
//   journal.Execute(make_next_step(next));                    // fills *next.GetSlot()
//   journal.ExecuteFuture(next);                              // performs what is there then
#pragma once
#include <memory>
#include <utility>

#include "enterprise/common/async/action.h"
#include "enterprise/common/async/completion.h"
#include "enterprise/common/async/error.h"

namespace Async {

// The conversions a future of T offers; none beyond the slot.
template <typename T>
class FutureConversionPolicy {};

// Copies share one slot, a default T until filled. The slot is not synchronized: the filling
// and the reading action are ordered by the work that runs them.
template <typename T>
class Future : public FutureConversionPolicy<T> {
 public:
  Future() : slot_(std::make_shared<T>()) {}
  explicit Future(std::shared_ptr<T> slot) : slot_(std::move(slot)) {}
  Future(const Future&) = default;
  Future& operator=(const Future&) = default;

  virtual const std::shared_ptr<T>& GetSlot() const { return slot_; }
  virtual ~Future() = default;

 private:
  std::shared_ptr<T> slot_;
};

namespace Detail {

// Performs, with the caller's handler, the action or process the future holds at that moment,
// and returns its job; the value stays in the slot. An empty slot completes the handler at
// once with the undefined-result error 0xF90001.
template <typename F>
class FutureActionAdaptor final : public Action {
 public:
  explicit FutureActionAdaptor(F future) : future_(std::move(future)) {}

  std::shared_ptr<Job> Perform(ActionHandler& handler) override {
    const auto& slot = future_.GetSlot();
    if (!slot || !*slot) return CompleteImmediately(handler, UndefinedResultError::Get());
    return (*slot)->Perform(handler);
  }

 private:
  F future_;
};

}  // namespace Detail
}  // namespace Async
