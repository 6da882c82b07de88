// Actions whose whole work is done inside Perform: the handler has the result before Perform
// returns, and no job is returned.
//
//   class Store final : public Async::SynchronousAction {
//     Common::Error Run() override { return WriteRecord(); }
//   };
#pragma once
#include <memory>
#include <utility>

#include "core/common/error.h"
#include "enterprise/common/async/action.h"

namespace Async {

// Adjusts a failing result of a synchronous action.
class ErrorContextApplier {
 public:
  // Returns a copy of `error` unchanged.
  virtual Common::Error ApplyContext(const Common::Error& error);
  virtual ~ErrorContextApplier() = default;
};

// Everything runs on the calling thread; no lock is held.
class SynchronousAction : public Action, public ErrorContextApplier {
 public:
  // Calls `handler` once with Run's result (a failure passed through ApplyContext); a thrown
  // Common::Error arrives as 0xF9000B with it as the reason. Any other exception leaves
  // Perform before the handler is called. The job is always empty.
  std::shared_ptr<Job> Perform(ActionHandler& handler) final;
  virtual Common::Error Run() = 0;
};

namespace Detail {

// Calls a function object with no result and reports success; a failure can only be thrown.
// `Data` is kept alive with the action (a result slot, or EmptyData).
template <typename F, typename Data>
class SilentSynchronousActionAdapter final : public SynchronousAction {
 public:
  SilentSynchronousActionAdapter(F function, Data data) : function_(std::move(function)), data_(std::move(data)) {}
  Common::Error Run() override {
    function_();
    return Common::Success;
  }

 private:
  F function_;
  Data data_;
};

}  // namespace Detail
}  // namespace Async
