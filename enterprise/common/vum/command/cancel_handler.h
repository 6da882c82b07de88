// Cancel handlers: what a cancellation of an activity calls, a stack of them, and the scope that
// keeps one pushed into an activity context.
#pragma once
#include <mutex>
#include <vector>

#include "core/common/error.h"
#include "core/common/non_copyable.h"

namespace Vum {

class ActivityContext;

class CancelHandler : private Common::NonCopyable {
 public:
  CancelHandler() = default;
  virtual ~CancelHandler() = default;

  // Called on the cancelling thread. A failure is traced by the caller, never passed to the host.
  virtual Common::Error Cancel(const Common::Error& reason) = 0;
};

// Handlers cancelled newest first, under one recursive lock that Push and Pop also take: a
// handler may push or pop from inside its Cancel on that thread; other threads wait. Handlers
// are borrowed until popped.
class CancelHandlerStack : public CancelHandler {
 public:
  CancelHandlerStack() = default;

  // Appends `handler`; on a cancelled stack it is cancelled at once with the stored reason.
  void Push(CancelHandler& handler);
  // Removes the last pushed handler; nothing on an empty stack.
  void Pop();
  // Marks the stack cancelled, keeps a copy of `reason` and cancels every handler, newest
  // first. A handler's failure, returned or thrown as Common::Error, is traced at level 1 and
  // the others are still cancelled. Success; other exceptions pass to the caller.
  Common::Error Cancel(const Common::Error& reason) override;

 private:
  static void CancelOne(CancelHandler& handler, const Common::Error& reason);

  std::vector<CancelHandler*> handlers_;
  std::recursive_mutex lock_;
  bool cancelled_ = false;
  Common::Error reason_;
};

// Keeps a handler pushed into a context for its lifetime.
class CancelHandlerScope : private Common::NonCopyable {
 public:
  // Throws the context's failure of PushCancelHandler as Common::Error.
  CancelHandlerScope(ActivityContext& context, CancelHandler& handler);
  // Pops; a failure is traced at level 1. Never throws.
  virtual ~CancelHandlerScope();

 private:
  ActivityContext* context_;
};

}  // namespace Vum
