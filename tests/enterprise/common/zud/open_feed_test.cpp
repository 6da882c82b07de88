// The open feed over the post office stand-in, its work done on its thread and inline.
#include "enterprise/common/zud/open_feed.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "platform/post_office_standin.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/enterprise/common/zud/numbered_items.h"
#include "tests/support/error_matchers.h"
#include "tests/support/waitable_handler.h"

namespace {

using namespace LyxTest;
using TestSupport::IsSuccess;
using Shared = std::shared_ptr<const Lyx::View::Unit>;
using Handler = TestSupport::WaitableHandler;

using ZudTests::Item;
using ZudTests::kPatience;
using ZudTests::NumberOf;
// A failure inside the call may come with the framework's description over it.
MATCHER_P(ChainHolds, code, "holds code " + ::testing::PrintToString(code)) { return Async::ChainHoldsCode(arg, code); }
Common::Error Offline() { return Common::Error(0x00fc0007, u"store offline", COMMON_ERROR_LOCATION()); }

// Records "N" for each reported object and "+N" for each created one, from any thread.
using Log = ZudTests::EntryLog;

// "rN" for a reported object, "+N" for a created one.
class Reader final : public Zud::ReportReader, public Zud::NullSubscriptionReader {
 public:
  explicit Reader(Log& log) : log_(log) {}
  void ReadObject(const Lyx::View::Unit& object) override { log_.Add("r" + NumberOf(object)); }
  void ObjectCreated(const Lyx::View::Unit& object) override { log_.Add("+" + NumberOf(object)); }

 private:
  Log& log_;
};

class AsyncReader final : public Zud::AsyncReportReader, public Zud::AsyncSubscriptionReader {
 public:
  explicit AsyncReader(Log& log) : log_(log) {}
  std::shared_ptr<Async::Job> ReadObject(Shared object, Async::ActionHandler& handler) override {
    return Note("r" + NumberOf(*object), handler);
  }
  std::shared_ptr<Async::Job> ObjectCreated(Shared object, Async::ActionHandler& handler) override {
    return Note("+" + NumberOf(*object), handler);
  }
  std::shared_ptr<Async::Job> ObjectChanged(Shared, Shared, Async::ActionHandler& handler) override {
    return Note("~", handler);
  }
  std::shared_ptr<Async::Job> ObjectDeleted(Shared, Async::ActionHandler& handler) override {
    return Note("-", handler);
  }

 private:
  std::shared_ptr<Async::Job> Note(std::string entry, Async::ActionHandler& handler) {
    log_.Add(std::move(entry));
    handler.Completed(Common::Success);
    return nullptr;
  }
  Log& log_;
};

// Logs "subscribed <code>" with the number of news reads started by then.
class SubscribedHandler final : public Async::ActionHandler {
 public:
  SubscribedHandler(Log& log, PlatformStandin::PostOfficeStandin& post_office) : log_(log), post_office_(post_office) {}
  void Completed(const Common::Error& result) override {
    log_.Add("subscribed " + std::to_string(result.GetCode()) + " reads " + std::to_string(post_office_.ReadNewsCount()));
  }

 private:
  Log& log_;
  PlatformStandin::PostOfficeStandin& post_office_;
};

class OpenFeedTest : public ::testing::TestWithParam<bool> {
 protected:
  OpenFeedTest() {
    post_office_.SetInline(GetParam());
    post_office_.Put(Item(1));
    post_office_.Put(Item(2));
    post_office_.WaitIdle();
  }
  std::shared_ptr<Async::Job> StartFeed(std::shared_ptr<Zud::ReportReader> report_reader,
                                        std::shared_ptr<Async::ActionHandler> subscribed = nullptr) {
    Zud::Details::OpenFeedAction feed(post_office_, CORE_ENTRY_POINT(), Zud::ViewSpec(), std::move(report_reader),
                                      reader_, &subscription_, std::move(subscribed));
    return feed.Perform(handler_);
  }

  PlatformStandin::PostOfficeStandin post_office_;
  Log log_;
  std::shared_ptr<Reader> reader_ = std::make_shared<Reader>(log_);
  std::unique_ptr<Zud::Subscription> subscription_;
  Handler handler_;
};

INSTANTIATE_TEST_SUITE_P(Store, OpenFeedTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Inline" : "Threaded"; });

TEST_P(OpenFeedTest, WithoutAReportReaderTheInitialObjectsComeAsCreatedBeforeAnyNews) {
  const auto job = StartFeed(nullptr);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->Describe().text, u"Undefined job");
  ASSERT_TRUE(post_office_.WaitForWaitingReads(1, kPatience));
  post_office_.Put(Item(3));
  ASSERT_TRUE(log_.AwaitCount(3));
  ASSERT_TRUE(post_office_.WaitForWaitingReads(1, kPatience));
  job->Cancel();
  EXPECT_TRUE(Async::ChainHoldsCode(handler_.Wait(), Async::kCancelledCode));
  EXPECT_EQ(log_.Entries(), (std::vector<std::string>{"+1", "+2", "+3"}));
  EXPECT_EQ(handler_.Calls(), 1u);
}

TEST_P(OpenFeedTest, AReportReaderGetsTheInitialObjectsAndTheSubscriptionReaderTheNews) {
  const auto job = StartFeed(std::make_shared<Reader>(log_));
  ASSERT_TRUE(post_office_.WaitForWaitingReads(1, kPatience));
  post_office_.Put(Item(3));
  ASSERT_TRUE(log_.AwaitCount(3));
  job->Cancel();
  EXPECT_TRUE(Async::ChainHoldsCode(handler_.Wait(), Async::kCancelledCode));
  EXPECT_EQ(log_.Entries(), (std::vector<std::string>{"r1", "r2", "+3"}));
}

TEST_P(OpenFeedTest, TheSubscribedHandlerHearsTheSubscribeResultFirst) {
  struct Case {
    const char* name;
    bool refuse;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"success", false, {"+1", "+2", "subscribed 0 reads 0"}},
      {"refusal", true, {"subscribed 16515079 reads 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlatformStandin::PostOfficeStandin post_office;
    post_office.SetInline(GetParam());
    post_office.Put(Item(1));
    post_office.Put(Item(2));
    if (c.refuse) post_office.FailNextSubscribe(Offline());
    Log log;
    auto reader = std::make_shared<Reader>(log);
    auto subscribed = std::make_shared<SubscribedHandler>(log, post_office);
    std::unique_ptr<Zud::Subscription> subscription;
    Handler handler;
    Zud::Details::OpenFeedAction feed(post_office, CORE_ENTRY_POINT(), Zud::ViewSpec(), nullptr, reader,
                                      &subscription, subscribed);
    const auto job = feed.Perform(handler);
    if (c.refuse) {
      EXPECT_THAT(handler.Wait(), ChainHolds(0x00fc0007u));
    } else {
      ASSERT_TRUE(post_office.WaitForWaitingReads(1, kPatience));
      job->Cancel();
      EXPECT_TRUE(Async::ChainHoldsCode(handler.Wait(), Async::kCancelledCode));
    }
    EXPECT_EQ(log.Entries(), c.log);
    EXPECT_EQ(handler.Calls(), 1u);
  }
}

TEST_P(OpenFeedTest, ARefusedSubscribeEndsTheFeedOnceWithoutReadingNews) {
  post_office_.FailNextSubscribe(Offline());
  const auto job = StartFeed(nullptr);
  EXPECT_THAT(handler_.Wait(), ChainHolds(0x00fc0007u));
  post_office_.Put(Item(3));
  post_office_.WaitIdle();
  EXPECT_EQ(handler_.Calls(), 1u);
  EXPECT_EQ(post_office_.ReadNewsCount(), 0u);
  EXPECT_EQ(subscription_, nullptr);
  EXPECT_TRUE(log_.Entries().empty());
}

TEST_P(OpenFeedTest, AFailedNewsReadEndsTheFeedWithItsError) {
  post_office_.FailNextReadNews(Offline());
  const auto job = StartFeed(nullptr);
  EXPECT_THAT(handler_.Wait(), ChainHolds(0x00fc0007u));
  post_office_.WaitIdle();
  EXPECT_EQ(post_office_.ReadNewsCount(), 1u);
  EXPECT_EQ(log_.Entries(), (std::vector<std::string>{"+1", "+2"}));
}

TEST(OpenFeed, CancelDuringTheSubscribeStepNeverReadsNews) {
  PlatformStandin::PostOfficeStandin post_office;
  post_office.HoldRequests();
  Log log;
  auto reader = std::make_shared<Reader>(log);
  std::unique_ptr<Zud::Subscription> subscription;
  Handler handler;
  Zud::Details::OpenFeedAction feed(post_office, CORE_ENTRY_POINT(), Zud::ViewSpec(), nullptr, reader, &subscription,
                                    nullptr);
  const auto job = feed.Perform(handler);
  ASSERT_NE(job, nullptr);
  job->Cancel();
  post_office.ReleaseRequests();
  EXPECT_TRUE(Async::ChainHoldsCode(handler.Wait(), Async::kCancelledCode));
  post_office.WaitIdle();
  EXPECT_EQ(post_office.ReadNewsCount(), 0u);
  EXPECT_EQ(handler.Calls(), 1u);
}

TEST_P(OpenFeedTest, TheAsynchronousFeedReportsThenReadsNewsThroughItsHandle) {
  auto reader = std::make_shared<AsyncReader>(log_);
  std::unique_ptr<Zud::AsyncSubscription> subscription;
  Zud::Details::AsyncOpenFeedAction feed(post_office_, CORE_ENTRY_POINT(), Zud::ViewSpec(), reader, reader,
                                         &subscription, nullptr);
  const auto job = feed.Perform(handler_);
  ASSERT_TRUE(post_office_.WaitForWaitingReads(1, kPatience));
  post_office_.Put(Item(3));
  ASSERT_TRUE(log_.AwaitCount(3));
  ASSERT_TRUE(post_office_.WaitForWaitingReads(1, kPatience));
  job->Cancel();
  EXPECT_TRUE(Async::ChainHoldsCode(handler_.Wait(), Async::kCancelledCode));
  EXPECT_EQ(log_.Entries(), (std::vector<std::string>{"r1", "r2", "+3"}));
  EXPECT_NE(subscription, nullptr);
}

// Reports nothing and completes every subscribe with success, leaving the slot as it was.
class EmptySlotPostOffice final : public Zud::PostOffice {
 public:
  std::shared_ptr<Async::Job> Subscribe(const Core::EntryPoint&, const Zud::ViewSpec&, std::shared_ptr<Zud::ReportReader>,
                                        std::unique_ptr<Zud::Subscription>&, Async::ActionHandler& handler) override {
    handler.Completed(Common::Success);
    return nullptr;
  }
  std::shared_ptr<Async::Job> Report(const Core::EntryPoint&, const Zud::ViewSpec&, std::shared_ptr<Zud::ReportReader>,
                                     Async::ActionHandler& handler) override {
    handler.Completed(Common::Success);
    return nullptr;
  }
};

TEST(OpenFeed, ASubscribeThatLeavesNoSubscriptionEndsTheFeedWithUndefinedResult) {
  EmptySlotPostOffice post_office;
  Log log;
  {
    SCOPED_TRACE("feed");
    auto reader = std::make_shared<Reader>(log);
    std::unique_ptr<Zud::Subscription> subscription;
    Handler handler;
    Zud::Details::OpenFeedAction feed(post_office, CORE_ENTRY_POINT(), Zud::ViewSpec(), nullptr, reader,
                                      &subscription, nullptr);
    const auto job = feed.Perform(handler);
    EXPECT_THAT(handler.Wait(), ChainHolds(Async::kUndefinedResultCode));
    EXPECT_EQ(handler.Calls(), 1u);
  }
  {
    SCOPED_TRACE("asynchronous feed");
    auto reader = std::make_shared<AsyncReader>(log);
    std::unique_ptr<Zud::AsyncSubscription> subscription;
    Handler handler;
    Zud::Details::AsyncOpenFeedAction feed(post_office, CORE_ENTRY_POINT(), Zud::ViewSpec(), reader, reader,
                                           &subscription, nullptr);
    const auto job = feed.Perform(handler);
    EXPECT_THAT(handler.Wait(), ChainHolds(Async::kUndefinedResultCode));
    EXPECT_EQ(handler.Calls(), 1u);
    EXPECT_NE(subscription, nullptr) << "the handle is there, its subscription slot is empty";
  }
  EXPECT_TRUE(log.Entries().empty());
}

}  // namespace
