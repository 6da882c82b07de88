// The asynchronous wait for activities to finish, over the stored activity objects: a job that
// subscribes to the objects a view selects and reads their news until a stop condition holds.
//
//   auto job = Vum::Util::WaitForCompletion(CORE_ENTRY_POINT(), spec, 2, post_office, factory, handler);
//   // handler.Completed(success) once two selected activities have completed; keep `job` until then
#pragma once
#include <cstdint>
#include <memory>

#include "enterprise/common/async/action.h"
#include "enterprise/common/async/method_composition.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/vum/detail/stop_condition.h"
#include "enterprise/common/zud/entry_point.h"
#include "enterprise/common/zud/report_reader.h"
#include "enterprise/common/zud/view_spec.h"
#include "platform/post_office.h"

namespace Vum::Util {

// Ends, in this order of checks:
// - a spec without a pattern: at once with success, before returning an empty job;
// - a pattern with the trait "ObjectID": when the selected activity's "State" is 5 (`count`
//   not used);
// - `count` > 0: when `count` selected activities have completed ("State" 5);
// - `count` 0: when the number of selected unfinished activities ("State" 0 to 4), having
//   been above zero, is back at zero. With none unfinished at the start it waits for one to
//   be stored and finish, or for a cancel.
// Otherwise the job ends with the failure of the subscribe or of a news read, or with the
// cancel error (0xF90002 in its chain) when cancelled. `handler` is called once, on the thread
// that ends the last step (the post office's), possibly before this returns; the caller keeps
// the job, and `post_office`, until then. `factory` is not used.
std::shared_ptr<Async::Job> WaitForCompletion(const Core::EntryPoint& caller, const Zud::ViewSpec& spec,
                                              uint32_t count, Zud::PostOffice& post_office,
                                              const Lyx::Construction::UnitFactory& factory,
                                              Async::ActionHandler& handler);

// The job: a subscribe step, then news reads until the condition is met. Every object the
// subscribe reports counts as created. Steps run one at a time, so the condition needs no lock.
class ConditionalSubscription final : public Async::BaseMethodComposition<ConditionalSubscription>,
                                      private Zud::WrappedReportReader {
 public:
  // `post_office` is borrowed; `condition` must not be empty.
  ConditionalSubscription(const Core::EntryPoint& caller, Zud::ViewSpec spec, Zud::PostOffice& post_office,
                          std::shared_ptr<Detail::StopCondition> condition);
  ~ConditionalSubscription() override;

 private:
  std::shared_ptr<Async::Job> Subscribe(Async::ActionHandler& handler);
  StepDescriptor NextStep();
  std::shared_ptr<Async::Job> ReadNews(Async::ActionHandler& handler);
  void ReadObject(const Lyx::View::Unit& object) override;

  // Destroyed in reverse: the subscription first (which ends it), then the condition.
  Zud::ViewSpec spec_;
  Zud::PostOffice* post_office_;
  std::shared_ptr<Detail::StopCondition> condition_;
  Core::EntryPoint caller_;
  std::unique_ptr<Zud::Subscription> subscription_;
};

}  // namespace Vum::Util
