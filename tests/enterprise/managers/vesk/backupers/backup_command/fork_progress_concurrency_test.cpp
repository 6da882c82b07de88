// The per-item progress fork and its reader under calls from several threads at once (run
// under ThreadSanitizer too): one child per item, begun once, whichever road calls first.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/managers/vesk/backupers/backup_command/fork_progress_callback.h"
#include "enterprise/managers/vesk/backupers/backup_command/zud_reading_progress_callback.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/progress_test_support.h"

namespace {

using ProgressTest::ForkHost;
using ProgressTest::Id;
using ProgressTest::ItemUnit;
using ProgressTest::ProgressRecord;
using ProgressTest::RecordFields;
using Vesk::Qeb::ItemKey;

const Common::Guid kActivity = Id("44444444-4444-4444-4444-444444444444");
const Common::Guid kInstance = Id("0A0B0C0D-0000-4000-8000-000000000001");

// Polls `done` for up to a minute: long enough for a loaded machine, short of a hung run.
template <typename Done>
bool Eventually(const Done& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// A reader over its own progress store, forwarding to a fork callback over the host's items.
// The progress store is not the item store: the stand-in has one thread, which a resolution
// made from inside its own notification could never get.
struct ReadingFork {
  explicit ReadingFork(ForkHost& host) {
    ProgressTest::MakeMatchingStore(progress_store);
    component.Offer<Zud::PostOffice>(&progress_store);
    services.Register(272, &component);
    reader = Vesk::Backup::CreateZudReadingProgressCallback(host.MakeCallback(), Runtime::ServiceHolder(&services),
                                                            kActivity);
  }
  PlatformStandin::PostOfficeStandin progress_store;
  PlatformStandin::ComponentStandin component;
  PlatformStandin::ServiceProviderStandin services;
  std::unique_ptr<Vesk::Backup::ZudReadingProgressCallback> reader;
};

TEST(ForkProgressConcurrency, OneItemsDirectCallsAndStoreNewsMakeOneChild) {
  ForkHost host;
  const ItemKey item(u"/srv/data", "folder");
  host.items.Put(ItemUnit(item, u"Documents", &kInstance));
  ReadingFork reading(host);
  std::thread direct([&] {
    reading.reader->StartItem(item);
    for (uint32_t percent = 1; percent <= 100; ++percent) reading.reader->ReportItemProgress(item, percent);
    reading.reader->FinishItem(item, Common::Error());
  });
  const uint64_t id = reading.progress_store.Put(ProgressRecord(kActivity, item));
  for (uint32_t percent = 1; percent <= 100; ++percent) {
    reading.progress_store.Change(id, ProgressRecord(kActivity, item, RecordFields{&percent, nullptr}));
  }
  direct.join();
  reading.progress_store.WaitIdle();
  const std::vector<ForkHost::Made> made = host.MadeForks();
  ASSERT_EQ(made.size(), 1u);
  const std::vector<std::string> notes = made[0].fork->Notes();
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes[0], "begin");
  EXPECT_EQ(std::count(notes.begin(), notes.end(), "begin"), 1);
}

TEST(ForkProgressConcurrency, ManyItemsOnEightThreadsGetOneChildEach) {
  ForkHost host;
  constexpr int kItems = 24;
  std::vector<ItemKey> items;
  for (int i = 0; i < kItems; ++i) {
    Common::String local_id = u"/srv/";
    local_id.push_back(static_cast<char16_t>(u'a' + i));
    items.push_back(ItemKey(local_id, "folder"));
    host.items.Put(ItemUnit(items.back(), u"Documents", &kInstance));
  }
  host.items.WaitIdle();
  const std::unique_ptr<Vesk::Backup::ForkProgressCallback> callback = host.MakeCallback();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      // Each thread walks every item, from its own starting point.
      for (int n = 0; n < kItems; ++n) {
        const ItemKey& item = items[(n + 3 * t) % kItems];
        callback->StartItem(item);
        callback->ReportItemProgress(item, static_cast<uint32_t>(10 + t));
        callback->FinishItem(item, Common::Error());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::vector<ForkHost::Made> made = host.MadeForks();
  ASSERT_EQ(made.size(), static_cast<size_t>(kItems));
  for (const ForkHost::Made& one : made) {
    const std::vector<std::string> notes = one.fork->Notes();
    ASSERT_EQ(notes.size(), 17u);
    EXPECT_EQ(notes[0], "begin");
    // A start that returns leaves the child made, so each thread's progress and finish reach it.
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "begin"), 1);
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "finish 0"), 8);
  }
}

TEST(ForkProgressConcurrency, AStartInsideAStoreNotificationResolvesTheItem) {
  ForkHost host;
  const ItemKey item(u"/srv/data", "folder");
  host.items.Put(ItemUnit(item, u"Documents", &kInstance));
  ReadingFork reading(host);
  const uint32_t done = 100;
  const Common::Error failed = ProgressTest::Failure(0x00770009u);
  reading.progress_store.Put(ProgressRecord(kActivity, item, RecordFields{&done, &failed}));
  ASSERT_TRUE(Eventually([&] {
    const std::vector<ForkHost::Made> made = host.MadeForks();
    return made.size() == 1 && made[0].fork->Notes().size() == 2;
  }));
  EXPECT_THAT(host.MadeForks()[0].fork->Notes(), ::testing::ElementsAre("begin", "finish 770009"));
}

}  // namespace
