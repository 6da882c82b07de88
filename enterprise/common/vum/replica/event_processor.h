// Takes the replica's events out of its queue one by one on the replica's thread, hands each
// to the replica's listener, and collects the failures of the followed activities until a
// finish marker ends the run.
//
//   Vum::EventProcessor processor(queue, listener, first, last, total, count, nullptr, factory, nullptr);
//   host threads push events; a FinishMarker(&processor, reason) ends it
//   Common::Error outcome = processor.Process();
#pragma once
#include <cstdint>
#include <memory>
#include <set>

#include "core/common/error.h"
#include "enterprise/common/runtime/delegating_activity_listener.h"
#include "enterprise/common/vum/replica/activity_event.h"
#include "enterprise/common/vum/replica/bottleneck_converter.h"
#include "enterprise/common/vum/replica/guid_order.h"
#include "enterprise/common/vum/replica/progress_range.h"

namespace Vum {

inline constexpr uint32_t kInvalidEventCode = 0x01350001;
inline constexpr uint32_t kMissingErrorValueCode = 0x01350027;
inline constexpr uint32_t kCumulativeErrorCode = 0x01350035;

// Progress of activities whose record matched the own-progress pattern passes unchanged,
// other progress goes through a ProgressRange; nil bottlenecks are dropped; failed completion
// results, error notices and a finish reason other than a cancellation are collected. Used by
// one thread only, the one that runs Process; the listener is borrowed and must outlive it.
class EventProcessor : private Runtime::DelegatingActivityListener {
 public:
  EventProcessor(std::shared_ptr<EventReader> reader, Runtime::ActivityListener& target, uint32_t first,
                 uint32_t last, uint32_t total, uint32_t count, std::shared_ptr<const Lyx::View::Unit> own_progress,
                 const Lyx::Construction::UnitFactory& factory, std::shared_ptr<BottleneckConverter> converter);
  ~EventProcessor() override;

  // Delivers events until a finish marker has been delivered, then returns the cumulative
  // error; at once when already finished. A Common::Error thrown while an event is delivered
  // is traced at level 1 and the event skipped; other exceptions pass through. An empty event
  // ends it with 0x01350001 "Invalid behavior!".
  Common::Error Process();
  // Ends the processing; `reason` is collected unless it is a success or a cancellation.
  void Finish(const Common::Error& reason);
  bool IsFinished() const { return finished_; }
  // Success without failures; the one failure; otherwise 0x01350035 with "FailCount", every
  // failure traced at level 4 and the chosen one as reason.
  Common::Error CreateCumulativeError();

 private:
  void OnActivity(const Vum::History::Plain::Activity& record) override;
  void OnProgress(const Common::Guid& activity_id, const Lyx::View::Unit& progress) override;
  void OnBottleneck(const Common::Guid& activity_id, const Lyx::View::Unit& bottleneck) override;
  void OnCompletionResult(const Common::Guid& activity_id, const Lyx::View::Unit& result) override;
  void OnError(const Common::Error& error) override;

  // Appends {"Error": `error_unit`, "Source": the activity unless it is the null GUID}.
  void AddFailure(std::unique_ptr<Lyx::Construction::Unit> error_unit, const Common::Guid& activity_id);

  std::shared_ptr<EventReader> reader_;
  const Lyx::Construction::UnitFactory* factory_;
  std::unique_ptr<ProgressRange> range_;
  std::shared_ptr<Lyx::Construction::Unit> united_completion_result_;
  bool finished_ = false;
  std::shared_ptr<const Lyx::View::Unit> own_progress_;
  std::set<Common::Guid, GuidLess> own_activities_;
  std::shared_ptr<BottleneckConverter> converter_;
};

// Ends the processor's run with its reason when delivered; the listener is not called.
class FinishMarker final : public ActivityEvent {
 public:
  FinishMarker(EventProcessor* processor, Common::Error reason) : processor_(processor), reason_(std::move(reason)) {}
  void Deliver(Runtime::ActivityListener& listener) override;

 private:
  EventProcessor* processor_;
  Common::Error reason_;
};

// The value of a failure item's "Error"; without one, 0x01350027.
Common::Error GetErrorValue(const Lyx::View::Unit& item);

}  // namespace Vum
