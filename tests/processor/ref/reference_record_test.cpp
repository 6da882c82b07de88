// Reference records: weak references through rebinding, notification and death, the holder
// callback, the reports for bad records, and weak references used while their object dies.
#include "processor/ref/reference_record.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/processor/ref/ref_test_objects.h"
#include "tests/support/assertion_capture.h"

namespace ProcessorTest {
namespace {

using Processor::RefObject;
using Processor::ReferenceRecord;

// A weak reference's context: the target by plain pointer, upgraded by TryAddRef.
struct WeakTarget {
  RefObject* target = nullptr;
  std::vector<uint32_t> operations;
};

// The meaning of `argument` depends on the operation: for kRebound it is the new target itself,
// for kNotified the address of a slot that receives either a counted pointer or null. Whoever
// notifies must release a non-null result.
void WeakCallback(void* context, uint32_t operation, void* argument) {
  auto& weak = *static_cast<WeakTarget*>(context);
  weak.operations.push_back(operation);
  if (operation == Processor::kRebound) weak.target = static_cast<RefObject*>(argument);
  if (operation == Processor::kNotified) {
    auto& upgraded = *static_cast<RefObject**>(argument);
    // The target is held without a count, so TryAddRef must succeed before the pointer is handed
    // out; on failure the slot is set to null instead of keeping its old value.
    upgraded = weak.target != nullptr && weak.target->TryAddRef() ? weak.target : nullptr;
  }
}

class ReferenceRecordTest : public ::testing::Test {
 protected:
  // The threadsafe style runs the test program anew for the child, so the body of an EXPECT_EXIT
  // starts with fresh statics and none of the parent's threads.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ReferenceRecordTest, WeakReferenceFollowsRebindingAndFallsSilentAtDeath) {
  Tally tally;
  auto* first = new TalliedObject(tally);
  auto* second = new TalliedObject(tally);
  // New objects start at count zero, so this gives the test the one count it later returns through
  // Release.
  first->AddRef();
  second->AddRef();
  WeakTarget weak{first, {}};
  ReferenceRecord* record =
      Processor::CreateReference(Processor::kWeakReference, first->GetTrackingCell(), &weak, &WeakCallback);
  Processor::WeakProxy* first_proxy = record->proxy;
  ASSERT_NE(first_proxy, nullptr);
  // One of the two counts is the record's. Rebinding gives it back, leaving 1, which is why
  // `first_proxy` can still be read afterwards while `first` lives.
  EXPECT_EQ(first_proxy->GetRefCount(), 2);

  RefObject* upgraded = nullptr;
  Processor::NotifyReference(record, &upgraded);
  EXPECT_EQ(upgraded, first);
  // The test's count plus the one TryAddRef added for `upgraded`.
  EXPECT_EQ(first->GetRefCount(), 2);
  RefObject::Release(upgraded);

  // Rebinding drops the first proxy and takes the second object's, made for it.
  EXPECT_EQ(second->FindTrackingCell(), nullptr);
  // The callback casts its void pointer straight back to RefObject*, so the argument must be
  // converted to exactly that type before it becomes a void pointer.
  Processor::RebindReference(record, second, static_cast<RefObject*>(second));
  ASSERT_NE(second->FindTrackingCell(), nullptr);
  EXPECT_NE(record->proxy, first_proxy);
  EXPECT_EQ(record->proxy, second->FindTrackingCell()->proxy.load());
  EXPECT_EQ(first_proxy->GetRefCount(), 1);
  EXPECT_EQ(weak.target, second);

  // This is the only count of `second`: a weak record keeps the proxy alive, not the object.
  RefObject::Release(second);  // dies: its proxy is marked dead
  EXPECT_EQ(tally.deaths.load(), 1);
  EXPECT_TRUE(record->proxy->dead);
  // A marker value. WeakCallback would overwrite the slot with `second` or null, so finding
  // `first` unchanged shows that it did not run on the dead target.
  upgraded = first;
  Processor::NotifyReference(record, &upgraded);
  EXPECT_EQ(upgraded, first);  // the callback was not called
  // One entry for the first notification and one for the rebinding; the notification after death
  // adds none.
  EXPECT_EQ(weak.operations, (std::vector<uint32_t>{Processor::kNotified, Processor::kRebound}));

  Processor::DestroyReference(record);
  RefObject::Release(first);
  EXPECT_EQ(tally.deaths.load(), 2);
}

TEST_F(ReferenceRecordTest, RecordsOfOtherKindsHoldNoProxy) {
  Tally tally;
  auto* object = new TalliedObject(tally);
  object->AddRef();
  // Asking for the tracking cell creates the cell alone. Its proxy stays null because a record of
  // kind 3 does not need one.
  ReferenceRecord* record = Processor::CreateReference(3, object->GetTrackingCell(), nullptr, nullptr);
  EXPECT_EQ(record->proxy, nullptr);
  EXPECT_EQ(object->FindTrackingCell()->proxy.load(), nullptr);
  Processor::DestroyReference(record);
  Processor::DestroyReference(nullptr);
  RefObject::Release(object);  // the destructor frees the cell that never had a proxy
  EXPECT_EQ(tally.deaths.load(), 1);
}

TEST_F(ReferenceRecordTest, HolderCallbackOperations) {
  Tally tally;
  auto* first = new TalliedObject(tally);
  auto* second = new TalliedObject(tally);
  first->AddRef();
  second->AddRef();
  Processor::Holder holder{first};  // takes the test's count of `first`
  ReferenceRecord* record = Processor::CreateReference(Processor::kRootReference, nullptr, &holder, &Processor::HolderCallback);

  RefObject* target = nullptr;
  Processor::NotifyReference(record, &target);
  EXPECT_EQ(target, first);
  // One count belongs to the holder and one to `target`, so the caller has to release what a
  // notification hands out.
  EXPECT_EQ(first->GetRefCount(), 2);
  RefObject::Release(target);

  RefObject* swapped = second;  // hands the test's count of `second` over
  // Here the last argument is the address of a slot, not the object as in the weak case: its form
  // is a matter between the caller and the callback. The slot brings in a count of the new target
  // and leaves with the holder's count of the old one.
  Processor::RebindReference(record, second, &swapped);
  EXPECT_EQ(holder.target, second);
  EXPECT_EQ(swapped, first);  // with the holder's count
  EXPECT_EQ(first->GetRefCount(), 1);
  RefObject::Release(swapped);
  EXPECT_EQ(tally.deaths.load(), 1);

  // Called directly, without a record. Clearing drops the holder's count, the last one of
  // `second`, hence the second death.
  Processor::HolderCallback(&holder, Processor::kCleared, nullptr);
  EXPECT_EQ(holder.target, nullptr);
  EXPECT_EQ(tally.deaths.load(), 2);
  // `first` is already dead and serves only as a non-null marker that is never dereferenced.
  // Unlike a weak reference to a dead object, an empty holder is still called and writes null.
  target = first;
  Processor::NotifyReference(record, &target);
  EXPECT_EQ(target, nullptr);
  Processor::DestroyReference(record);
}

// The expected messages follow the call order: the null rebind and the null notification each
// report `ref != 0`, then rebinding a record without a callback reports `Callback != 0`. Notifying
// that same record is allowed and reports nothing.
TEST_F(ReferenceRecordTest, BadRecordsAreReportedAndIgnored) {
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([] {
                Processor::RebindReference(nullptr, nullptr, nullptr);
                Processor::NotifyReference(nullptr, nullptr);
                ReferenceRecord* silent = Processor::CreateReference(1, nullptr, nullptr, nullptr);
                Processor::RebindReference(silent, nullptr, nullptr);
                Processor::NotifyReference(silent, nullptr);  // no callback: nothing to call
                Processor::DestroyReference(silent);
                return true;
              }),
              ::testing::ExitedWithCode(0),
              "Assertion failed: ref != 0, file processor/ref/reference_record.cpp.*\n"
              "Assertion failed: ref != 0, file processor/ref/reference_record.cpp.*\n"
              "Assertion failed: Callback != 0, file processor/ref/reference_record.cpp.*\n$");
}

// Weak references upgrade by TryAddRef from many threads while the object's last count goes.
struct Racer {
  RefObject* target;
  std::atomic<bool>* died;
  std::atomic<int>* after_death;
  std::atomic<int>* upgrades;
};

void RacerCallback(void* context, uint32_t operation, void* argument) {
  auto& racer = *static_cast<Racer*>(context);
  if (operation != Processor::kNotified) return;
  // Checked before the target is touched: a callback that runs once the destructor has set the
  // flag means a notification got through to a dying object.
  if (racer.died->load()) racer.after_death->fetch_add(1);
  auto& upgraded = *static_cast<RefObject**>(argument);
  upgraded = racer.target->TryAddRef() ? racer.target : nullptr;
}

TEST(ReferenceRecordConcurrency, WeakReferencesNotifiedAndDestroyedWhileTheirObjectDies) {
  constexpr int kThreads = 16;
  constexpr int kRounds = 50;
  for (int round = 0; round < kRounds; ++round) {
    std::atomic<bool> died{false};
    std::atomic<int> after_death{0};
    std::atomic<int> upgrades{0};
    class Dying final : public RefObject {
     public:
      explicit Dying(std::atomic<bool>& died) : died_(died) {}
      ~Dying() override { died_.store(true); }

     private:
      std::atomic<bool>& died_;
    };
    auto* object = new Dying(died);
    object->AddRef();
    // Sized once and never grown, because each record keeps the address of its element as the
    // callback context.
    std::vector<Racer> racers(kThreads, Racer{object, &died, &after_death, &upgrades});
    std::vector<ReferenceRecord*> records;
    for (Racer& racer : racers) {
      records.push_back(
          Processor::CreateReference(Processor::kWeakReference, object->GetTrackingCell(), &racer, &RacerCallback));
    }
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      // `t` is copied because the loop goes on changing it. Everything else is captured by
      // reference and outlives the threads, which are joined within the round.
      threads.emplace_back([&, t] {
        while (!go.load()) std::this_thread::yield();
        for (int use = 0; use < 20; ++use) {
          RefObject* upgraded = nullptr;
          Processor::NotifyReference(records[t], &upgraded);
          if (upgraded == nullptr) continue;
          upgrades.fetch_add(1);
          // May be the last count if the main thread has already released its own, so the object
          // can die on any of these threads.
          RefObject::Release(upgraded);
        }
        Processor::DestroyReference(records[t]);  // frees the proxy when it is the last
      });
    }
    go.store(true);
    RefObject::Release(object);
    for (std::thread& thread : threads) thread.join();
    // After the joins every successful upgrade has been released as well, so no count is left and
    // the destructor must have run.
    ASSERT_TRUE(died.load());
    ASSERT_EQ(after_death.load(), 0) << "round " << round;
  }
}

}  // namespace
}  // namespace ProcessorTest
