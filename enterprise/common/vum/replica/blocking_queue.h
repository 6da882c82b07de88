// A locked first-in first-out queue of activity events whose reader blocks until one is there.
//
//   auto queue = std::make_shared<Vum::BlockingQueue>();
//   host thread:    queue->Push(event);
//   replica thread: std::shared_ptr<Vum::ActivityEvent> next; (void)queue->Read(next);
#pragma once
#include <deque>
#include <memory>

#include "core/common/unix/event.h"
#include "core/common/unix/mutex.h"
#include "enterprise/common/vum/replica/activity_event.h"

namespace Vum {

// Push from any number of threads; one reader. The lock is held for one append or one
// removal only. Events left at destruction are destroyed with the queue.
class BlockingQueue : public EventConsumer, public EventReader {
 public:
  BlockingQueue();

  void Push(std::unique_ptr<ActivityEvent>& event) override;
  // Always success.
  Common::Error Read(std::shared_ptr<ActivityEvent>& event) override;
  // Takes the first event if there is one.
  bool TryPop(std::shared_ptr<ActivityEvent>& event);

 private:
  std::deque<std::shared_ptr<ActivityEvent>> events_;
  Common::Mutex mutex_;
  // Automatic reset: a push between a failed TryPop and the wait is kept for the wait.
  std::shared_ptr<Common::Event> wake_up_;
};

}  // namespace Vum
