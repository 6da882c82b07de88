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

// Makes its action only when performed: reads the future's value then, asks the facade's
// factory member for an action over it, performs that with the caller's handler and destroys
// it as soon as its Perform has returned; the job goes on.
template <typename Facade, typename Value>
class FactoringAction final : public Action {
 public:
  using Factory = std::unique_ptr<Action> (Facade::*)(Value) const;
  FactoringAction(std::shared_ptr<Facade> facade, Factory factory, Future<Value> future)
      : facade_(std::move(facade)), factory_(factory), future_(std::move(future)) {}

  std::shared_ptr<Job> Perform(ActionHandler& handler) override {
    Value value = *future_.GetSlot();
    std::unique_ptr<Action> action = ((*facade_).*factory_)(std::move(value));
    return action->Perform(handler);
  }

 private:
  std::shared_ptr<Facade> facade_;
  Factory factory_;
  Future<Value> future_;
};

// The factoring action over `facade`, its factory member and the future it reads.
template <typename Facade, typename Value>
std::unique_ptr<Action> CreateActionFactoryExecutorAction(std::shared_ptr<Facade> facade,
                                                          typename FactoringAction<Facade, Value>::Factory factory,
                                                          Future<Value> future) {
  return std::make_unique<FactoringAction<Facade, Value>>(std::move(facade), factory, std::move(future));
}

}  // namespace Detail
}  // namespace Async
