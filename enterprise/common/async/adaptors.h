// Actions and handlers made of callables.
//
//   Async::ActionRefAdaptor perform([&](Async::ActionHandler& h) { return Start(h); });
//   control.Perform(perform, waiter, nullptr);
#pragma once
#include <memory>
#include <type_traits>
#include <utility>

#include "enterprise/common/async/action.h"
#include "enterprise/common/async/detail/keep_alive.h"

namespace Async {

// No data kept beside a callable.
struct EmptyData {};

// Refers to a callable `std::shared_ptr<Job>(ActionHandler&)` without owning it; for one
// Perform on the stack.
template <typename Callable>
class ActionRefAdaptor final : public Action {
 public:
  explicit ActionRefAdaptor(Callable& callable) : callable_(callable) {}
  std::shared_ptr<Job> Perform(ActionHandler& handler) override { return callable_(handler); }

 private:
  Callable& callable_;
};

namespace Detail {

class BaseActionAdaptor : public Action {};

template <typename T>
struct IsSharedPointer : std::false_type {};
template <typename T>
struct IsSharedPointer<std::shared_ptr<T>> : std::true_type {};

// Owns a copy of the callable and a data value that lives as long as the action. Data held by a
// shared pointer also lives as long as the job Perform returns, even when that pointer is
// empty because the work completed at once (KeepAliveHeld); the action may go as soon as
// Perform has returned.
template <typename Callable, typename Data = EmptyData>
class ActionAdaptor final : public BaseActionAdaptor {
 public:
  explicit ActionAdaptor(Callable callable, Data data = Data())
      : callable_(std::move(callable)), data_(std::move(data)) {}
  std::shared_ptr<Job> Perform(ActionHandler& handler) override {
    if constexpr (IsSharedPointer<Data>::value) {
      if (data_) return KeepAliveHeld([&] { return callable_(handler); }, data_);
    }
    return callable_(handler);
  }
  Data& GetData() { return data_; }

 private:
  Callable callable_;
  Data data_;
};

// Calls the callable with the result.
template <typename Callable>
class ActionHandlerAdaptor final : public ActionHandler {
 public:
  explicit ActionHandlerAdaptor(Callable callable) : callable_(std::move(callable)) {}
  void Completed(const Common::Error& result) override { callable_(result); }

 private:
  Callable callable_;
};

// The deleter of a job's shared pointer that also keeps a data value until the job goes.
template <typename Data>
class LifeCycleCompletion {
 public:
  explicit LifeCycleCompletion(Data data) : data_(std::make_shared<Data>(std::move(data))) {}
  template <typename T>
  void operator()(T* job) const {
    delete job;
    data_.reset();
  }

 private:
  mutable std::shared_ptr<Data> data_;
};

}  // namespace Detail

}  // namespace Async
