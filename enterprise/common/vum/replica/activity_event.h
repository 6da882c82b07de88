// Activity events: notifications about followed activities, kept with copies of their
// arguments until a listener takes them on the replica's thread; and the two sides of the
// queue that carries them.
#pragma once
#include <memory>

#include "core/common/error.h"
#include "core/common/non_copyable.h"

namespace Runtime {
class ActivityListener;
}  // namespace Runtime

namespace Vum {

class ActivityEvent : private Common::NonCopyable {
 public:
  virtual ~ActivityEvent() = default;
  // Calls the listener operation the event stands for.
  virtual void Deliver(Runtime::ActivityListener& listener) = 0;

 protected:
  ActivityEvent() = default;
};

// The side that notifications push into; any thread.
class EventConsumer : private Common::NonCopyable {
 public:
  virtual ~EventConsumer() = default;
  // Takes the event and empties `event`; an event the consumer cannot take is deleted.
  virtual void Push(std::unique_ptr<ActivityEvent>& event) = 0;

 protected:
  EventConsumer() = default;
};

// The side the replica's one thread reads.
class EventReader : private Common::NonCopyable {
 public:
  virtual ~EventReader() = default;
  // Blocks until an event is there and hands it over.
  virtual Common::Error Read(std::shared_ptr<ActivityEvent>& event) = 0;

 protected:
  EventReader() = default;
};

}  // namespace Vum
