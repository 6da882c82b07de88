// Actions that read the store: report a view, subscribe to it, or subscribe with asynchronous
// readers. Each Perform starts a new request; the job keeps the request's reader alive.
//
//   Zud::Actions::Report report(CORE_ENTRY_POINT(), view, reader, post_office);
//   control.Perform(report, waiter, nullptr);  // every selected object reaches `reader`
#pragma once
#include <memory>

#include "enterprise/common/async/action.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/zud/async_report_reader.h"
#include "enterprise/common/zud/async_subscription.h"
#include "enterprise/common/zud/entry_point.h"
#include "enterprise/common/zud/report_reader.h"
#include "enterprise/common/zud/view_spec.h"
#include "platform/post_office.h"

namespace Zud::Actions {
namespace Detail {

// What every read request carries: copies of the entry point and the view, and the borrowed
// post office.
class ReadAction : public virtual Async::Action {
 public:
  ReadAction(const Core::EntryPoint& entry, const ViewSpec& view, PostOffice& post_office)
      : entry_(entry), view_(view), post_office_(&post_office) {}
  ReadAction(const ReadAction&) = delete;
  ReadAction& operator=(const ReadAction&) = delete;

 protected:
  Core::EntryPoint entry_;
  ViewSpec view_;
  PostOffice* post_office_;
};

}  // namespace Detail

// Every object the view selects reaches `reader` (borrowed; it must outlive every job and
// every copy of it).
class Report final : public Detail::ReadAction {
 public:
  Report(const Core::EntryPoint& entry, const ViewSpec& view, ReportReader& reader, PostOffice& post_office);
  std::shared_ptr<Async::Job> Perform(Async::ActionHandler& handler) override;

 private:
  std::shared_ptr<ReportReaderDelegate> reader_;
};

// Reports to `reader` as Report does and leaves the new subscription in `*slot` (borrowed,
// like the reader).
class Subscribe final : public Detail::ReadAction {
 public:
  Subscribe(const Core::EntryPoint& entry, const ViewSpec& view, ReportReader& reader,
            std::unique_ptr<Subscription>* slot, PostOffice& post_office);
  std::shared_ptr<Async::Job> Perform(Async::ActionHandler& handler) override;

 private:
  std::shared_ptr<ReportReaderDelegate> reader_;
  std::unique_ptr<Subscription>* slot_;
};

// Puts a new asynchronous subscription into `*slot` (ending the one it held), then subscribes
// through it: each reported object goes to `reader` as a job, one after another. The slot and
// `factory` are borrowed; the job shares the reader.
class AsyncSubscribe final : public Detail::ReadAction {
 public:
  AsyncSubscribe(const Core::EntryPoint& entry, const ViewSpec& view, std::shared_ptr<AsyncReportReader> reader,
                 std::unique_ptr<AsyncSubscription>* slot, PostOffice& post_office,
                 const Lyx::Construction::UnitFactory& factory);
  std::shared_ptr<Async::Job> Perform(Async::ActionHandler& handler) override;

 private:
  std::shared_ptr<AsyncReportReader> reader_;
  std::unique_ptr<AsyncSubscription>* slot_;
  const Lyx::Construction::UnitFactory* factory_;
};

}  // namespace Zud::Actions
