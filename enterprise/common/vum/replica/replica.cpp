#include "enterprise/common/vum/replica/replica.h"

#include <utility>

#include "core/common/log.h"
#include "core/common/trace.h"
#include "enterprise/common/async/adaptors.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/async/sync_cancel_job.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/runtime/activity_listen_job.h"
#include "enterprise/common/vum/conditional_subscription.h"
#include "enterprise/common/vum/replica/completion_counting_handler.h"
#include "enterprise/common/vum/replica/event_provider.h"
#include "enterprise/common/zud/entry_point.h"

namespace Vum {
namespace {

const Lyx::StaticName kObjectId("ObjectID");

}  // namespace

Replica::Replica(const Common::LineTag& location, const ReplicaParameters& parameters, Zud::PostOffice& post_office,
                 std::shared_ptr<Runtime::ActivityListener> listener, const Lyx::Construction::UnitFactory& factory)
    : parameters_(parameters),
      location_(location),
      post_office_(&post_office),
      factory_(&factory),
      queue_(std::make_shared<BlockingQueue>()),
      listener_(std::move(listener)),
      event_provider_(std::make_shared<EventProvider>(queue_, factory)),
      event_processor_(std::make_unique<EventProcessor>(
          queue_, *listener_, parameters_.first, parameters_.last, parameters_.total, parameters_.count,
          parameters_.own_progress_pattern, factory, parameters_.bottleneck_converter)) {
  uint32_t counted_completions = parameters_.client != nullptr ? parameters_.count : 0;
  if (parameters_.client == nullptr && parameters_.action == nullptr) {
    // Waits for the selected activities to complete; without a pattern it ends at once. The
    // wait reads news of its own, which may come before the listen job's notices of the same
    // change: when it counts completions, its success ends nothing and the run ends once the
    // listen job has told as many, so that their results are processed first.
    if (parameters_.pattern != nullptr) {
      counted_completions = Lyx::Util::HasTrait(*parameters_.pattern, kObjectId) ? 1 : parameters_.count;
    }
    wait_success_ends_run_ = counted_completions == 0;
    auto wait = [entry = CORE_ENTRY_POINT(), view = Zud::ViewSpec(parameters_.pattern, parameters_.options),
                 count = parameters_.count, post_office = post_office_,
                 factory = factory_](Async::ActionHandler& handler) {
      return Util::WaitForCompletion(entry, view, count, *post_office, *factory, handler);
    };
    parameters_.action = std::make_shared<Async::Detail::ActionAdaptor<decltype(wait)>>(std::move(wait));
  }
  if (counted_completions != 0) {
    event_provider_ = std::make_shared<CompletionCountingHandler>(event_provider_, counted_completions, queue_,
                                                                  event_processor_.get());
  }
}

Replica::~Replica() {
  if (executed_) (void)completion_.Wait();
  // A cancel of an action already finishing returns before its handler has.
  if (action_performed_) (void)action_done_.Wait();
}

void Replica::Cancel(const Common::Error& reason) {
  std::unique_ptr<ActivityEvent> marker = std::make_unique<FinishMarker>(event_processor_.get(), reason);
  queue_->Push(marker);
}

Common::Error Replica::Execute(uint32_t flags) {
  executed_ = true;
  if (parameters_.client != nullptr) return ExecuteWithClients(flags);
  return ExecuteLocally(flags);
}

Common::Error Replica::ExecuteLocally(uint32_t flags) {
  Common::Error outcome;
  try {
    auto listen = [this, flags](Async::ActionHandler& handler) -> std::shared_ptr<Async::Job> {
      auto job = std::make_shared<Runtime::ActivityListenJob>(Zud::ViewSpec(parameters_.pattern, parameters_.options),
                                                              *event_provider_, *post_office_, *factory_, flags);
      job->Start(handler);
      return job;
    };
    Async::Detail::SyncCancelAction<decltype(listen)> listening(listen);
    listen_control_.Perform(listening, *this, nullptr);
    // Nothing here is touched once the event is set: the run may have ended through the listen
    // job meanwhile, and destruction waits only for the event.
    auto cancel = [this](const Common::Error& result) {
      if (wait_success_ends_run_ || !result.IsSuccess()) Cancel(result);
      action_done_.Set();
    };
    action_handler_ = std::make_unique<Async::Detail::ActionHandlerAdaptor<decltype(cancel)>>(cancel);
    Async::Detail::BasicSyncCancelAction waiting(*parameters_.action);
    action_performed_ = true;
    try {
      action_control_.Perform(waiting, *action_handler_, nullptr);
    } catch (...) {
      // Left before the handler could be called.
      action_done_.Set();
      throw;
    }
    outcome = event_processor_->Process();
  } catch (...) {
    // Released here too, so that destruction waits only for a listen job that was cancelled.
    ReleaseLocal();
    throw;
  }
  ReleaseLocal();
  return outcome;
}

void Replica::ReleaseLocal() {
  listen_control_.Cancel();
  action_control_.Cancel();
}

Common::Error Replica::ExecuteWithClients(uint32_t flags) {
  Common::Error outcome;
  try {
    listen_handles_.push_back(parameters_.client->Listen(event_provider_, flags));
    for (const std::shared_ptr<Runtime::ActivityClient>& client : parameters_.further_clients) {
      listen_handles_.push_back(client->Listen(event_provider_, flags));
    }
    outcome = event_processor_->Process();
  } catch (...) {
    // Released here too, so that destruction does not wait for a release that never comes.
    ReleaseClients();
    throw;
  }
  ReleaseClients();
  return outcome;
}

void Replica::ReleaseClients() {
  listen_handles_.clear();
  completion_.Set();
}

void Replica::Completed(const Common::Error& result) {
  if (Async::IsGenuineFailure(result)) {
    Common::TraceError(Common::kLogFailure, result);
  } else if (result.IsFailure()) {
    Common::TraceError(Common::kLogDetail, result);
  }
  Cancel(result);
  completion_.Set();
}

}  // namespace Vum
