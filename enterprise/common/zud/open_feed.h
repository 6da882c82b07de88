// An open feed: one job that subscribes to a view and then reads the subscription's news over
// and over. It ends only by a failure or a cancel, never with success.
//
//   Zud::Details::OpenFeedAction feed(post_office, entry, view, nullptr, reader, &subscription, nullptr);
//   control.Perform(feed, handler, nullptr);  // the view's objects, then news, reach `reader`
#pragma once
#include <memory>
#include <utility>

#include "enterprise/common/async/action.h"
#include "enterprise/common/async/method_composition.h"
#include "enterprise/common/zud/async_report_reader.h"
#include "enterprise/common/zud/async_subscription.h"
#include "enterprise/common/zud/entry_point.h"
#include "enterprise/common/zud/report_reader.h"
#include "enterprise/common/zud/subscription_reader.h"
#include "enterprise/common/zud/view_spec.h"
#include "platform/post_office.h"

namespace Zud::Details {

// The reader of a feed without a report reader: reported objects reach the subscription
// reader as created objects, news reach it unchanged.
class SubscribeWithoutReportReader final : public ReportReader, public SubscriptionReaderDelegate {
 public:
  explicit SubscribeWithoutReportReader(std::shared_ptr<SubscriptionReader> reader)
      : SubscriptionReaderDelegate(std::move(reader)) {}
  void ReadObject(const Lyx::View::Unit& object) override { ObjectCreated(object); }
};

// Tells `first`, then `second` (both borrowed) of one completion.
class DualActionHandler final : public Async::ActionHandler {
 public:
  DualActionHandler(Async::ActionHandler& first, Async::ActionHandler& second) : first_(first), second_(second) {}
  void Completed(const Common::Error& result) override {
    first_.Completed(result);
    second_.Completed(result);
  }

 private:
  Async::ActionHandler& first_;
  Async::ActionHandler& second_;
};

// What tells the two feeds apart: their readers, their slot and their requests.
struct SyncFeed {
  using ReportReaderType = ReportReader;
  using SubscriptionReaderType = SubscriptionReader;
  using SlotType = Subscription;
};
struct AsyncFeed {
  using ReportReaderType = AsyncReportReader;
  using SubscriptionReaderType = AsyncSubscriptionReader;
  using SlotType = AsyncSubscription;
};

// The feed's job: the subscribe step, then the cyclic news read. Cancel cancels the running
// step; the job then ends with that step's result.
template <typename Feed>
class BasicOpenFeedJob final : public Async::BaseMethodComposition<BasicOpenFeedJob<Feed>> {
 public:
  using Base = Async::BaseMethodComposition<BasicOpenFeedJob<Feed>>;
  using StepDescriptor = typename Base::StepDescriptor;

  BasicOpenFeedJob(PostOffice& post_office, const Core::EntryPoint& entry, const ViewSpec& view,
                   std::shared_ptr<typename Feed::ReportReaderType> report_reader,
                   std::shared_ptr<typename Feed::SubscriptionReaderType> subscription_reader,
                   std::unique_ptr<typename Feed::SlotType>* slot, std::shared_ptr<Async::ActionHandler> subscribed)
      : post_office_(post_office),
        entry_(entry),
        view_(view),
        report_reader_(std::move(report_reader)),
        subscription_reader_(std::move(subscription_reader)),
        slot_(slot),
        subscribed_(std::move(subscribed)) {
    this->SetDescriptor({&BasicOpenFeedJob::SubscribeStep, nullptr, &BasicOpenFeedJob::ReadNewsStep, {}});
  }
  ~BasicOpenFeedJob() override = default;

  // The report and subscribe request; with a subscribed handler, that handler hears its result
  // before the chain goes on, and the returned job keeps the pair of handlers.
  std::shared_ptr<Async::Job> SubscribeStep(Async::ActionHandler& handler);
  // The cyclic read of the subscription in the slot, the feed's last step; an empty slot ends
  // the feed with 0xF90001.
  StepDescriptor ReadNewsStep();

 private:
  PostOffice& post_office_;
  Core::EntryPoint entry_;
  ViewSpec view_;
  std::shared_ptr<typename Feed::ReportReaderType> report_reader_;
  std::shared_ptr<typename Feed::SubscriptionReaderType> subscription_reader_;
  std::unique_ptr<typename Feed::SlotType>* slot_;
  std::shared_ptr<Async::ActionHandler> subscribed_;
};

// Starts a feed job over copies of its members; may be a temporary. The slot is borrowed and
// must outlive the job. The asynchronous feed needs a report reader.
template <typename Feed>
class BasicOpenFeedAction final : public Async::Action {
 public:
  BasicOpenFeedAction(PostOffice& post_office, const Core::EntryPoint& entry, const ViewSpec& view,
                      std::shared_ptr<typename Feed::ReportReaderType> report_reader,
                      std::shared_ptr<typename Feed::SubscriptionReaderType> subscription_reader,
                      std::unique_ptr<typename Feed::SlotType>* slot, std::shared_ptr<Async::ActionHandler> subscribed)
      : post_office_(post_office),
        entry_(entry),
        view_(view),
        report_reader_(std::move(report_reader)),
        subscription_reader_(std::move(subscription_reader)),
        slot_(slot),
        subscribed_(std::move(subscribed)) {}

  // `handler` gets the feed's end once: the failure of a step, or the cancellation.
  std::shared_ptr<Async::Job> Perform(Async::ActionHandler& handler) override {
    auto job = std::make_shared<BasicOpenFeedJob<Feed>>(post_office_, entry_, view_, report_reader_,
                                                        subscription_reader_, slot_, subscribed_);
    job->Start(handler);
    return job;
  }

 private:
  PostOffice& post_office_;
  Core::EntryPoint entry_;
  ViewSpec view_;
  std::shared_ptr<typename Feed::ReportReaderType> report_reader_;
  std::shared_ptr<typename Feed::SubscriptionReaderType> subscription_reader_;
  std::unique_ptr<typename Feed::SlotType>* slot_;
  std::shared_ptr<Async::ActionHandler> subscribed_;
};

using OpenFeedJob = BasicOpenFeedJob<SyncFeed>;
using OpenFeedAction = BasicOpenFeedAction<SyncFeed>;
using AsyncOpenFeedJob = BasicOpenFeedJob<AsyncFeed>;
using AsyncOpenFeedAction = BasicOpenFeedAction<AsyncFeed>;

extern template class BasicOpenFeedJob<SyncFeed>;
extern template class BasicOpenFeedJob<AsyncFeed>;

}  // namespace Zud::Details
