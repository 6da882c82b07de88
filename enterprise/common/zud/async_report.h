// A report (or a subscribe) whose objects become actions: each reported object is copied and
// handed to a consumer as an action that gives the copy to an asynchronous reader.
//
//   std::unique_ptr<Async::ActionReader> report =
//       std::make_unique<Zud::AsyncReport>(CORE_ENTRY_POINT(), view, reader, post_office, factory);
//   auto job = Async::StartSequenceAsynchronizer(report, handler);  // one object at a time
#pragma once
#include <memory>

#include "core/common/error.h"
#include "enterprise/common/async/asynchronizer.h"
#include "enterprise/common/zud/async_report_reader.h"
#include "enterprise/common/zud/entry_point.h"
#include "enterprise/common/zud/report_reader.h"
#include "enterprise/common/zud/view_spec.h"

namespace Zud {

class PostOffice;
class Subscription;

inline constexpr uint32_t kConsumerRefusedCode = 0x00fc0001;

// The post office, the reader, the factory and the slot are borrowed and must outlive the
// report, which must live until its handler has been called. The post office must deliver
// objects and the completion one at a time, no object after the completion.
class AsyncReport final : public Async::ActionReader, private ReportReader, private Async::ActionHandler {
 public:
  // Report and subscribe: the post office fills `subscription_slot`.
  AsyncReport(Core::EntryPoint entry, const ViewSpec& view, std::unique_ptr<Subscription>* subscription_slot,
              AsyncReportReader& reader, PostOffice& post_office, const Lyx::Construction::UnitFactory& factory);
  // Report only.
  AsyncReport(Core::EntryPoint entry, const ViewSpec& view, AsyncReportReader& reader, PostOffice& post_office,
              const Lyx::Construction::UnitFactory& factory);

  // Starts the request; call once. The consumer gets one action per object until it refuses
  // one; `handler` then gets the request's result, or 0x00fc0001 with the refusal as reason
  // once a refusal happened. The job keeps the request's reader delegate; when that record
  // cannot be made, std::bad_alloc leaves and nothing is asked of the post office.
  std::shared_ptr<Async::Job> Read(Async::ActionConsumer& consumer, Async::ActionHandler& handler) override;

 private:
  void ReadObject(const Lyx::View::Unit& object) override;
  void Completed(const Common::Error& result) override;

  Core::EntryPoint entry_;
  ViewSpec view_;
  std::unique_ptr<Subscription>* subscription_slot_;
  AsyncReportReader* reader_;
  PostOffice* post_office_;
  const Lyx::Construction::UnitFactory* factory_;
  Async::ActionConsumer* consumer_ = nullptr;
  Async::ActionHandler* handler_ = nullptr;
  Common::Error consumer_result_;
};

}  // namespace Zud
