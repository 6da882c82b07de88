#include "enterprise/common/vum/replica/completion_counting_handler.h"

#include <utility>

#include "enterprise/common/vum/replica/event_processor.h"

namespace Vum {

CompletionCountingHandler::CompletionCountingHandler(std::shared_ptr<Runtime::ActivityListener> target,
                                                     uint32_t expected_count, std::shared_ptr<EventConsumer> queue,
                                                     EventProcessor* processor)
    : DelegatingActivityListener(std::move(target)),
      expected_count_(expected_count),
      queue_(std::move(queue)),
      processor_(processor) {}

void CompletionCountingHandler::OnCompleted(const Common::Guid& activity_id) {
  DelegatingActivityListener::OnCompleted(activity_id);
  if (completions_seen_.fetch_add(1, std::memory_order_acq_rel) + 1 != expected_count_) return;
  std::unique_ptr<ActivityEvent> marker = std::make_unique<FinishMarker>(processor_, Common::Error());
  queue_->Push(marker);
}

}  // namespace Vum
