// Counted objects: counts, TryAddRef, the last-release hook, detaching weak references, the
// consistency reports, and counts taken and dropped from many threads.
#include "processor/ref/ref_object.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "processor/ref/detail/locks.h"
#include "processor/ref/reference_record.h"
#include "tests/processor/ref/ref_test_objects.h"
#include "tests/support/assertion_capture.h"

namespace ProcessorTest {
namespace {

using Processor::RefObject;

// Moves counts up and down by hand and watches what the last release does, either through totals
// in a tally that outlives the object or through a hook that keeps the object. An object starts at
// 0, so a test takes a count of its own before it releases anything. Objects made with new are
// deleted by their last release; those on the stack are either not released at all or have a hook
// that does not delete them. Weak references hang on a proxy reached through the object's tracking
// cell, and that proxy can outlive the object.
class RefObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(RefObjectTest, LastReleaseRunsTheHookOnceAndDeletes) {
  Tally tally;
  auto* object = new TalliedObject(tally);
  EXPECT_EQ(object->GetRefCount(), 0);
  object->AddRef();
  object->AddRef();
  EXPECT_EQ(object->GetRefCount(), 2);
  RefObject::Release(object);
  EXPECT_EQ(object->GetRefCount(), 1);
  EXPECT_EQ(tally.hooks.load(), 0);
  // The count goes from 1 to 0 here and the object is deleted, so the checks that follow read only
  // the tally.
  RefObject::Release(object);
  EXPECT_EQ(tally.hooks.load(), 1);
  EXPECT_EQ(tally.deaths.load(), 1);
  RefObject::Release(nullptr);  // ignored
}

TEST_F(RefObjectTest, TryAddRefNeedsACount) {
  Tally tally;
  TalliedObject object(tally);  // never released to 0 here
  // A count of 0 is refused even on a new object; the first count has to come from AddRef.
  EXPECT_FALSE(object.TryAddRef());
  EXPECT_EQ(object.GetRefCount(), 0);
  object.AddRef();
  EXPECT_TRUE(object.TryAddRef());
  EXPECT_EQ(object.GetRefCount(), 2);
}

TEST_F(RefObjectTest, TryAddRefAfterTheCountDroppedToZeroFailsAndChangesNothing) {
  // The hook keeps the object: the count stays at 0 afterwards.
  class Kept final : public RefObject {
   public:
    void OnLastRelease() override { ++hooks; }
    int hooks = 0;
  };
  Kept object;
  object.AddRef();
  RefObject::Release(&object);
  EXPECT_EQ(object.hooks, 1);
  EXPECT_FALSE(object.TryAddRef());
  EXPECT_EQ(object.GetRefCount(), 0);
}

TEST_F(RefObjectTest, WeakReferencesOfADeadObjectAreDeadAndTheCellIsFreed) {
  Tally tally;
  auto* object = new TalliedObject(tally);
  object->AddRef();
  Processor::ReferenceRecord* weak =
      Processor::CreateReference(Processor::kWeakReference, object->GetTrackingCell(), nullptr, nullptr);
  ASSERT_NE(weak->proxy, nullptr);
  EXPECT_EQ(weak->proxy->GetRefCount(), 2);  // the cell's and the record's
  EXPECT_FALSE(weak->proxy->dead);
  RefObject::Release(object);  // the hook detaches, then the destructor finds the cell empty
  EXPECT_EQ(tally.deaths.load(), 1);
  // The proxy outlives the object because the record still holds a count: detaching marks it dead
  // and drops the cell's count, from 2 to 1.
  EXPECT_TRUE(weak->proxy->dead);
  EXPECT_EQ(weak->proxy->GetRefCount(), 1);
  Processor::DestroyReference(weak);  // frees the proxy (ASan checks it is freed once)
}

TEST_F(RefObjectTest, CellWithoutProxyIsFreedWhenAsked) {
  Tally tally;
  auto* object = new TalliedObject(tally);
  object->AddRef();
  Processor::TrackingCell* cell = object->GetTrackingCell();
  EXPECT_EQ(object->GetTrackingCell(), cell);
  EXPECT_EQ(cell->proxy.load(), nullptr);
  // The second argument decides whether the cell is freed: false leaves it in place, true removes
  // it.
  EXPECT_TRUE(RefObject::DetachReferences(object, false));
  // FindTrackingCell only looks, so it can report that there is no cell.
  EXPECT_EQ(object->FindTrackingCell(), cell);
  EXPECT_TRUE(RefObject::DetachReferences(object, true));
  EXPECT_EQ(object->FindTrackingCell(), nullptr);
  RefObject::Release(object);
  EXPECT_EQ(tally.deaths.load(), 1);
}

TEST_F(RefObjectTest, ConsistencyChecksReportTheirExpressions) {
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([] {
                Tally tally;
                TalliedObject object(tally);
                // The first report: a null object makes the detach return false.
                const bool null_detach = !RefObject::DetachReferences(nullptr, true);
                Processor::TrackingCell* cell = object.GetTrackingCell();
                Processor::TrackingCell* again = nullptr;
                {
                  // The cell is created directly under the reference lock, and the block ends the
                  // lock before the next step. The object already has a cell, so this gives the
                  // second report and returns the existing one.
                  Common::ScopedLock guard(Processor::Detail::ReferenceLock());
                  again = Processor::Detail::CreateTrackingCell(object);
                }
                auto* proxy = new Processor::WeakProxy;
                // With the count forced to 0, dropping the proxy gives the third report and does
                // not free it, so the test deletes it itself.
                proxy->count = 0;
                Processor::Detail::DropProxy(proxy);  // left alone
                const bool proxy_kept = proxy->GetRefCount() == 0;
                delete proxy;
                // The expected text lists the three reports in the order the steps raise them, so
                // moving a step breaks the match.
                return null_detach && again == cell && proxy_kept;
              }),
              ::testing::ExitedWithCode(0),
              "Assertion failed: object != 0, file processor/ref/ref_object.cpp.*\n"
              "Assertion failed: _GCData == 0, file processor/ref/ref_object.cpp.*\n"
              "Assertion failed: RefCount > 0, file processor/ref/reference_record.cpp");
}

TEST(RefObjectConcurrency, CountsFromSixteenThreadsEndInOneHook) {
  constexpr int kThreads = 16;
  constexpr int kRounds = 20000;
  Tally tally;
  auto* object = new TalliedObject(tally);
  // This count keeps the object above 0 during all 320,000 rounds (16 times 20,000), so no thread
  // can run the hook.
  object->AddRef();  // the test's count
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([object] {
      for (int round = 0; round < kRounds; ++round) {
        object->AddRef();
        // The thread already holds the count taken one line above, so this attempt finds a count
        // above 0, and each round gives back what it took.
        if (object->TryAddRef()) RefObject::Release(object);
        RefObject::Release(object);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(object->GetRefCount(), 1);
  EXPECT_EQ(tally.hooks.load(), 0);
  RefObject::Release(object);
  EXPECT_EQ(tally.hooks.load(), 1);
  EXPECT_EQ(tally.deaths.load(), 1);
}

TEST(RefObjectConcurrency, TryAddRefRacingTheLastReleaseNeverRevives) {
  // The outcome depends on timing, so the race is repeated with a new object each round.
  constexpr int kRounds = 300;
  constexpr int kTriers = 4;
  for (int round = 0; round < kRounds; ++round) {
    Tally tally;
    // Kept alive by the test after the hook, so triers may still read the count.
    class Kept final : public RefObject {
     public:
      explicit Kept(Tally& tally) : tally_(tally) {}
      void OnLastRelease() override { tally_.hooks.fetch_add(1); }

     private:
      Tally& tally_;
    };
    Kept object(tally);
    object.AddRef();
    std::atomic<bool> go{false};
    std::atomic<int> upgrades{0};
    std::vector<std::thread> triers;
    for (int t = 0; t < kTriers; ++t) {
      triers.emplace_back([&] {
        while (!go.load()) std::this_thread::yield();
        // A trier that succeeds owns a count and must release it, which may make its release the
        // last one. For example, the trier raises 1 to 2, the test drops it to 1, and the trier's
        // release reaches 0 and runs the hook.
        if (object.TryAddRef()) {
          upgrades.fetch_add(1);
          RefObject::Release(&object);
        }
      });
    }
    go.store(true);
    RefObject::Release(&object);
    // All threads are joined before the assertions: a failed one leaves the function, and the
    // object and the threads must not be in use by then.
    for (std::thread& trier : triers) trier.join();
    // Whoever dropped the last count ran the hook, exactly once; after it nobody got a count.
    ASSERT_EQ(tally.hooks.load(), 1) << "round " << round;
    ASSERT_EQ(object.GetRefCount(), 0) << "round " << round;
    ASSERT_FALSE(object.TryAddRef());
  }
}

}  // namespace
}  // namespace ProcessorTest
