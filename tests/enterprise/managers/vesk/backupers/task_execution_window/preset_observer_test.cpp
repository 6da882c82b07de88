// The preset observer over the store stand-in: its subscription, the news it delivers and the
// callback's changes, and their races.
#include "enterprise/managers/vesk/backupers/task_execution_window/preset_observer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/lyx/unit_diff.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/enterprise/managers/vesk/backupers/task_execution_window/window_test_support.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"

namespace {

using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using Vesk::Backup::TaskExecutionWindow::CreatePresetObserver;
using Vesk::Backup::TaskExecutionWindow::MakeCurrentPresetPattern;
using Vesk::Backup::TaskExecutionWindow::PresetObserver;
using WindowTest::CurrentPresetObject;
using WindowTest::Describe;
using WindowTest::Factory;
using WindowTest::Id;
using WindowTest::MakePreset;
using WindowTest::UnitPointer;

// Runs the preset observer against a fake store and records what its callback receives. The
// observer subscribes to the object of one key, keeps the last preset read from it, and hands that
// preset to a callback when the callback is set and again at later news. Store news arrives on its
// own schedule, so the tests wait for the store to be idle before they compare. The last test runs
// writes, callback changes and destruction against each other and counts deliveries that come too
// late.
const Common::Guid kKey = Id("11111111-2222-3333-4444-555555555555");
const Common::Guid kOtherKey = Id("66666666-7777-8888-9999-AAAAAAAAAAAA");

std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

// Waits, without a tight bound, until `done` holds.
bool Eventually(const std::function<bool()>& done) {
  // At least 120 seconds of one-millisecond sleeps pass before the wait gives up, so a slow
  // machine does not fail the test; a condition already met returns at once.
  for (int waited = 0; waited < 120000; ++waited) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// Notes each preset delivered; any thread.
class Deliveries {
 public:
  PresetObserver::Callback Callback() {
    // The callback keeps a bare pointer to this object and must not be called once it is gone.
    return [this](const WindowTest::Preset& preset) {
      std::lock_guard<std::mutex> hold(mutex_);
      notes_.push_back(Describe(preset));
    };
  }
  std::vector<std::string> Notes() const {
    // Returns a copy made under the lock, so a delivery on another thread cannot change the list
    // while a test compares it.
    std::lock_guard<std::mutex> hold(mutex_);
    return notes_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> notes_;
};

struct ObserverHost : WindowTest::WindowHost {
  std::unique_ptr<PresetObserver> Observe(const Common::Guid& key = kKey) {
    return CreatePresetObserver(Runtime::ServiceHolder(&services), key);
  }
  // The change of the stored object `id` from `before` to `after`, in the diff form.
  void ChangeTo(uint64_t id, const UnitPointer& before, const UnitPointer& after) {
    // The caller must pass the state the object really has as `before`, because the store receives
    // the difference and not the new object.
    store.Change(id, UnitPointer(Lyx::Util::Diff(*before, *after, Factory())));
  }
};

TEST(PresetObserver, ThePatternNamesTheClassAndTheKeyWithoutAKeyMark) {
  const std::unique_ptr<Lyx::Construction::Unit> pattern = MakeCurrentPresetPattern(kKey);
  // The pattern's ID carries no PrimaryKey trait, whereas the stored objects mark theirs; the
  // printed form would show the trait if it were there.
  EXPECT_EQ(Printed(*pattern),
            " Root (Composite)\n"
            "   [Is (Common::String) = TaskExecutionWindowCurrentPreset]\n"
            "   ID (Common::Guid) = 11111111-2222-3333-4444-555555555555\n");
}

TEST(PresetObserver, SubscribesToTheKeysObjectAndSaysSo) {
  TestSupport::LogCapture capture(2);
  ObserverHost host;
  std::unique_ptr<PresetObserver> observer = host.Observe();
  host.store.WaitIdle();
  const std::vector<Zud::ViewSpec> views = host.store.SubscribeViews();
  ASSERT_EQ(views.size(), 1u);
  // Patterns are compared in printed form, so two separately built units count as equal when their
  // content is.
  EXPECT_EQ(Printed(*views[0].pattern), Printed(*MakeCurrentPresetPattern(kKey)));
  EXPECT_EQ(views[0].options, nullptr);
  ASSERT_EQ(host.store.SubscribeEntries().size(), 1u);
  // The store notes the source position given with the subscription, which has to be the
  // observer's own file.
  EXPECT_THAT(host.store.SubscribeEntries()[0].file, ::testing::EndsWith("preset_observer.cpp"));
  EXPECT_EQ(host.store.LiveSubscriptions(), 1u);
  EXPECT_THAT(capture.Lines(), ::testing::Contains(::testing::EndsWith(
                                   "| Task execution window: listen current preset from "
                                   "11111111-2222-3333-4444-555555555555")));
  // Destroying the observer must end the subscription before reset returns, as the count is read
  // with no wait between.
  observer.reset();
  EXPECT_EQ(host.store.LiveSubscriptions(), 0u);
}

TEST(PresetObserver, AnObjectStoredBeforeIsDeliveredWhenTheCallbackIsSet) {
  ObserverHost host;
  host.store.Put(CurrentPresetObject(kKey, MakePreset("day", 4, 1, 60)));
  std::unique_ptr<PresetObserver> observer = host.Observe();
  // The news is taken in while no callback is set. The observer has to keep it, or the callback
  // set below would receive nothing.
  host.store.WaitIdle();
  Deliveries deliveries;
  observer->SetCallback(deliveries.Callback());
  // There is no wait after SetCallback, so the kept preset is delivered before that call returns.
  EXPECT_EQ(deliveries.Notes(), (std::vector<std::string>{"day 4 1 60"}));
}

TEST(PresetObserver, WithoutAnObjectNothingIsDeliveredUntilOneIsWritten) {
  ObserverHost host;
  std::unique_ptr<PresetObserver> observer = host.Observe();
  Deliveries deliveries;
  observer->SetCallback(deliveries.Callback());
  // An object of the same class under another key shows that the subscription is narrowed by the
  // key and not just by the class.
  host.store.Put(CurrentPresetObject(kOtherKey, MakePreset("other", 1)));
  host.store.WaitIdle();
  EXPECT_TRUE(deliveries.Notes().empty());
  host.store.Put(CurrentPresetObject(kKey, MakePreset("night", 5, 2, 30)));
  host.store.WaitIdle();
  EXPECT_EQ(deliveries.Notes(), (std::vector<std::string>{"night 5 2 30"}));
}

TEST(PresetObserver, EveryChangeDeliversTheMergedPresetEvenWhenItIsTheSame) {
  ObserverHost host;
  std::unique_ptr<PresetObserver> observer = host.Observe();
  Deliveries deliveries;
  observer->SetCallback(deliveries.Callback());
  const UnitPointer day = CurrentPresetObject(kKey, MakePreset("day", 4, 1, 60));
  const UnitPointer night = CurrentPresetObject(kKey, MakePreset("night", 5, 2, 30));
  const uint64_t id = host.store.Put(day);
  // The diff of an object with itself holds no difference, yet it is news and leads to a second
  // "day" delivery; the observer does not filter repeats.
  host.ChangeTo(id, day, day);
  host.ChangeTo(id, day, night);
  host.store.WaitIdle();
  EXPECT_EQ(deliveries.Notes(), (std::vector<std::string>{"day 4 1 60", "day 4 1 60", "night 5 2 30"}));
}

TEST(PresetObserver, TheObjectsDisappearanceDeliversNothingAndKeepsItsPreset) {
  ObserverHost host;
  std::unique_ptr<PresetObserver> observer = host.Observe();
  Deliveries deliveries;
  observer->SetCallback(deliveries.Callback());
  const uint64_t id = host.store.Put(CurrentPresetObject(kKey, MakePreset("day", 4, 1, 60)));
  host.store.Remove(id);
  host.store.WaitIdle();
  EXPECT_EQ(deliveries.Notes(), (std::vector<std::string>{"day 4 1 60"}));
  // A new callback receives the last known preset even though the object was removed, so removal
  // does not clear what the observer keeps.
  Deliveries again;
  observer->SetCallback(again.Callback());
  EXPECT_EQ(again.Notes(), (std::vector<std::string>{"day 4 1 60"}));
}

TEST(PresetObserver, AfterClearCallbackNewsOnlyUpdateWhatALaterCallbackGets) {
  ObserverHost host;
  std::unique_ptr<PresetObserver> observer = host.Observe();
  Deliveries deliveries;
  observer->SetCallback(deliveries.Callback());
  const UnitPointer day = CurrentPresetObject(kKey, MakePreset("day", 4, 1, 60));
  const UnitPointer night = CurrentPresetObject(kKey, MakePreset("night", 5, 2, 30));
  const uint64_t id = host.store.Put(day);
  host.store.WaitIdle();
  // From here the news still updates the kept preset but reaches no callback: "night" appears in
  // `later` alone, and the old list stays at one entry.
  observer->ClearCallback();
  host.ChangeTo(id, day, night);
  host.store.WaitIdle();
  EXPECT_EQ(deliveries.Notes(), (std::vector<std::string>{"day 4 1 60"}));
  Deliveries later;
  observer->SetCallback(later.Callback());
  EXPECT_EQ(later.Notes(), (std::vector<std::string>{"night 5 2 30"}));
  EXPECT_EQ(deliveries.Notes().size(), 1u);
}

TEST(PresetObserver, AnObjectWithoutPresetDeliversTheDefaults) {
  ObserverHost host;
  Lyx::Unit object(Factory().CreateComposite());
  object.GetTrait("Is").Add("TaskExecutionWindowCurrentPreset");
  object["ID"].Set(Factory().CreateGuid(kKey));
  Lyx::MarkPrimaryKeyOfType(object["ID"], "TaskExecutionWindowCurrentPreset");
  host.store.Put(object.GetShared());
  std::unique_ptr<PresetObserver> observer = host.Observe();
  host.store.WaitIdle();
  Deliveries deliveries;
  observer->SetCallback(deliveries.Callback());
  // The note reads id, CPU priority, speed mode, speed value. Without a Preset the defaults are an
  // empty id, 3, 0 and 100.
  EXPECT_EQ(deliveries.Notes(), (std::vector<std::string>{" 3 0 100"}));
}

// Fields the reader cannot take keep the defaults.
TEST(PresetObserver, APresetOfOtherKindsDeliversTheDefaultsOfWhatItLacks) {
  using namespace LyxTest;
  ObserverHost host;
  Lyx::Unit object(Factory().CreateComposite());
  object.GetTrait("Is").Add("TaskExecutionWindowCurrentPreset");
  object["ID"].Set(Factory().CreateGuid(kKey));
  Lyx::MarkPrimaryKeyOfType(object["ID"], "TaskExecutionWindowCurrentPreset");
  // The priority is text where a composite is expected, so it falls back to 3; the speed has a
  // mode but no value, so 2 is kept and 100 filled in. One unreadable field does not discard the
  // others, which gives "odd 3 2 100".
  object["Preset"].Set(*Composite(Prop("PresetId", Str(u"odd")), Prop("CpuPriority", Str(u"high")),
                                  Prop("Speed", Composite(Prop("Mode", DWord(2))))));
  host.store.Put(object.GetShared());
  std::unique_ptr<PresetObserver> observer = host.Observe();
  host.store.WaitIdle();
  Deliveries deliveries;
  observer->SetCallback(deliveries.Callback());
  EXPECT_EQ(deliveries.Notes(), (std::vector<std::string>{"odd 3 2 100"}));
}

TEST(PresetObserver, WithoutAPostOfficeCreationFails) {
  ObserverHost host;
  // The missing service is met while the observer is being created, not at the first news.
  host.services.Remove(272);
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { host.Observe(); }), HasCode(0x17e000bu));
}

// News of a changing object race SetCallback, ClearCallback and the observer's destruction: no
// delivery runs after ClearCallback or the destruction has returned.
TEST(PresetObserverConcurrency, NewsRaceCallbackChangesAndDestruction) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    ObserverHost host;
    const UnitPointer day = CurrentPresetObject(kKey, MakePreset("day", 4, 1, 60));
    const UnitPointer night = CurrentPresetObject(kKey, MakePreset("night", 5, 2, 30));
    // Both diffs are built once and reused. They are valid only when applied in turn, starting
    // from "day", which is why the writer alternates by the parity of its counter.
    const UnitPointer to_night(Lyx::Util::Diff(*day, *night, Factory()));
    const UnitPointer to_day(Lyx::Util::Diff(*night, *day, Factory()));
    const uint64_t id = host.store.Put(day);
    std::unique_ptr<PresetObserver> observer = host.Observe();
    std::atomic<bool> stop{false};
    std::atomic<bool> closed{false};
    std::atomic<int> delivered{0};
    std::atomic<int> late{0};
    std::thread writer([&] {
      for (int change = 0; !stop; ++change) {
        host.store.Change(id, change % 2 == 0 ? to_night : to_day);
        // A short pause after one change in sixteen keeps the writer from flooding the store's
        // queue.
        if (change % 16 == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    });
    const PresetObserver::Callback callback = [&](const WindowTest::Preset& preset) {
      // A delivery is late when it runs while `closed` is set. The id check below counts in the
      // same variable and would catch a preset that is neither of the two written.
      if (closed) ++late;
      if (preset.PresetId != "day" && preset.PresetId != "night") ++late;
      ++delivered;
    };
    for (int turn = 0; turn < 200; ++turn) {
      observer->SetCallback(callback);
      std::this_thread::yield();
      observer->ClearCallback();
      // The flag is raised after ClearCallback has returned and lowered before the next
      // SetCallback, which may deliver at once. Moving either line would count permitted
      // deliveries as late.
      closed = true;
      std::this_thread::yield();
      closed = false;
    }
    const int before = delivered;
    observer->SetCallback(callback);
    // SetCallback may deliver the kept preset itself, so one more delivery proves nothing. With 10
    // before, the wait asks for 12, and the second has to come from the writer's news.
    EXPECT_TRUE(Eventually([&] { return delivered > before + 1; }));
    // The writer is still running here, so the destruction meets live news; the sleep below gives
    // a stray delivery time to be counted.
    observer.reset();
    closed = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    stop = true;
    writer.join();
    // The callback refers to this round's local variables, so queued news is drained before they
    // go out of scope.
    host.store.WaitIdle();
    EXPECT_EQ(late, 0);
    EXPECT_GT(delivered, 0);
    EXPECT_EQ(host.store.LiveSubscriptions(), 0u);
  }
}

}  // namespace
