// The read actions over the post office stand-in, its work done on its thread and inline.
#include "enterprise/common/zud/read_actions.h"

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
#include "enterprise/common/zud/news_actions.h"
#include "platform/post_office_standin.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/enterprise/common/zud/numbered_items.h"
#include "tests/support/error_matchers.h"
#include "tests/support/waitable_handler.h"

namespace {

using namespace LyxTest;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using Shared = std::shared_ptr<const Lyx::View::Unit>;
using Handler = TestSupport::WaitableHandler;

using ZudTests::Item;
using ZudTests::kPatience;
using ZudTests::NumberOf;

// Records "N" for each reported object and "+N" for each created one, from any thread.
using Log = ZudTests::EntryLog;

// The reader holds a reference to the log, so the log has to outlive it. Here the fixture owns the
// log and each reader is a local of a test body, which ends before the fixture is destroyed.
class Reader final : public Zud::ReportReader {
 public:
  explicit Reader(Log& log) : log_(log) {}
  void ReadObject(const Lyx::View::Unit& object) override { log_.Add(NumberOf(object)); }

 private:
  Log& log_;
};

// One object plays both roles: ReadObject takes what a report finds, the other three methods take
// news. All four end in Note, so each call leaves one entry and has completed its handler by the
// time it returns.
class AsyncReader final : public Zud::AsyncReportReader, public Zud::AsyncSubscriptionReader {
 public:
  explicit AsyncReader(Log& log) : log_(log) {}
  std::shared_ptr<Async::Job> ReadObject(Shared object, Async::ActionHandler& handler) override {
    return Note(NumberOf(*object), handler);
  }
  std::shared_ptr<Async::Job> ObjectCreated(Shared object, Async::ActionHandler& handler) override {
    // The sign keeps news apart from reported objects in the shared log: item 5 reads "5" from a
    // report and "+5" as a creation.
    return Note("+" + NumberOf(*object), handler);
  }
  std::shared_ptr<Async::Job> ObjectChanged(Shared, Shared change, Async::ActionHandler& handler) override {
    // The number comes from the change; the object itself is left unnamed and unread.
    return Note("~" + NumberOf(*change), handler);
  }
  std::shared_ptr<Async::Job> ObjectDeleted(Shared, Async::ActionHandler& handler) override {
    return Note("-", handler);
  }

 private:
  // Finishes a reader call on the spot. The empty job goes with a handler that has already been
  // called, the same pairing the first test expects of an inline report.
  std::shared_ptr<Async::Job> Note(std::string entry, Async::ActionHandler& handler) {
    // The entry goes in before the handler is completed, because a test that wakes on the handler
    // reads the log straight away.
    log_.Add(std::move(entry));
    handler.Completed(Common::Success);
    return nullptr;
  }
  Log& log_;
};

// The parameter is handed to SetInline: true does the store's work inside the call, false does it
// on the store's own thread. Each test therefore has to hold for both timings.
class ReadActionsTest : public ::testing::TestWithParam<bool> {
 protected:
  // The mode is set before the first Put, so the three items are already stored in the chosen way.
  // Waiting for idle gives the test a settled store, and a report or subscription then logs "1",
  // "2", "3" first.
  ReadActionsTest() {
    post_office_.SetInline(GetParam());
    for (unsigned int n = 1; n <= 3; ++n) post_office_.Put(Item(n));
    post_office_.WaitIdle();
  }
  bool Inline() const { return GetParam(); }

  PlatformStandin::PostOfficeStandin post_office_;
  Log log_;
};

// The name generator turns the bool into a readable suffix, so a failing run shows as "/Threaded"
// for false or "/Inline" for true.
INSTANTIATE_TEST_SUITE_P(Store, ReadActionsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Inline" : "Threaded"; });

// Destroys the action right after Perform while the job lives on in the outer scope. Over the
// threaded store the report may still be running at that moment.
TEST_P(ReadActionsTest, AReportReachesTheReaderAndADoneReportGivesAnEmptyJob) {
  Reader reader(log_);
  Handler handler;
  std::shared_ptr<Async::Job> job;
  {
    Zud::Actions::Report report(CORE_ENTRY_POINT(), Zud::ViewSpec(), reader, post_office_);
    job = report.Perform(handler);
    // This can be checked for the inline store alone. On the thread, the report may finish before
    // or after Perform returns, so neither the job nor the call count is settled yet.
    if (Inline()) {
      EXPECT_EQ(job, nullptr);
      EXPECT_EQ(handler.Calls(), 1u) << "the handler has been called inside the call";
    }
  }
  // The action is gone; the job holds what the report needs.
  EXPECT_THAT(handler.Wait(), IsSuccess());
  EXPECT_EQ(log_.Entries(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(post_office_.ReportCount(), 1u);
}

// Holding the requests removes the timing question of the previous test: in both modes the action
// is gone before the report can be answered, and the job is all the test still keeps.
TEST_P(ReadActionsTest, AHeldReportOutlivesItsActionThroughItsJob) {
  Reader reader(log_);
  Handler handler;
  post_office_.HoldRequests();
  std::shared_ptr<Async::Job> job;
  {
    Zud::Actions::Report report(CORE_ENTRY_POINT(), Zud::ViewSpec(), reader, post_office_);
    job = report.Perform(handler);
  }
  // A held report cannot be done yet, so even the inline store has to give a job here.
  EXPECT_NE(job, nullptr);
  post_office_.ReleaseRequests();
  EXPECT_THAT(handler.Wait(), IsSuccess());
  EXPECT_EQ(log_.Entries(), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_P(ReadActionsTest, AFailedReportGivesTheStoresErrorUnchanged) {
  // The failure is meant for the next report, so it has to be set before Perform.
  post_office_.FailNextReport(Common::Error(0x00fc0007, u"store offline", COMMON_ERROR_LOCATION()));
  Reader reader(log_);
  Handler handler;
  Zud::Actions::Report report(CORE_ENTRY_POINT(), Zud::ViewSpec(), reader, post_office_);
  const auto job = report.Perform(handler);
  EXPECT_THAT(handler.Wait(), HasCode(0x00fc0007u));
  // No object may reach the reader ahead of the failure.
  EXPECT_TRUE(log_.Entries().empty());
}

// Performs the same action twice with one slot. The handler is new in each round, so a success
// left from round one cannot pass for that of round two.
TEST_P(ReadActionsTest, SubscribeReportsAndFillsTheSlotAndEachPerformSubscribesAgain) {
  Reader reader(log_);
  std::unique_ptr<Zud::Subscription> slot;
  // The action gets the address of the caller's slot and fills it, so the slot is declared first
  // and outlives the action.
  Zud::Actions::Subscribe subscribe(CORE_ENTRY_POINT(), Zud::ViewSpec(), reader, &slot, post_office_);
  for (size_t round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    Handler handler;
    const auto job = subscribe.Perform(handler);
    EXPECT_THAT(handler.Wait(), IsSuccess());
    EXPECT_NE(slot, nullptr);
    EXPECT_EQ(post_office_.SubscribeCount(), round);
  }
  // The end of the replaced subscription may still be queued on the store's thread, so the live
  // count is read after the store is idle.
  post_office_.WaitIdle();
  EXPECT_EQ(post_office_.LiveSubscriptions(), 1u);
  // Each subscription reports the three stored items again, which makes two rounds of three
  // entries.
  EXPECT_EQ(log_.Entries(), (std::vector<std::string>{"1", "2", "3", "1", "2", "3"}));
}

TEST_P(ReadActionsTest, AsyncSubscribeTwiceEndsTheFirstSubscription) {
  auto reader = std::make_shared<AsyncReader>(log_);
  std::unique_ptr<Zud::AsyncSubscription> slot;
  Zud::Actions::AsyncSubscribe subscribe(CORE_ENTRY_POINT(), Zud::ViewSpec(), reader, &slot, post_office_, Factory());
  Handler first;
  const auto first_job = subscribe.Perform(first);
  EXPECT_THAT(first.Wait(), IsSuccess());
  // The slot stays the owner; this pointer is only tested for null.
  Zud::AsyncSubscription* const first_handle = slot.get();
  ASSERT_NE(first_handle, nullptr);
  post_office_.WaitIdle();
  EXPECT_EQ(post_office_.LiveSubscriptions(), 1u);

  Handler second;
  const auto second_job = subscribe.Perform(second);
  EXPECT_THAT(second.Wait(), IsSuccess());
  post_office_.WaitIdle();
  EXPECT_EQ(post_office_.SubscribeCount(), 2u);
  EXPECT_EQ(post_office_.LiveSubscriptions(), 1u) << "the first subscription has ended";
  EXPECT_EQ(log_.Entries(), (std::vector<std::string>{"1", "2", "3", "1", "2", "3"}));

  // News of the live subscription reach the asynchronous reader through the handle.
  post_office_.Put(Item(4));
  // Lets the store work through the new item before the read for news is made.
  post_office_.WaitIdle();
  Zud::Actions::AsyncReadNews read(*slot, *reader);
  Handler news;
  const auto job = read.Perform(news);
  EXPECT_THAT(news.Wait(), IsSuccess());
  // The six entries before this one were checked above, so the last one is enough to show that the
  // creation arrived.
  EXPECT_EQ(log_.Entries().back(), "+4");
}

// Follows a cyclic read through two pieces of news and a cancel. The log already holds three
// entries from the subscription's report, so item 5 is entry four and item 6 entry five.
TEST_P(ReadActionsTest, AsyncCyclicReadingGoesOnUntilCancelled) {
  auto reader = std::make_shared<AsyncReader>(log_);
  std::unique_ptr<Zud::AsyncSubscription> slot;
  Zud::Actions::AsyncSubscribe subscribe(CORE_ENTRY_POINT(), Zud::ViewSpec(), reader, &slot, post_office_, Factory());
  Handler subscribed;
  const auto subscribe_job = subscribe.Perform(subscribed);
  ASSERT_THAT(subscribed.Wait(), IsSuccess());

  Zud::Actions::AsyncReadNewsCyclic reading(*slot, *reader);
  Handler handler;
  const auto job = reading.Perform(handler);
  ASSERT_NE(job, nullptr);
  post_office_.Put(Item(5));
  // Waiting here before the next Put makes the cycle deliver the items one at a time, so the
  // second one shows that reading went on after the first.
  ASSERT_TRUE(log_.AwaitCount(4));
  post_office_.Put(Item(6));
  ASSERT_TRUE(log_.AwaitCount(5));
  // Entry "+6" is logged before the cycle has begun its next read. Waiting for that read means the
  // cancel meets one that is pending, not the gap between two.
  ASSERT_TRUE(post_office_.WaitForWaitingReads(1, kPatience));
  job->Cancel();
  // The whole chain of reasons is searched, so the cancelled code may lie beneath other errors.
  EXPECT_TRUE(Async::ChainHoldsCode(handler.Wait(), Async::kCancelledCode));
  // An item stored after the cancel must neither reach the log nor call the handler a second time.
  post_office_.Put(Item(7));
  post_office_.WaitIdle();
  EXPECT_EQ(handler.Calls(), 1u);
  EXPECT_EQ(log_.Entries(), (std::vector<std::string>{"1", "2", "3", "+5", "+6"}));
}

}  // namespace
