#include "enterprise/common/vum/replica/blocking_queue.h"

#include <utility>

#include "core/common/unix/scoped_lock.h"

namespace Vum {

BlockingQueue::BlockingQueue() : wake_up_(std::make_shared<Common::Event>(/*manual=*/false, /*signalled=*/false)) {}

void BlockingQueue::Push(std::unique_ptr<ActivityEvent>& event) {
  const std::shared_ptr<Common::Event> wake_up = wake_up_;
  {
    Common::ScopedLock<Common::Mutex> hold(mutex_);
    events_.push_back(std::shared_ptr<ActivityEvent>(std::move(event)));
  }
  wake_up->Set();
}

Common::Error BlockingQueue::Read(std::shared_ptr<ActivityEvent>& event) {
  while (!TryPop(event)) wake_up_->Wait();
  return Common::Error();
}

bool BlockingQueue::TryPop(std::shared_ptr<ActivityEvent>& event) {
  Common::ScopedLock<Common::Mutex> hold(mutex_);
  if (events_.empty()) return false;
  event = std::move(events_.front());
  events_.pop_front();
  return true;
}

}  // namespace Vum
