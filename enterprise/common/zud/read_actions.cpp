#include "enterprise/common/zud/read_actions.h"

#include <utility>

#include "enterprise/common/async/asynchronizer.h"
#include "enterprise/common/async/detail/keep_alive.h"
#include "enterprise/common/zud/async_report.h"

namespace Zud::Actions {

Report::Report(const Core::EntryPoint& entry, const ViewSpec& view, ReportReader& reader, PostOffice& post_office)
    : ReadAction(entry, view, post_office), reader_(std::make_shared<ReportReaderDelegate>(reader)) {}

std::shared_ptr<Async::Job> Report::Perform(Async::ActionHandler& handler) {
  const Core::EntryPoint entry = entry_;
  return Async::Detail::KeepAlive([&] { return post_office_->Report(entry, view_, reader_, handler); }, reader_);
}

Subscribe::Subscribe(const Core::EntryPoint& entry, const ViewSpec& view, ReportReader& reader,
                     std::unique_ptr<Subscription>* slot, PostOffice& post_office)
    : ReadAction(entry, view, post_office), reader_(std::make_shared<ReportReaderDelegate>(reader)), slot_(slot) {}

std::shared_ptr<Async::Job> Subscribe::Perform(Async::ActionHandler& handler) {
  const Core::EntryPoint entry = entry_;
  return Async::Detail::KeepAlive([&] { return post_office_->Subscribe(entry, view_, reader_, *slot_, handler); },
                                  reader_);
}

AsyncSubscribe::AsyncSubscribe(const Core::EntryPoint& entry, const ViewSpec& view,
                               std::shared_ptr<AsyncReportReader> reader, std::unique_ptr<AsyncSubscription>* slot,
                               PostOffice& post_office, const Lyx::Construction::UnitFactory& factory)
    : ReadAction(entry, view, post_office), reader_(std::move(reader)), slot_(slot), factory_(&factory) {}

std::shared_ptr<Async::Job> AsyncSubscribe::Perform(Async::ActionHandler& handler) {
  // Replacing the handle ends the subscription it held.
  *slot_ = std::make_unique<AsyncSubscription>(*factory_);
  std::unique_ptr<Async::ActionReader> report = std::make_unique<AsyncReport>(
      entry_, view_, (*slot_)->GetSubscriptionSlot(), *reader_, *post_office_, *factory_);
  return Async::Detail::KeepAlive([&] { return Async::StartSequenceAsynchronizer(report, handler); }, reader_);
}

}  // namespace Zud::Actions
