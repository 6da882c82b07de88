// Actions and handlers made of callables.
//
//   Async::ActionRefAdaptor perform([&](Async::ActionHandler& h) { return Start(h); });
//   control.Perform(perform, waiter, nullptr);
#pragma once
#include <memory>
#include <utility>

#include "enterprise/common/async/action.h"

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

// Owns a copy of the callable and a data value that lives as long as the action.
template <typename Callable, typename Data = EmptyData>
class ActionAdaptor final : public BaseActionAdaptor {
 public:
  explicit ActionAdaptor(Callable callable, Data data = Data())
      : callable_(std::move(callable)), data_(std::move(data)) {}
  std::shared_ptr<Job> Perform(ActionHandler& handler) override { return callable_(handler); }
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
