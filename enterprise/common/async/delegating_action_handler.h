// A handler that forwards a completion to a target handler after a transformation.
#pragma once
#include "enterprise/common/async/action.h"

namespace Async {

// Completed forwards Transform's result to the target. A Common::Error thrown by Transform is
// forwarded as its outermost record with the received result as its inner reason (an empty
// thrown error forwards the received result). Without a target the completion is dropped and a
// logic error reported.
class DelegatingActionHandler : public ActionHandler {
 public:
  DelegatingActionHandler() = default;
  ~DelegatingActionHandler() override = default;

  void Completed(const Common::Error& result) override;
  // Returns the result unchanged.
  virtual Common::Error Transform(const Common::Error& result);

  // `target` is borrowed; it must outlive the completion.
  void SetTarget(ActionHandler* target) { target_ = target; }

 private:
  ActionHandler* target_ = nullptr;
};

}  // namespace Async
