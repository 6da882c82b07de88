// Reading a subscription's news once and over and over, over the post office stand-in.
#include "enterprise/common/zud/news_actions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit_match.h"
#include "platform/post_office_standin.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"
#include "tests/support/waitable_handler.h"

namespace {

using namespace LyxTest;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using TestSupport::TextIs;
using Unit = std::shared_ptr<const Lyx::View::Unit>;

// Bounds the polling in AwaitRead, so a read that does not come fails the test instead of hanging
// it.
constexpr std::chrono::seconds kPatience(20);

Unit Item(unsigned int number) { return Unit(Composite(Prop("Number", DWord(number)))); }

using Handler = TestSupport::WaitableHandler;

// Records "+N" for each created object; reports are not recorded.
class Log final : public Zud::WrappedReportReader, public Zud::NullSubscriptionReader {
 public:
  // Objects of the initial report are ignored, so the entries show only what came as news.
  void ReadObject(const Lyx::View::Unit&) override {}
  void ObjectCreated(const Lyx::View::Unit& object) override {
    // News may arrive on a thread of the store while the test reads the entries.
    std::lock_guard<std::mutex> hold(mutex_);
    entries_.push_back("+" + std::to_string(DWordOf(Lyx::Util::GetProperty(object, "Number").GetValue())));
  }
  std::vector<std::string> Entries() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return entries_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
};

class NewsActionsTest : public ::testing::Test {
 protected:
  // Subscribes and waits for the result before the local handler goes out of scope. A constructor
  // cannot use fatal assertions, so the tests check subscription_ themselves.
  NewsActionsTest() {
    Handler handler;
    const auto job = post_office_.Subscribe(CORE_ENTRY_POINT(), Zud::ViewSpec{}, log_.GetReportReader(),
                                            subscription_, handler);
    EXPECT_THAT(handler.Wait(), IsSuccess());
  }
  // Returns once `reads` reads have been asked for and one of them waits for news.
  void AwaitRead(size_t reads) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // Both conditions are needed: the count alone may be reached before the read waits, and a
    // waiting read alone may be the previous one.
    while (post_office_.ReadNewsCount() < reads || post_office_.WaitingReads() == 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no read waits";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  void PutWhenWaiting(size_t reads, unsigned int number) {
    AwaitRead(reads);
    post_office_.Put(Item(number));
  }

  PlatformStandin::PostOfficeStandin post_office_;
  Log log_;
  // Declared last and so destroyed first, while the log and the post office it works with still
  // exist.
  std::unique_ptr<Zud::Subscription> subscription_;
};

// Performs one action twice. In round 0 items 1 and 2 are already pending and a single read hands
// over both; in round 1 nothing is pending, so the read completes only through item 3, put after
// Perform.
TEST_F(NewsActionsTest, ReadNewsHandsThePendingNewsThenCompletes) {
  ASSERT_NE(subscription_, nullptr);
  post_office_.Put(Item(1));
  post_office_.Put(Item(2));
  post_office_.WaitIdle();
  Zud::Actions::ReadNews read(*subscription_, log_);
  for (unsigned int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Handler handler;
    const auto job = read.Perform(handler);
    if (round == 1) post_office_.Put(Item(3));
    EXPECT_THAT(handler.Wait(), IsSuccess());
  }
  EXPECT_EQ(log_.Entries(), (std::vector<std::string>{"+1", "+2", "+3"}));
  EXPECT_EQ(post_office_.ReadNewsCount(), 2u);
}

TEST_F(NewsActionsTest, CyclicReadingEndsOnceWithTheThirdReadsFailure) {
  ASSERT_NE(subscription_, nullptr);
  Zud::Actions::ReadNewsCyclic reading(*subscription_, log_);
  Handler handler;
  const auto job = reading.Perform(handler);
  ASSERT_NE(job, nullptr);
  PutWhenWaiting(1, 1);
  // The second read must be waiting before the failure is armed, or the failure would hit that
  // read instead of the third.
  AwaitRead(2);
  // The second read waits now: the read after it fails.
  post_office_.FailNextReadNews(Common::Error(0x00fc0007, u"store offline", COMMON_ERROR_LOCATION()));
  post_office_.Put(Item(2));
  const Common::Error result = handler.Wait();
  EXPECT_THAT(result, HasCode(0x00fc0007u));
  EXPECT_THAT(result, TextIs("store offline"));
  // Put after the end: it must cause neither a fourth read nor a second call of the handler.
  post_office_.Put(Item(3));
  post_office_.WaitIdle();
  EXPECT_EQ(handler.Calls(), 1u);
  // Read 1 brought item 1, read 2 brought item 2, and read 3 failed.
  EXPECT_EQ(post_office_.ReadNewsCount(), 3u);
  EXPECT_EQ(log_.Entries(), (std::vector<std::string>{"+1", "+2"}));
}

TEST_F(NewsActionsTest, CancelDuringAReadEndsWithTheCancellationAndNoFurtherRead) {
  ASSERT_NE(subscription_, nullptr);
  Zud::Actions::ReadNewsCyclic reading(*subscription_, log_);
  Handler handler;
  const auto job = reading.Perform(handler);
  ASSERT_NE(job, nullptr);
  PutWhenWaiting(1, 1);
  // Makes sure that the cancel meets a read that is waiting, not the gap between two reads.
  AwaitRead(2);
  job->Cancel();
  // The cancellation, possibly with the runner's description over it.
  EXPECT_TRUE(Async::ChainHoldsCode(handler.Wait(), 0xF90002u));
  // Would end a read that was still waiting; the unchanged count and log show that there is none.
  post_office_.Put(Item(2));
  post_office_.WaitIdle();
  EXPECT_EQ(handler.Calls(), 1u);
  EXPECT_EQ(post_office_.ReadNewsCount(), 2u);
  EXPECT_EQ(post_office_.WaitingReads(), 0u);
  EXPECT_EQ(log_.Entries(), (std::vector<std::string>{"+1"}));
}

}  // namespace
