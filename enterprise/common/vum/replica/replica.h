// Follows started activities on the calling thread: their notifications are queued as events
// and handed, one by one, to the caller's listener until a finish marker ends the run.
//
//   Vum::Replica replica(COMMON_LINE_TAG(), parameters, post_office, listener, factory);
//   Common::Error outcome = replica.Execute(Runtime::kListenState | Runtime::kListenProgress);
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/common/error.h"
#include "core/common/line_tag.h"
#include "core/common/unix/event.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/job_control.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/runtime/activity_client.h"
#include "enterprise/common/runtime/activity_listener.h"
#include "enterprise/common/vum/replica/blocking_queue.h"
#include "enterprise/common/vum/replica/cancelable.h"
#include "enterprise/common/vum/replica/event_processor.h"
#include "enterprise/common/vum/replica/replica_parameters.h"

namespace Zud {
class PostOffice;
}  // namespace Zud

namespace Vum {

// With a client in the parameters the replica listens through the clients (client mode) and
// the run ends when `count` of the followed activities have completed, at an error notice, or
// at Cancel. Without a client (local mode) it follows the stored activity objects that the
// pattern selects with a listen job, and the run ends when the parameters' action completes
// (by default the wait for `count` completions of the selected activities, or of the one an
// "ObjectID" pattern selects: then the run ends once the listen job has told as many
// completions, after their results; a failed wait ends it at once), at a failure of the
// listening, or at Cancel. Without an action and a pattern the default action ends the run at
// once with success.
//
// The listener and the processing run on the thread that calls Execute; notifications reach
// only the queue, from any thread. Cancel may come from any thread, also before Execute.
class Replica : public Cancelable, private Async::ActionHandler {
 public:
  // Borrows the post office and the factory, which must outlive the replica.
  Replica(const Common::LineTag& location, const ReplicaParameters& parameters, Zud::PostOffice& post_office,
          std::shared_ptr<Runtime::ActivityListener> listener, const Lyx::Construction::UnitFactory& factory);
  // Once Execute has run, waits until its listening is over (in local mode the listen job's
  // end, and the action handler's); never waits otherwise.
  ~Replica() override;

  // Queues a finish marker carrying `reason`; a reason with a cancellation in its cause chain
  // does not count as a failure.
  void Cancel(const Common::Error& reason) override;
  // Listens with `flags`, processes until the first finish marker and returns the cumulative
  // error of the followed activities. Call once. A throwing Listen passes its exception on,
  // after the listenings already started are released; so does an exception leaving the
  // processing, after the listening is released.
  virtual Common::Error Execute(uint32_t flags);

 private:
  // The completion of the local listening.
  void Completed(const Common::Error& result) override;
  Common::Error ExecuteWithClients(uint32_t flags);
  void ReleaseClients();
  Common::Error ExecuteLocally(uint32_t flags);
  // Cancels the listen job and then the action, each returning once its handler has run.
  void ReleaseLocal();

  ReplicaParameters parameters_;
  // The caller's site, kept as given; the requests of the local mode carry this file's own.
  [[maybe_unused]] Common::LineTag location_;
  Zud::PostOffice* post_office_;
  const Lyx::Construction::UnitFactory* factory_;
  std::shared_ptr<BlockingQueue> queue_;
  std::shared_ptr<Runtime::ActivityListener> listener_;
  std::shared_ptr<Runtime::ActivityListener> event_provider_;
  std::unique_ptr<EventProcessor> event_processor_;
  // Local mode: the listen job's run, reporting to Completed, and the action's, reporting to
  // the action handler, which calls Cancel with the action's result.
  Async::JobControl listen_control_;
  Async::JobControl action_control_;
  std::unique_ptr<Async::ActionHandler> action_handler_;
  std::vector<std::shared_ptr<Runtime::AsyncHandle>> listen_handles_;
  bool executed_ = false;
  // False when the default wait's success is left to the listen job's counted completions.
  bool wait_success_ends_run_ = true;
  Common::Event completion_{false, false};
  // Local mode: set once the action's handler is done with this object.
  bool action_performed_ = false;
  Common::Event action_done_{false, false};
};

}  // namespace Vum
