// The listener in front of a replica's event provider when it listens through clients: it
// ends the run once the expected number of followed activities have completed.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "enterprise/common/runtime/delegating_activity_listener.h"
#include "enterprise/common/vum/replica/activity_event.h"

namespace Vum {

class EventProcessor;

// Clients notify on threads of their own, several at once: the count is atomic, so the
// expected count is reached exactly once and one finish marker (carrying success) is queued,
// always after the completion notice that caused it. The processor is borrowed; the marker
// only reaches it when the processor reads the queue.
class CompletionCountingHandler : public Runtime::DelegatingActivityListener {
 public:
  CompletionCountingHandler(std::shared_ptr<Runtime::ActivityListener> target, uint32_t expected_count,
                            std::shared_ptr<EventConsumer> queue, EventProcessor* processor);

  void OnCompleted(const Common::Guid& activity_id) override;

 private:
  const uint32_t expected_count_;
  std::atomic<uint32_t> completions_seen_{0};
  std::shared_ptr<EventConsumer> queue_;
  EventProcessor* processor_;
};

}  // namespace Vum
