// Auto-subscriptions over the post office stand-in, their traces read from the logging stand-in.
#include "enterprise/common/zud/auto_subscription.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/common/error.h"
#include "core/common/trace.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "platform/logging.h"
#include "platform/post_office_standin.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/enterprise/common/zud/numbered_items.h"
#include "tests/support/log_capture.h"

namespace {

using namespace LyxTest;
using Shared = std::shared_ptr<const Lyx::View::Unit>;

using ZudTests::Item;
using ZudTests::kPatience;
using ZudTests::NumberOf;

// Logs "+N" for each created object; counts calls made after Close.
class Reader final : public Zud::NullSubscriptionReader {
 public:
  // Records the object whether or not Close has been called; a call after Close is also counted in
  // late_, so a test can check the entries and the lateness separately.
  void ObjectCreated(const Lyx::View::Unit& object) override {
    if (closed_) ++late_;
    log_.Add("+" + NumberOf(object));
  }
  // Changes leave no entry, yet one that comes after Close still counts as late.
  void ObjectChanged(const Lyx::View::Unit&, const Lyx::View::Unit&) override {
    if (closed_) ++late_;
  }
  std::vector<std::string> Entries() const { return log_.Entries(); }
  bool AwaitCount(size_t count) const { return log_.AwaitCount(count); }
  void Close() { closed_ = true; }
  int Late() const { return late_; }

 private:
  ZudTests::EntryLog log_;
  // Both counters are atomic because a threaded store may call the reader while the test's thread
  // closes it or reads the count.
  std::atomic<bool> closed_{false};
  std::atomic<int> late_{0};
};

// While it lives, the module's error traces go to the logging stand-in, whatever their level,
// as the module's own sink sends them.
class ErrorsToLog final : public Common::TraceLogic {
 public:
  // Registration lasts as long as the object. The tests declare it after their LogCapture, so it
  // is destroyed first and no trace is forwarded once the capture has gone.
  ErrorsToLog() { Common::AddTraceLogic(this); }
  ~ErrorsToLog() override { Common::RemoveTraceLogic(this); }
  void TraceError(uintptr_t context, uint32_t level, const Common::Error& error) override {
    // With no tracer at hand the trace is dropped.
    if (Logging::Tracer* tracer = Logging_GetTracer(nullptr)) tracer->TraceError(context, level, error);
  }
  bool ForceAll() const override { return true; }
};

// Takes the outer error by value, hangs the inner one below it as its reason and returns the
// changed copy, which lets a two-level error be built inside the case table.
Common::Error WithReason(Common::Error outer, const Common::Error& inner) {
  outer.SetReason(inner);
  return outer;
}

// Refuses the subscribe with three kinds of error and compares the complete log. The third case
// has the same outer code, 0x00fc0007, as the first, but 0x00f90002 as its reason, and that is
// enough to keep it out of the log. So the whole chain decides whether a failure is traced, not
// just its top.
TEST(AutoSubscription, AFailedFeedIsTracedOnceByItsKindAndACancelNever) {
  struct Case {
    const char* name;
    Common::Error refusal;
    // Expected lines for the threaded store; an empty list means that nothing may be logged.
    std::vector<std::string> lines;
    // A refusal inside the call comes with the framework's descriptions over it.
    std::vector<std::string> inline_lines;
  };
  // The leading number follows the refusal at the bottom of the chain: 0x00fc0007 gives 4 and
  // 0x00f9000a gives 1, even inline, where both lie under the same two 0x00f90004 descriptions.
  const Case cases[] = {
      {"genuine failure", Common::Error(0x00fc0007, u"store offline", COMMON_ERROR_LOCATION_AT(0, "Subscribe", 5)),
       {"4 main - | [error ctx 0] 0x00fc0007 store offline"},
       {"4 main - | [error ctx 0] 0x00f90004 Job that is cancelled synchronously <- 0x00f90004 Undefined job <- "
        "0x00fc0007 store offline"}},
      {"silent failure", Common::Error(0x00f9000a, u"quiet", COMMON_ERROR_LOCATION_AT(0, "Subscribe", 5)),
       {"1 main - | [error ctx 0] 0x00f9000a quiet"},
       {"1 main - | [error ctx 0] 0x00f90004 Job that is cancelled synchronously <- 0x00f90004 Undefined job <- "
        "0x00f9000a quiet"}},
      {"cancel below another error",
       WithReason(Common::Error(0x00fc0007, u"store offline", COMMON_ERROR_LOCATION_AT(0, "Subscribe", 5)),
                  Common::Error(0x00f90002, u"cancelled", COMMON_ERROR_LOCATION_AT(0, "Cancel", 6))),
       {},
       {}},
  };
  for (const bool inline_store : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (inline_store ? ", inline" : ", threaded"));
      // A new post office for each case starts the counts at zero and leaves no object from the
      // case before.
      PlatformStandin::PostOfficeStandin post_office;
      post_office.SetInline(inline_store);
      // Armed before the start, because the inline store answers the subscribe inside that call.
      post_office.FailNextSubscribe(c.refusal);
      Reader reader;
      TestSupport::LogCapture capture(1);
      ErrorsToLog errors;
      // The threaded store holds the refusal until the start has returned: one that arrives
      // inside it gets the framework's descriptions over it.
      if (!inline_store) post_office.HoldRequests();
      auto subscription = Zud::StartAutoSubscription(CORE_ENTRY_POINT(), post_office, Zud::ViewSpec(), reader);
      if (!inline_store) post_office.ReleaseRequests();
      // The refusal has to be handled before the object is put; otherwise the checks below would
      // not show that a feed which has already failed ignores new objects.
      post_office.WaitIdle();
      post_office.Put(Item(1));
      post_office.WaitIdle();
      // Deleted before the lines are compared, so a trace written by the deletion itself would
      // show up as an extra line.
      subscription.reset();
      EXPECT_EQ(capture.Lines(), inline_store ? c.inline_lines : c.lines);
      EXPECT_EQ(post_office.ReadNewsCount(), 0u);
      EXPECT_TRUE(reader.Entries().empty());
    }
  }
}

// Items 1 and 2 are stored before the start and arrive as the initial objects, item 3 arrives as
// news, and item 4 is put after the deletion and must not arrive.
TEST(AutoSubscription, TheInitialObjectsThenTheNewsReachTheReaderUntilDeleted) {
  for (const bool inline_store : {false, true}) {
    SCOPED_TRACE(inline_store ? "inline" : "threaded");
    PlatformStandin::PostOfficeStandin post_office;
    post_office.SetInline(inline_store);
    post_office.Put(Item(1));
    post_office.Put(Item(2));
    Reader reader;
    TestSupport::LogCapture capture(1);
    ErrorsToLog errors;
    auto subscription = Zud::StartAutoSubscription(CORE_ENTRY_POINT(), post_office, Zud::ViewSpec(), reader);
    // A waiting read means that the subscribe is over, so item 3 can reach the reader only as news
    // and not among the initial objects.
    ASSERT_TRUE(post_office.WaitForWaitingReads(1, kPatience));
    post_office.Put(Item(3));
    ASSERT_TRUE(reader.AwaitCount(3));
    subscription.reset();
    // Closed right after the deletion has returned: from here on a call to the reader counts as
    // late.
    reader.Close();
    post_office.Put(Item(4));
    post_office.WaitIdle();
    EXPECT_EQ(reader.Entries(), (std::vector<std::string>{"+1", "+2", "+3"}));
    EXPECT_EQ(reader.Late(), 0);
    EXPECT_EQ(post_office.LiveSubscriptions(), 0u);
    EXPECT_EQ(post_office.WaitingReads(), 0u);
    // Deleting ends the feed with a cancel, which must leave no trace.
    EXPECT_TRUE(capture.Lines().empty());
  }
}

TEST(AutoSubscription, AViewOfNoObjectStillSubscribesAndWaitsForNews) {
  PlatformStandin::PostOfficeStandin post_office;
  Reader reader;
  auto subscription = Zud::StartAutoSubscription(CORE_ENTRY_POINT(), post_office, Zud::ViewSpec(), reader);
  ASSERT_TRUE(post_office.WaitForWaitingReads(1, kPatience));
  // An empty result does not end the feed: the subscription stays live and its read waits, which
  // is how item 7 gets through below.
  EXPECT_EQ(post_office.LiveSubscriptions(), 1u);
  EXPECT_TRUE(reader.Entries().empty());
  post_office.Put(Item(7));
  ASSERT_TRUE(reader.AwaitCount(1));
  EXPECT_EQ(reader.Entries(), (std::vector<std::string>{"+7"}));
}

TEST(AutoSubscription, DeletingWhileTheSubscribeIsHeldReturnsAfterTheFeedEndedAndTracesNothing) {
  PlatformStandin::PostOfficeStandin post_office;
  post_office.Put(Item(1));
  post_office.WaitIdle();
  post_office.HoldRequests();
  Reader reader;
  TestSupport::LogCapture capture(1);
  ErrorsToLog errors;
  auto subscription = Zud::StartAutoSubscription(CORE_ENTRY_POINT(), post_office, Zud::ViewSpec(), reader);
  // The cancel ends the held request; the destructor returns only after the feed's end.
  std::thread releaser([&] {
    // Gives the test's thread time to enter reset() while the subscribe is still held. The cancel
    // has to come before the release for the news count below to stay at 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    post_office.ReleaseRequests();
  });
  subscription.reset();
  reader.Close();
  releaser.join();
  post_office.WaitIdle();
  // The cancelled subscribe must not go on to a first read of the news, although item 1 was there
  // to be reported.
  EXPECT_EQ(post_office.ReadNewsCount(), 0u);
  EXPECT_EQ(post_office.LiveSubscriptions(), 0u);
  EXPECT_EQ(reader.Late(), 0);
  EXPECT_TRUE(capture.Lines().empty());
}

// Owners start and delete auto-subscriptions while four threads write objects they all see.
TEST(AutoSubscriptionConcurrency, OwnersComeAndGoBesideWriters) {
  PlatformStandin::PostOfficeStandin post_office;
  TestSupport::LogCapture capture(1);
  ErrorsToLog errors;
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  for (unsigned int w = 0; w < 4; ++w) {
    // The index is captured by value, since the loop changes it while the threads run.
    writers.emplace_back([&, w] {
      for (unsigned int n = 1; !stop; ++n) {
        // Each writer numbers its objects from its own base: writer 2 at n = 5 puts 200005, then
        // changes that object to 5.
        const uint64_t id = post_office.Put(Item(w * 100000 + n));
        post_office.Change(id, Item(n));
        // Removes one object in eight; the others stay, so later subscriptions start with more
        // initial objects.
        if (n % 8 == 0) post_office.Remove(id);
        // Paced, so the store's queue stays short.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
  }
  std::atomic<int> late{0};
  std::vector<std::thread> owners;
  for (int o = 0; o < 4; ++o) {
    owners.emplace_back([&, o] {
      for (int round = 0; round < 20; ++round) {
        Reader reader;
        auto subscription = Zud::StartAutoSubscription(CORE_ENTRY_POINT(), post_office, Zud::ViewSpec(), reader);
        // Varies the moment of deletion. Owner 0 deletes at once in rounds 0, 3, 6 and so on; in
        // round 4 it first sleeps 200 * 4 = 800 microseconds. Deletions thus fall into different
        // stages of the feed.
        if ((round + o) % 3 != 0) std::this_thread::sleep_for(std::chrono::microseconds(200 * (round % 5)));
        subscription.reset();
        reader.Close();
        // Leaves a stray call some time to arrive before the count is read and the reader
        // destroyed.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        late += reader.Late();
      }
    });
  }
  // Owners are joined first, so that the writers keep writing until the last subscription has been
  // deleted; only then are they told to stop.
  for (auto& owner : owners) owner.join();
  stop = true;
  for (auto& writer : writers) writer.join();
  post_office.WaitIdle();
  EXPECT_EQ(late, 0);
  EXPECT_EQ(post_office.LiveSubscriptions(), 0u);
  EXPECT_EQ(post_office.WaitingReads(), 0u);
  EXPECT_TRUE(capture.Lines().empty()) << "every feed ended by its cancel, untraced";
}

}  // namespace
