// Tests of the item-progress reader: its subscription over the store stand-in, the news of a
// record as the fork callback sees them, and the direct calls.
#include "enterprise/managers/vesk/backupers/backup_command/zud_reading_progress_callback.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/progress_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using ProgressTest::Factory;
using ProgressTest::Failure;
using ProgressTest::Id;
using ProgressTest::ProgressRecord;
using ProgressTest::RecordFields;
using ProgressTest::RecordingCallback;
using ProgressTest::UnitPointer;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using Vesk::Qeb::ItemKey;

std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

const Common::Guid kActivity = Id("44444444-4444-4444-4444-444444444444");
const Common::Guid kOtherActivity = Id("55555555-5555-5555-5555-555555555555");
const ItemKey kItem(u"/srv/data", "folder");

UnitPointer Record(RecordFields fields = {}, const Common::Guid& activity = kActivity, const ItemKey& key = kItem) {
  return ProgressRecord(activity, key, fields);
}
UnitPointer WithProgress(uint32_t progress) { return Record(RecordFields{&progress, nullptr}); }
UnitPointer WithResult(const Common::Error& result) { return Record(RecordFields{nullptr, &result}); }
UnitPointer WithBoth(uint32_t progress, const Common::Error& result) {
  return Record(RecordFields{&progress, &result});
}

// A reader over a store stand-in (on its thread) whose fork records its calls.
struct ReaderHost {
  ReaderHost() {
    ProgressTest::MakeMatchingStore(store);
    component.Offer<Zud::PostOffice>(&store);
    services.Register(272, &component);
    auto recording = std::make_unique<RecordingCallback>();
    fork = recording.get();
    reader = Vesk::Backup::CreateZudReadingProgressCallback(std::move(recording), Runtime::ServiceHolder(&services),
                                                            kActivity);
  }

  PlatformStandin::PostOfficeStandin store;
  PlatformStandin::ComponentStandin component;
  PlatformStandin::ServiceProviderStandin services;
  RecordingCallback* fork = nullptr;
  std::unique_ptr<Vesk::Backup::ZudReadingProgressCallback> reader;
};

TEST(ZudReadingProgressCallback, SubscribesToTheActivitysRecordsWithFullObjects) {
  ReaderHost host;
  host.store.WaitIdle();
  const std::vector<Zud::ViewSpec> views = host.store.SubscribeViews();
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(Printed(*views[0].pattern),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::Dto::ItemProgress]\n"
            "   Key (Composite)\n"
            "     ActivityID (Common::Guid) = 44444444-4444-4444-4444-444444444444\n");
  EXPECT_EQ(Printed(*views[0].options),
            " Root (Composite)\n"
            "   FullObjectNotifications (b) = 1\n");
  ASSERT_EQ(host.store.SubscribeEntries().size(), 1u);
  EXPECT_THAT(host.store.SubscribeEntries()[0].file, ::testing::EndsWith("zud_reading_progress_callback.cpp"));
  EXPECT_EQ(host.store.LiveSubscriptions(), 1u);
}

TEST(ZudReadingProgressCallback, StoredRecordsOfTheActivityReachTheFork) {
  ReaderHost host;
  const Common::Error failed = Failure(0x00770006u, u"item failed");
  const uint64_t id = host.store.Put(Record());
  const uint32_t other_progress = 70;
  const uint64_t other = host.store.Put(Record(RecordFields{}, kOtherActivity));
  host.store.Change(other, Record(RecordFields{&other_progress, nullptr}, kOtherActivity));
  host.store.Change(id, WithProgress(30));
  host.store.Change(id, WithBoth(100, failed));
  host.store.Remove(id);
  host.store.WaitIdle();
  // The store's news of a change carry the record's key as the record before it.
  EXPECT_THAT(host.fork->Notes(), ::testing::ElementsAre("start /srv/data", "progress /srv/data 30",
                                                         "progress /srv/data 100", "finish /srv/data 770006"));
  ASSERT_EQ(host.fork->Results().size(), 1u);
  EXPECT_EQ(ConvertToUtf8(host.fork->Results()[0].GetText()), "item failed");
  EXPECT_EQ(host.fork->FinishedKeys()[0], kItem);
}

TEST(ZudReadingProgressCallback, ARecordFirstStoredFinishedStartsAndFinishesItsItem) {
  struct FirstCase {
    const char* name;
    UnitPointer record;
    std::vector<std::string> notes;
  };
  const FirstCase cases[] = {
      {"a fast item", WithBoth(100, Common::Error()), {"start /srv/data", "finish /srv/data 0"}},
      {"a failed item", WithResult(Failure(0x00770007u)), {"start /srv/data", "finish /srv/data 770007"}},
      {"an item under way", WithProgress(50), {"start /srv/data"}},
  };
  for (const FirstCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderHost host;
    host.store.Put(c.record);
    host.store.WaitIdle();
    EXPECT_EQ(host.fork->Notes(), c.notes);
  }
}

// The news of a change as the reader gets them: the record before and the whole record after.
TEST(ZudReadingProgressCallback, AChangeReportsWhatItChanged) {
  struct ChangeCase {
    const char* name;
    UnitPointer before;
    UnitPointer after;
    std::vector<std::string> notes;
  };
  const ChangeCase cases[] = {
      {"the same progress", WithProgress(50), WithProgress(50), {}},
      {"a first progress", Record(), WithProgress(50), {"progress /srv/data 50"}},
      {"a new progress", WithProgress(50), WithProgress(70), {"progress /srv/data 70"}},
      {"a first success", WithProgress(100), WithBoth(100, Common::Error()), {"finish /srv/data 0"}},
      {"a failure of the same code", WithResult(Failure(0x00770008u, u"one")), WithResult(Failure(0x00770008u, u"two")),
       {}},
      {"a failure of another code", WithResult(Failure(0x00770008u)), WithResult(Failure(0x00770009u)),
       {"finish /srv/data 770009"}},
      {"success after a failure", WithResult(Failure(0x00770008u)), WithResult(Common::Error()),
       {"finish /srv/data 0"}},
      {"progress and a first result", WithProgress(40), WithBoth(60, Failure(0x00770009u)),
       {"progress /srv/data 60", "finish /srv/data 770009"}},
      {"fields taken away", WithBoth(60, Failure(0x00770009u)), Record(), {}},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderHost host;
    host.reader->ObjectChanged(*c.before, *c.after);
    EXPECT_EQ(host.fork->Notes(), c.notes);
  }
}

TEST(ZudReadingProgressCallback, TheNewRecordsKeyNamesTheItemAndAMissingKeyFails) {
  ReaderHost host;
  const ItemKey other(u"/srv/other", "folder");
  const uint32_t progress = 10;
  host.reader->ObjectChanged(*Record(), *ProgressRecord(kActivity, other, RecordFields{&progress, nullptr}));
  EXPECT_THAT(host.fork->Notes(), ::testing::ElementsAre("progress /srv/other 10"));

  std::unique_ptr<Lyx::Construction::Unit> keyless = Lyx::Util::Copy(*WithProgress(20), Factory());
  Lyx::Util::RemoveProperty(*keyless, "Key");
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { host.reader->ObjectChanged(*Record(), *keyless); }),
              HasCode(0xfa000du));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { host.reader->ObjectCreated(*keyless); }), HasCode(0xfa000du));
  // A change that asks for nothing does not read the key; a deletion is not looked at.
  host.reader->ObjectChanged(*WithProgress(20), *keyless);
  host.reader->ObjectDeleted(*keyless);
  EXPECT_EQ(host.fork->Notes().size(), 1u);
}

TEST(ZudReadingProgressCallback, DirectCallsGoToTheForkUnchanged) {
  ReaderHost host;
  Common::Error result = Failure(0x0077000Au, u"direct");
  result.SetReason(Failure(0x0077000Bu));
  host.reader->StartItem(kItem);
  host.reader->ReportItemProgress(kItem, 0);
  host.reader->ReportItemProgress(kItem, 250);
  host.reader->FinishItem(kItem, result);
  EXPECT_THAT(host.fork->Notes(), ::testing::ElementsAre("start /srv/data", "progress /srv/data 0",
                                                         "progress /srv/data 250", "finish /srv/data 77000A"));
  EXPECT_THAT(host.fork->Results()[0].GetReason(), HasCode(0x0077000Bu));
}

TEST(ZudReadingProgressCallback, TheSubscriptionEndsBeforeTheForkGoes) {
  struct Watched final : public Vesk::Backup::ProgressCallback {
    explicit Watched(PlatformStandin::PostOfficeStandin& store, size_t& live) : store_(store), live_(live) {}
    ~Watched() override { live_ = store_.LiveSubscriptions(); }
    void StartItem(const ItemKey&) override {}
    void ReportItemProgress(const ItemKey&, uint32_t) override {}
    void FinishItem(const ItemKey&, Common::Error) override {}
    PlatformStandin::PostOfficeStandin& store_;
    size_t& live_;
  };
  ReaderHost host;
  size_t live_at_fork_end = 99;
  auto reader = Vesk::Backup::CreateZudReadingProgressCallback(std::make_unique<Watched>(host.store, live_at_fork_end),
                                                               Runtime::ServiceHolder(&host.services), kActivity);
  host.store.WaitIdle();
  EXPECT_EQ(host.store.LiveSubscriptions(), 2u);
  reader.reset();
  EXPECT_EQ(live_at_fork_end, 1u);
}

TEST(ZudReadingProgressCallback, WithoutAPostOfficeConstructionFailsAndTheForkGoes) {
  PlatformStandin::ServiceProviderStandin services;
  bool destroyed = false;
  EXPECT_THAT(ExpectThrows<Common::Error>([&] {
                (void)Vesk::Backup::CreateZudReadingProgressCallback(std::make_unique<RecordingCallback>(&destroyed),
                                                                     Runtime::ServiceHolder(&services), kActivity);
              }),
              HasCode(0x17e000bu));
  EXPECT_TRUE(destroyed);
}

}  // namespace
