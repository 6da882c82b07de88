// The job that follows activities through their stored objects: it subscribes to a view of
// activity objects, gives each reported activity a translator of its own and turns the store's
// news about it into listener notifications.
//
//   auto job = std::make_shared<Runtime::ActivityListenJob>(view, listener, post_office, factory, 7);
//   job->Start(handler);  // handler.Completed once: the failed read, or 0xF90002 after Cancel
//
//   std::unique_ptr<Async::Action> listen = Runtime::CreateListenAction(view, listener, post_office, factory, 7);
//   auto running = listen->Perform(handler);  // keeps `listener` until the job is gone
#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/completion.h"
#include "enterprise/common/async/method_composition.h"
#include "enterprise/common/async/method_step_handler.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/runtime/delegating_activity_listener.h"
#include "enterprise/common/vum/replica/guid_order.h"
#include "enterprise/common/zud/report_reader.h"
#include "enterprise/common/zud/subscription_reader.h"
#include "enterprise/common/zud/view_spec.h"
#include "platform/post_office.h"

namespace Runtime {

// Runs until it is cancelled or a read fails. A genuine failure reaches the listener's OnError
// first; a cancellation does not. Reports and news come one at a time from the post office's
// threads, so the translators need no lock; Cancel may come from any thread. Owned by a shared
// pointer that its starter holds until the handler has been called.
class ActivityListenJob final : public Async::JobComposition<ActivityListenJob>,
                                private Zud::SubscriptionReader,
                                private Zud::ReportReader,
                                private Async::ActionHandler,
                                private DelegatingActivityListener {
 public:
  // Borrows `listener`, the post office and the factory, which must outlive the job. `flags`
  // select the notifications (kListenState, kListenEscalation, kListenProgress).
  ActivityListenJob(const Zud::ViewSpec& view, ActivityListener& listener, Zud::PostOffice& post_office,
                    const Lyx::Construction::UnitFactory& factory, uint32_t flags);
  ~ActivityListenJob() override;

  // Once. Subscribes, then reads the news until the end; `handler` (borrowed until called)
  // gets the result once, possibly before this returns.
  void Start(Async::ActionHandler& handler);

 private:
  // The report face: every object of the subscription's initial report.
  void ReadObject(const Lyx::View::Unit& object) override;
  // The news faces.
  void ObjectCreated(const Lyx::View::Unit& object) override;
  void ObjectChanged(const Lyx::View::Unit& key, const Lyx::View::Unit& change) override;
  void ObjectDeleted(const Lyx::View::Unit& key) override;
  // What the translators call when an activity has completed.
  void OnCompleted(const Common::Guid& activity_id) override;
  // The step control's result.
  void Completed(const Common::Error& result) override;

  Common::Error ReadNews();
  void OnObject(const Lyx::View::Unit& object);
  // The translator stored under the key's GUID, or the shared null reader; a key that holds no
  // GUID throws the object model's type mismatch.
  std::shared_ptr<Zud::SubscriptionReader> FindTranslator(const Lyx::View::Unit& key) const;

  Async::Detail::ObjectMethodHandler<ActivityListenJob> step_handler_;
  Zud::ViewSpec view_;
  Zud::PostOffice* post_office_;
  const Lyx::Construction::UnitFactory* factory_;
  uint32_t flags_;
  // Destroyed after the translators, before the view.
  std::unique_ptr<Zud::Subscription> subscription_;
  std::map<Common::Guid, std::shared_ptr<Zud::SubscriptionReader>, Vum::GuidLess> translators_;
  Async::ActionHandler* completion_handler_ = nullptr;
};

// A pending action over a new job that shares `listener` (which must not be null) until the job
// is destroyed, after it. The first Perform starts the job; later ones report "Pending job is
// empty" at once. The post office and the factory are borrowed.
std::unique_ptr<Async::PendingJobAction<ActivityListenJob>> CreateListenAction(
    const Zud::ViewSpec& view, std::shared_ptr<ActivityListener> listener, Zud::PostOffice& post_office,
    const Lyx::Construction::UnitFactory& factory, uint32_t flags);

}  // namespace Runtime
