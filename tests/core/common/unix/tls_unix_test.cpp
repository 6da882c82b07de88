// Thread-local slots.
#include "core/common/unix/tls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "tests/core/common/unix/sync_test_support.h"

namespace Common {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Exercises slots from allocation to release, first on one thread, then until none are left, and
// finally across threads with a destructor. Slots are a limited resource of the process, so the
// tests free the ones they get. Values are plain pointers that the tests compare but never
// dereference.
TEST(Tls, ValueRoundTripsAndStartsNull) {
  const uint32_t slot = Tls::Alloc(nullptr);
  ASSERT_NE(slot, Tls::OUT_OF_INDEXES);
  EXPECT_EQ(Tls::Get(slot), nullptr);
  int value = 0;
  EXPECT_TRUE(Tls::Set(slot, &value));
  EXPECT_EQ(Tls::Get(slot), &value);
  EXPECT_TRUE(Tls::Set(slot, nullptr));
  EXPECT_EQ(Tls::Get(slot), nullptr);
  EXPECT_TRUE(Tls::Free(slot));
  EXPECT_FALSE(Tls::Free(slot));  // already gone
}

TEST(Tls, NoSlotIsReportedAndRefused) {
  TestSupport::AssertionRecorder recorder;
  int value = 0;
  EXPECT_EQ(Tls::Get(Tls::OUT_OF_INDEXES), nullptr);
  EXPECT_FALSE(Tls::Set(Tls::OUT_OF_INDEXES, &value));
  EXPECT_FALSE(Tls::Free(Tls::OUT_OF_INDEXES));
  // The messages follow the order of the calls, Get, Set, Free, and not that of the source lines.
  // The line numbers belong to the expected texts, so moving these assertions in tls_unix.cpp
  // means changing them here.
  EXPECT_THAT(recorder.Messages(),
              ElementsAre("Assertion failed: key != Common::Tls::OUT_OF_INDEXES, file core/common/unix/tls_unix.cpp, line 35",
                          "Assertion failed: key != Common::Tls::OUT_OF_INDEXES, file core/common/unix/tls_unix.cpp, line 41",
                          "Assertion failed: key != Common::Tls::OUT_OF_INDEXES, file core/common/unix/tls_unix.cpp, line 29"));
}

TEST(Tls, AllocWithoutFreeSlotsGivesOutOfIndexes) {
  std::vector<uint32_t> slots;
  // The bound only keeps the loop finite. That fewer than 100000 slots were made proves that it
  // ended through a refused allocation.
  for (int i = 0; i < 100000; ++i) {
    const uint32_t slot = Tls::Alloc(nullptr);
    if (slot == Tls::OUT_OF_INDEXES) break;
    slots.push_back(slot);
  }
  const size_t made = slots.size();
  EXPECT_LT(made, 100000u);
  EXPECT_EQ(Tls::Alloc(nullptr), Tls::OUT_OF_INDEXES);
  for (const uint32_t slot : slots) EXPECT_TRUE(Tls::Free(slot));
  // Freed slots can be had again.
  const uint32_t again = Tls::Alloc(nullptr);
  EXPECT_NE(again, Tls::OUT_OF_INDEXES);
  EXPECT_TRUE(Tls::Free(again));
}

std::mutex g_destroyed_mutex;
std::vector<intptr_t> g_destroyed;

// Runs on the exiting threads, several of which may end at once, so the list is guarded by the
// mutex.
void RecordDestroyed(void* value) {
  std::lock_guard<std::mutex> lock(g_destroyed_mutex);
  g_destroyed.push_back(reinterpret_cast<intptr_t>(value));
}

TEST(TlsConcurrency, ValuesArePerThreadAndDestroyedAtThreadExit) {
  g_destroyed.clear();
  const uint32_t slot = Tls::Alloc(&RecordDestroyed);
  ASSERT_NE(slot, Tls::OUT_OF_INDEXES);
  int own = 0;
  ASSERT_TRUE(Tls::Set(slot, &own));
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  // The ids start at 1 because a null value means that there is nothing to destroy.
  for (intptr_t id = 1; id <= 4; ++id) {
    threads.emplace_back([&, id] {
      if (Tls::Get(slot) != nullptr) mismatches.fetch_add(1);
      for (int round = 0; round < 1000; ++round) {
        if (!Tls::Set(slot, reinterpret_cast<void*>(id))) mismatches.fetch_add(1);
        if (Tls::Get(slot) != reinterpret_cast<void*>(id)) mismatches.fetch_add(1);
      }
    });
  }
  threads.emplace_back([&] { /* never sets a value: nothing to destroy */ });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
  // This thread's value survived the others' writes. The thread is still running, so its value is
  // also missing from the destroyed list, which holds one entry per id despite 1000 Set calls
  // each.
  EXPECT_EQ(Tls::Get(slot), &own);
  {
    std::lock_guard<std::mutex> lock(g_destroyed_mutex);
    EXPECT_THAT(g_destroyed, UnorderedElementsAre(1, 2, 3, 4));
  }
  EXPECT_TRUE(Tls::Free(slot));
}

}  // namespace
}  // namespace Common
