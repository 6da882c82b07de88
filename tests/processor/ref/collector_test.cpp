// The collector: joining at the root, one collection releasing every member, joins after it,
// and members joined from many threads. Each test runs in a fresh child, where the collector
// has not been used.
#include "processor/ref/collector.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/processor/ref/ref_test_objects.h"
#include "tests/support/assertion_capture.h"

namespace ProcessorTest {
namespace {

using Processor::RefObject;

class CollectorTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(CollectorTest, CollectionReleasesEveryMemberOnceAndGivesBackTheCountsItTook) {
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([] {
                if (Processor::Collector::IsStarted()) return false;
                Tally tally;
                Tally kept_tally;
                std::vector<TalliedMember*> members;
                for (int i = 0; i < 5; ++i) {
                  auto* member = new TalliedMember(tally);
                  member->AddRef();
                  if (!Processor::Collector::Join(member)) return false;
                  members.push_back(member);
                }
                // One member is held by the test as well.
                auto* kept = new TalliedMember(kept_tally);
                kept->AddRef();
                kept->AddRef();
                Processor::Collector::Join(kept);
                const bool started = Processor::Collector::IsStarted();
                const bool alive = tally.deaths.load() == 0 && kept->GetRefCount() == 3;  // test, root, next's link
                Processor::Collector::Collect();
                const bool all_gone = tally.deaths.load() == 5 && tally.hooks.load() == 5;
                const bool kept_alone = kept->GetRefCount() == 1 && kept_tally.deaths.load() == 0;
                Processor::Collector::Collect();  // done: nothing more
                // Joining after the collection hands the count back at once.
                Tally late_tally;
                auto* late = new TalliedMember(late_tally);
                late->AddRef();
                const bool refused = !Processor::Collector::Join(late) && late_tally.deaths.load() == 1;
                RefObject::Release(kept);
                return started && alive && all_gone && kept_alone && refused && kept_tally.deaths.load() == 1;
              }),
              ::testing::ExitedWithCode(0), "");
}

TEST(CollectorConcurrency, MembersJoinedFromManyThreadsAreCollectedOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([] {
                constexpr int kThreads = 8;
                constexpr int kPerThread = 200;
                Tally tally;
                std::atomic<bool> go{false};
                std::atomic<int> refused{0};
                std::vector<std::thread> threads;
                for (int t = 0; t < kThreads; ++t) {
                  threads.emplace_back([&] {
                    while (!go.load()) std::this_thread::yield();
                    for (int i = 0; i < kPerThread; ++i) {
                      auto* member = new TalliedMember(tally);
                      member->AddRef();
                      if (!Processor::Collector::Join(member)) refused.fetch_add(1);
                    }
                  });
                }
                go.store(true);
                for (std::thread& thread : threads) thread.join();
                const bool none_died = tally.deaths.load() == 0;
                // A collection racing two more collections: one of them releases everything.
                std::thread other([] { Processor::Collector::Collect(); });
                Processor::Collector::Collect();
                other.join();
                Processor::Collector::Collect();
                return none_died && refused.load() == 0 && tally.deaths.load() == kThreads * kPerThread &&
                       tally.hooks.load() == kThreads * kPerThread;
              }),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ProcessorTest
