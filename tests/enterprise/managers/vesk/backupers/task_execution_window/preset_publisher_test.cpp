// The preset publisher over the store and message processor stand-ins, with a clock the test
// sets and a period of a few milliseconds.
#include "enterprise/managers/vesk/backupers/task_execution_window/preset_publisher.h"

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
#include "enterprise/common/async/error.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/managers/vesk/backupers/task_execution_window/current_preset.h"
#include "tests/enterprise/managers/vesk/backupers/task_execution_window/window_test_support.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"
#include "tests/support/trace_recorder.h"

namespace {

using ConfigurationManagement::TaskExecutionWindowConfigurationEx;
using ConfigurationManagement::TaskExecutionWindowTimetableItem;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using Vesk::Backup::TaskExecutionWindow::GetPresetPublisher;
using Vesk::Backup::TaskExecutionWindow::PresetPublisher;
using Vesk::Backup::TaskExecutionWindow::PublisherSchedule;
using Vesk::Backup::TaskExecutionWindow::WeekTime;
using WindowTest::CurrentPresetObject;
using WindowTest::Factory;
using WindowTest::Id;
using WindowTest::MakePreset;
using WindowTest::Preset;
using WindowTest::UnitPointer;
using Kind = PlatformStandin::PostOfficeStandin::RequestKind;

// Tests the publisher that keeps one current-preset object per key in the store, in step with a
// weekly timetable. A request deletes an object left under its key, evaluates the timetable before
// it returns, and then lets a timer repeat the evaluation; later requests for the key share the
// publisher, and releasing the last pointer deletes the object. Scheduled runs that fall into a
// "cancel" slot send a cancel message instead. The tests set the clock, count its reads to see
// whether evaluations still run, and compare stored objects, messages and log lines.
const Common::Guid kRoot = Id("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
const Common::Guid kKey = Id("11111111-2222-3333-4444-555555555555");
const Common::Guid kOtherKey = Id("66666666-7777-8888-9999-AAAAAAAAAAAA");
// In the default window these three times fall into "night", "day" and "night" again, so moving
// through them gives two changes.
constexpr WeekTime kMondayMorning{1, 7, 0, 0};
constexpr WeekTime kMondayDay{1, 9, 0, 0};
constexpr WeekTime kMondayEvening{1, 19, 0, 0};

// Waits, without a tight bound, until `done` holds.
bool Eventually(const std::function<bool()>& done) {
  // The bound is at least 120 seconds and is reached only when the condition does not come true; a
  // condition already met costs no sleep.
  for (int waited = 0; waited < 120000; ++waited) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// The local time of a week time in the week from Sunday 2026-12-27; counts its reads.
class FakeClock {
 public:
  void Set(const WeekTime& time) {
    std::lock_guard<std::mutex> hold(mutex_);
    time_ = time;
  }
  Common::DateTime Now() {
    std::lock_guard<std::mutex> hold(mutex_);
    // An evaluation reads the clock, so this counter tells the tests whether the timer is still
    // working; a count that stands still means no evaluation runs.
    ++reads_;
    // Day 0 becomes 27 December and Monday 28. The sum stays within December up to day 4, which is
    // the 31st.
    return Common::DateTime(Common::DateTime::kLocal,
                            {.year = 2026, .month = 12, .day = 27 + static_cast<int32_t>(time_.day),
                             .hour = static_cast<int32_t>(time_.hour), .minute = static_cast<int32_t>(time_.minute),
                             .second = static_cast<int32_t>(time_.second)});
  }
  int Reads() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return reads_;
  }
  // Waits for `more` evaluations after this call.
  bool AwaitReads(int more) {
    // The count rises when the clock is read, before that evaluation has finished its work. Asking
    // for several reads therefore takes a test past an evaluation that was already under way at
    // the call.
    const int target = Reads() + more;
    return Eventually([&] { return Reads() >= target; });
  }
  PublisherSchedule Schedule(uint32_t period_ms = 5) {
    // The schedule refers to this clock by pointer, so the clock must outlive any publisher that
    // uses it. In the tests the host is declared before the publishers and so is destroyed after
    // them.
    return PublisherSchedule{[this] { return Now(); }, period_ms};
  }

 private:
  mutable std::mutex mutex_;
  WeekTime time_ = kMondayMorning;
  int reads_ = 0;
};

TaskExecutionWindowTimetableItem Slot(uint32_t day, uint8_t hour, const char* id) {
  TaskExecutionWindowTimetableItem item;
  item.DayOfWeek = day;
  item.StartTime.Hour = hour;
  item.EndTime.Hour = static_cast<uint8_t>(hour + 1);
  item.PresetId = id;
  return item;
}

const Preset kNight = MakePreset("night", 1, 1, 20);
const Preset kDay = MakePreset("day", 4, 2, 80);

// Monday: "night" from 00:00, "day" from 08:00, "night" again from 18:00.
TaskExecutionWindowConfigurationEx Window(std::vector<TaskExecutionWindowTimetableItem> timetable = {},
                                          std::vector<Preset> presets = {kNight, kDay}) {
  TaskExecutionWindowConfigurationEx window;
  window.Enabled = true;
  window.Presets = std::move(presets);
  // An empty timetable stands for the default one, so this helper cannot build a window that has
  // no slots. The default is out of order on purpose of the test: 18:00, 00:00, 08:00 would give
  // wrong lookups unless the publisher sorts its slots.
  window.Timetable = timetable.empty()
                         ? std::vector<TaskExecutionWindowTimetableItem>{Slot(1, 18, "night"), Slot(1, 0, "night"),
                                                                         Slot(1, 8, "day")}
                         : std::move(timetable);
  return window;
}

struct PublisherHost : WindowTest::WindowHost {
  PublisherHost() : WindowHost(kRoot) {}

  std::shared_ptr<PresetPublisher> Get(const TaskExecutionWindowConfigurationEx& window,
                                       const Common::Guid& key = kKey) {
    // The key names the stored object and the shared publisher, while the run that may be
    // cancelled is taken from the context.
    return GetPresetPublisher(context, key, window, clock.Schedule());
  }
  // The start mode is part of the environment, so the whole environment is set again with the same
  // root.
  void SetStartMode(std::unique_ptr<Lyx::Construction::Unit> mode) { SetEnvironment(kRoot, std::move(mode)); }
  void Scheduled() { SetStartMode(Factory().CreateString(u"Scheduled")); }

  // The stored current-preset objects.
  std::vector<UnitPointer> Presets() {
    // Queued store work is finished first, so the list shows the state after writes already
    // requested.
    store.WaitIdle();
    std::vector<UnitPointer> found;
    for (const UnitPointer& object : store.Objects()) {
      if (Lyx::Util::HasTraitWithValue(*object, "Is", u"TaskExecutionWindowCurrentPreset")) found.push_back(object);
    }
    return found;
  }
  // True when the key's object is the only one of its class and holds `preset`.
  bool Holds(const Preset& preset, const Common::Guid& key = kKey) {
    // Objects of this class under other keys make the result false as well, so this also proves
    // that nothing else was left behind.
    const std::vector<UnitPointer> objects = Presets();
    return objects.size() == 1 && Lyx::Util::UnitsEqual(*objects[0], *CurrentPresetObject(key, preset));
  }
  bool EventuallyHolds(const Preset& preset) {
    return Eventually([&] { return Holds(preset); });
  }
  // Writes of current-preset objects: registrations and updates.
  size_t Writes() {
    store.WaitIdle();
    // Updates are counted whatever object they touch, while registrations are filtered by class.
    // The sum is comparable as long as a test updates nothing else.
    size_t writes = store.Updates().size();
    for (const UnitPointer& object : store.Registered()) {
      if (Lyx::Util::HasTraitWithValue(*object, "Is", u"TaskExecutionWindowCurrentPreset")) ++writes;
    }
    return writes;
  }

  FakeClock clock;
};

// The texts after "| " of the lines that contain `part`.
std::vector<std::string> LinesWith(const TestSupport::LogCapture& capture, const std::string& part) {
  std::vector<std::string> lines;
  for (const std::string& line : capture.Lines()) {
    const size_t text = line.find("| ");
    if (line.find(part) != std::string::npos && text != std::string::npos) lines.push_back(line.substr(text + 2));
  }
  return lines;
}

std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

TEST(PresetPublisher, PublishesThePresetInForceBeforeItReturns) {
  TestSupport::LogCapture capture(2);
  PublisherHost host;
  std::shared_ptr<PresetPublisher> publisher = host.Get(Window());
  ASSERT_NE(publisher, nullptr);
  const std::vector<UnitPointer> objects = host.Presets();
  ASSERT_EQ(objects.size(), 1u);
  // The full printed tree fixes the stored format, including the type and version traits of the
  // nested parts. A change of a field or version number shows up here first.
  EXPECT_EQ(Printed(*objects[0]),
            " Root (Composite)\n"
            "   [Is (Common::String) = TaskExecutionWindowCurrentPreset]\n"
            "   ID (Common::Guid) = 11111111-2222-3333-4444-555555555555\n"
            "     [PrimaryKey (NIL)]\n"
            "     [Type (Common::String) = TaskExecutionWindowCurrentPreset]\n"
            "   Preset (Composite)\n"
            "     [Is (Common::String) = ConfigurationManagement::TaskExecutionWindowPreset]\n"
            "     [Version (y) = 57]\n"
            "     CpuPriority (Composite)\n"
            "       [Is (Common::String) = ConfigurationManagement::PriorityConfiguration]\n"
            "       [Version (y) = 57]\n"
            "       Priority (j) = 1\n"
            "     PresetId (Common::String) = night\n"
            "     Speed (Composite)\n"
            "       [Is (Common::String) = ConfigurationManagement::SpeedConfiguration]\n"
            "       [Version (y) = 57]\n"
            "       Mode (j) = 1\n"
            "       Value (j) = 20\n");
  EXPECT_TRUE(host.Holds(kNight));
  EXPECT_EQ(LinesWith(capture, "Task execution window"),
            (std::vector<std::string>{
                "Task execution window: current preset will be published into 11111111-2222-3333-4444-555555555555",
                "Task execution window: current preset is night"}));
  // A run outside a cancel slot sends no control message.
  EXPECT_TRUE(host.messages.Messages().empty());
}

TEST(PresetPublisher, FollowsTheWindowAndWritesAndLogsOncePerChange) {
  TestSupport::LogCapture capture(2);
  PublisherHost host;
  std::shared_ptr<PresetPublisher> publisher = host.Get(Window());
  ASSERT_TRUE(host.clock.AwaitReads(3));
  // Three more evaluations inside the "night" slot leave the first write as the only one, so an
  // unchanged preset is not written again.
  EXPECT_EQ(host.Writes(), 1u);
  host.clock.Set(kMondayDay);
  ASSERT_TRUE(host.EventuallyHolds(kDay));
  ASSERT_TRUE(host.clock.AwaitReads(3));
  host.clock.Set(kMondayEvening);
  ASSERT_TRUE(host.EventuallyHolds(kNight));
  ASSERT_TRUE(host.clock.AwaitReads(3));
  // The three writes are night, day and night: returning to an earlier preset is a change like any
  // other.
  EXPECT_EQ(host.Writes(), 3u);
  EXPECT_EQ(LinesWith(capture, "current preset is"),
            (std::vector<std::string>{"Task execution window: current preset is night",
                                      "Task execution window: current preset is day",
                                      "Task execution window: current preset is night"}));
}

TEST(PresetPublisher, ADisabledWindowDeletesTheKeysObjectAndGivesNothing) {
  TestSupport::LogCapture capture(2);
  PublisherHost host;
  host.store.Put(CurrentPresetObject(kKey, kDay));
  host.store.Put(CurrentPresetObject(kOtherKey, kDay));
  TaskExecutionWindowConfigurationEx disabled = Window();
  disabled.Enabled = false;
  // The null result is the normal answer for a disabled window and not an error, so callers have
  // to expect it.
  EXPECT_EQ(host.Get(disabled), nullptr);
  // The object under kKey is gone and the one under kOtherKey is untouched. Holds demands a single
  // object, so both facts are checked at once.
  EXPECT_TRUE(host.Holds(kDay, kOtherKey));
  EXPECT_EQ(host.clock.Reads(), 0);
  EXPECT_TRUE(LinesWith(capture, "Task execution window").empty());
}

TEST(PresetPublisher, ADisabledWindowLeavesALivePublisherWhichWritesAgainOnItsNextChange) {
  PublisherHost host;
  std::shared_ptr<PresetPublisher> publisher = host.Get(Window());
  ASSERT_TRUE(host.Holds(kNight));
  TaskExecutionWindowConfigurationEx disabled = Window();
  disabled.Enabled = false;
  EXPECT_EQ(host.Get(disabled), nullptr);
  ASSERT_TRUE(host.clock.AwaitReads(3));
  // The running publisher does not notice that its object was deleted: it compares against the
  // preset it last published, which is still "night", and writes nothing until the slot changes.
  EXPECT_TRUE(host.Presets().empty());
  host.clock.Set(kMondayDay);
  EXPECT_TRUE(host.EventuallyHolds(kDay));
  // The disabled request did not take the publisher out of the table, so a later enabled one finds
  // the same instance.
  EXPECT_EQ(host.Get(Window()), publisher);
}

TEST(PresetPublisher, RequestsForOneKeyShareThePublisher) {
  PublisherHost host;
  std::shared_ptr<PresetPublisher> first = host.Get(Window());
  std::vector<TaskExecutionWindowTimetableItem> other_timetable = {Slot(0, 0, "other")};
  // The window of a second request is not taken over. Its "other" preset never appears, and the
  // publisher goes on with the timetable it was created with.
  std::shared_ptr<PresetPublisher> second = host.Get(Window(other_timetable, {MakePreset("other", 2)}));
  EXPECT_EQ(first, second);
  ASSERT_TRUE(host.clock.AwaitReads(3));
  EXPECT_TRUE(host.Holds(kNight));
  // Another key has a publisher of its own.
  std::shared_ptr<PresetPublisher> other = host.Get(Window(), kOtherKey);
  EXPECT_NE(other, first);
  EXPECT_EQ(host.Presets().size(), 2u);
}

TEST(PresetPublisher, TheLastReleaseDeletesTheObjectAndALaterRequestMakesANewPublisher) {
  PublisherHost host;
  std::shared_ptr<PresetPublisher> first = host.Get(Window());
  std::shared_ptr<PresetPublisher> second = host.Get(Window());
  // One holder is left, so evaluation goes on and the object stays.
  first.reset();
  ASSERT_TRUE(host.clock.AwaitReads(2));
  EXPECT_TRUE(host.Holds(kNight));
  second.reset();
  // The deletion belongs to the release itself; no timer tick is needed for it.
  EXPECT_TRUE(host.Presets().empty());
  const int reads = host.clock.Reads();
  // 30 ms are six periods of 5 ms, enough for a timer that was still alive to raise the count.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(host.clock.Reads(), reads);
  EXPECT_TRUE(host.Presets().empty());

  // The clock moves while no publisher exists, so "day" can come only from a fresh first
  // evaluation.
  host.clock.Set(kMondayDay);
  std::shared_ptr<PresetPublisher> again = host.Get(Window());
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(host.Holds(kDay));
}

// The request comes while the last pointer is gone and its release waits for the table's lock,
// which the requesting thread holds: it is made from inside another key's first evaluation.
TEST(PresetPublisher, ARequestWhileTheKeysPublisherIsReleasedGivesNothing) {
  PublisherHost host;
  std::shared_ptr<PresetPublisher> publisher = host.Get(Window());
  std::weak_ptr<PresetPublisher> watched = publisher;
  // Starts as a non-null pointer, so the null expected at the end has to come from the request
  // inside the hook and not from a hook that did not run.
  std::shared_ptr<PresetPublisher> during_release = std::make_shared<PresetPublisher>();
  std::thread releaser;
  // The hook runs on the thread that is creating the other key's publisher and holds the table's
  // lock. The nested request takes that lock again on the same thread, so the lock must allow
  // this.
  host.messages.SetCancelHook([&](const Vum::ControlMessage&) {
    releaser = std::thread([&] { publisher.reset(); });
    // The weak pointer expires as soon as the count reaches zero, before the release has got the
    // lock. From then on the table still has an entry for kKey, but its publisher can no longer be
    // shared.
    ASSERT_TRUE(Eventually([&] { return watched.expired(); }));
    during_release = host.Get(Window());
  });
  // Set after the first publisher was made, so it affects the second request alone and leads it
  // into the cancel path that calls the hook.
  host.Scheduled();
  std::shared_ptr<PresetPublisher> cancelling = host.Get(Window({Slot(0, 0, "cancel")}), kOtherKey);
  // The releaser can finish once the request above has returned and freed the lock. Joining it
  // first makes sure the object is deleted before the store is examined.
  releaser.join();
  EXPECT_NE(cancelling, nullptr);
  EXPECT_EQ(during_release, nullptr);
  EXPECT_TRUE(host.Presets().empty());
}

TEST(PresetPublisher, AnEmptyIdAtTheStartWritesNothingUntilAnotherSlotComes) {
  TestSupport::LogCapture capture(2);
  PublisherHost host;
  // At 07:00 the slot in force has an empty id, which counts as no change from the start and is
  // neither written nor logged. At 09:00 "day" is the first real change.
  std::shared_ptr<PresetPublisher> publisher = host.Get(Window({Slot(1, 0, ""), Slot(1, 8, "day")}));
  ASSERT_TRUE(host.clock.AwaitReads(3));
  EXPECT_EQ(host.Writes(), 0u);
  EXPECT_TRUE(LinesWith(capture, "current preset is").empty());
  host.clock.Set(kMondayDay);
  EXPECT_TRUE(host.EventuallyHolds(kDay));
  EXPECT_EQ(LinesWith(capture, "current preset is"),
            (std::vector<std::string>{"Task execution window: current preset is day"}));
}

TEST(PresetPublisher, AScheduledRunInACancelSlotIsCancelledBeforeTheReturn) {
  TestSupport::LogCapture capture(2);
  PublisherHost host;
  host.Scheduled();
  std::shared_ptr<PresetPublisher> publisher = host.Get(Window({Slot(1, 0, "cancel"), Slot(1, 8, "day")}));
  ASSERT_NE(publisher, nullptr);
  // The messages are read without waiting, so the cancel request was sent inside the call.
  const std::vector<Vum::ControlMessage> messages = host.messages.Messages();
  ASSERT_EQ(messages.size(), 1u);
  // The message is addressed to the process root from the context, not to the key under which
  // presets are published.
  EXPECT_EQ(messages[0].ActivityId, kRoot);
  EXPECT_EQ(messages[0].Kind, 1u);
  EXPECT_EQ(messages[0].Target, Common::Guid());
  ASSERT_NE(messages[0].Payload, nullptr);
  // GetValueOr gives a pointer to the payload's error, or null when the payload is of another
  // type, hence the check before it is used.
  const Common::Error* reason = Lyx::Util::GetValueOr<Common::Error>(*messages[0].Payload, nullptr);
  ASSERT_NE(reason, nullptr);
  EXPECT_THAT(*reason, HasCode(0x0135004Cu));
  EXPECT_EQ(reason->GetText(), u"The activity was cancelled by its task execution window.");
  EXPECT_STREQ(reason->GetLocation().function, "CancelActivity");
  EXPECT_THAT(reason->GetLocation().file, ::testing::EndsWith("preset_publisher.cpp"));
  // The reason is a chain of exactly two errors: the outer says what happened, the inner says why,
  // and the inner has no further reason.
  const Common::Error inner = reason->GetReason();
  EXPECT_THAT(inner, HasCode(0x01350051u));
  EXPECT_EQ(inner.GetText(),
            u"The scheduled run falls into a time slot in which the task execution window does not let it run.");
  EXPECT_STREQ(inner.GetLocation().function, "CancelActivity");
  EXPECT_TRUE(inner.GetReason().IsSuccess());

  // The cancelled run publishes no preset, although the slot's id is logged.
  EXPECT_EQ(host.Writes(), 0u);
  EXPECT_EQ(LinesWith(capture, "current preset is"),
            (std::vector<std::string>{"Task execution window: current preset is cancel"}));
  // No timer: nothing is evaluated afterwards, also when the window would change.
  host.clock.Set(kMondayDay);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // The single read is the evaluation inside the request. No timer was started, so "day" is not
  // picked up even though the clock has moved there.
  EXPECT_EQ(host.clock.Reads(), 1);
  EXPECT_EQ(host.Writes(), 0u);
}

TEST(PresetPublisher, TheCancelRequestsAnswerIsNotLookedAt) {
  PublisherHost host;
  host.Scheduled();
  // Sending fails, yet the request returns a publisher and does not throw; the message was still
  // sent once.
  host.messages.SetSendError(Common::Error(0x00770001, u"refused", COMMON_ERROR_LOCATION()));
  EXPECT_NE(host.Get(Window({Slot(1, 0, "cancel")})), nullptr);
  EXPECT_EQ(host.messages.Messages().size(), 1u);
}

// Only the exact text "Scheduled" makes a run scheduled; an absent mode, another word or lower
// case does not. At Monday 07:00 the lookup is in the 06:00 cancel slot, steps back over the one
// at 00:00 and reaches Sunday's "day".
TEST(PresetPublisher, ARunNotScheduledGetsTheFallbackOfACancelSlot) {
  struct Case {
    const char* name;
    std::unique_ptr<Lyx::Construction::Unit> (*start_mode)();
  };
  const Case cases[] = {
      {"no start mode", [] { return std::unique_ptr<Lyx::Construction::Unit>(); }},
      {"another start mode", [] { return Factory().CreateString(u"Manual"); }},
      {"the start mode in lower case", [] { return Factory().CreateString(u"scheduled"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PublisherHost host;
    host.SetStartMode(c.start_mode());
    std::shared_ptr<PresetPublisher> publisher =
        host.Get(Window({Slot(0, 0, "day"), Slot(1, 0, "cancel"), Slot(1, 6, "cancel")}));
    EXPECT_TRUE(host.Holds(kDay));
    EXPECT_TRUE(host.messages.Messages().empty());
  }
}

TEST(PresetPublisher, AStartModeThatIsNotTextFailsTheRequest) {
  PublisherHost host;
  // A number where text is expected is an error and is not treated as an absent mode, unlike the
  // null used further down.
  host.SetStartMode(Factory().CreateDWord(1));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { host.Get(Window()); }), HasCode(0xfa0018u));
  EXPECT_TRUE(host.Presets().empty());
  // Nothing was registered and the table's lock is free.
  host.SetStartMode(nullptr);
  const std::shared_ptr<PresetPublisher> publisher = host.Get(Window());
  // The second request uses the same key, so an entry left in the table or a lock still held by
  // the failed one would show here.
  EXPECT_NE(publisher, nullptr);
  EXPECT_TRUE(host.Holds(kNight));
}

TEST(PresetPublisher, TheFirstPresetOfARepeatedIdIsPublished) {
  PublisherHost host;
  // The id "night" occurs three times with priorities 7, 1 and 9; the first match is published, so
  // the order of the presets matters.
  std::shared_ptr<PresetPublisher> publisher =
      host.Get(Window({}, {MakePreset("night", 7, 0, 10), kNight, MakePreset("night", 9, 0, 90)}));
  EXPECT_TRUE(host.Holds(MakePreset("night", 7, 0, 10)));
}

TEST(PresetPublisher, AnIdWithoutAPresetPublishesTheDefaults) {
  struct Case {
    const char* name;
    std::vector<TaskExecutionWindowTimetableItem> timetable;
    bool scheduled;
  };
  // The first id has no preset. The second is a cancel slot in a run that is not scheduled, whose
  // fallback id is missing from the presets too.
  const Case cases[] = {
      {"an id named only in the timetable", {Slot(1, 0, "unknown")}, false},
      {"the fallback without a preset of its name", {Slot(1, 0, "cancel")}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PublisherHost host;
    std::shared_ptr<PresetPublisher> publisher = host.Get(Window(c.timetable));
    // The published id is empty as well: the default preset is written whole, without the
    // timetable's id filled in.
    EXPECT_TRUE(host.Holds(MakePreset("", 3, 0, 100)));
  }
}

TEST(PresetPublisher, AFailedFirstEvaluationFailsTheRequestAndRegistersNothing) {
  PublisherHost host;
  const Common::Error offline(0x00fc0007, u"store offline", COMMON_ERROR_LOCATION());
  // This object must be present for the count to fit. Without it there would be no removal, the
  // write would be the first registration, and the failure set for the second would not hit it.
  host.store.Put(CurrentPresetObject(kKey, kDay));
  // The first registration is the removal of the object left behind, the second the write.
  host.store.FailNth(Kind::kRegister, 2, offline);
  // The job that met the failure may add its own description around it.
  EXPECT_TRUE(Async::ChainHoldsCode(ExpectThrows<Common::Error>([&] { host.Get(Window()); }), 0x00fc0007u));
  // The old object is gone even though the request failed, because its removal comes before the
  // first evaluation.
  EXPECT_TRUE(host.Presets().empty());
  const int reads = host.clock.Reads();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // A failed request leaves no timer behind, so the count of reads stands still.
  EXPECT_EQ(host.clock.Reads(), reads);
  std::shared_ptr<PresetPublisher> publisher = host.Get(Window());
  ASSERT_NE(publisher, nullptr);
  EXPECT_TRUE(host.Holds(kNight));
}

TEST(PresetPublisher, AFailedDeleteBeforeTheStartFailsTheRequest) {
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    PublisherHost host;
    host.store.FailNext(Kind::kReport, Common::Error(0x00fc0007, u"store offline", COMMON_ERROR_LOCATION()));
    TaskExecutionWindowConfigurationEx window = Window();
    window.Enabled = enabled;
    EXPECT_TRUE(Async::ChainHoldsCode(ExpectThrows<Common::Error>([&] { host.Get(window); }), 0x00fc0007u));
    // The clock was not read, which shows that the deletion comes before any evaluation. A
    // disabled window needs the deletion as well and so fails in the same way.
    EXPECT_EQ(host.clock.Reads(), 0);
  }
}

TEST(PresetPublisher, ALaterEvaluationThatFailsIsTracedAndTheLast) {
  TestSupport::TraceRecorder traces;
  PublisherHost host;
  std::shared_ptr<PresetPublisher> publisher = host.Get(Window());
  ASSERT_TRUE(host.Holds(kNight));
  // Armed before the clock moves: evaluations in the unchanged slot write nothing, so the failure
  // waits for the write of "day".
  host.store.FailNext(Kind::kReport, Common::Error(0x00fc0007, u"store offline", COMMON_ERROR_LOCATION()));
  host.clock.Set(kMondayDay);
  auto traced = [&] {
    for (const TestSupport::TracedError& traced : traces.Errors()) {
      // The expected code may sit below errors added by the store's jobs, so the whole chain is
      // searched and not just the outer error.
      if (traced.level == 4 && Async::ChainHoldsCode(traced.error, 0x00fc0007u)) return true;
    }
    return false;
  };
  ASSERT_TRUE(Eventually(traced));
  const int reads = host.clock.Reads();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // The failure has no caller to go to. It is traced, the evaluations end, and the last preset
  // written stays in the store.
  EXPECT_EQ(host.clock.Reads(), reads);
  EXPECT_TRUE(host.Holds(kNight));
  publisher.reset();
  // Releasing the publisher still deletes its object, also after its evaluations have ended.
  EXPECT_TRUE(host.Presets().empty());
}

TEST(PresetPublisher, AFailedDeleteAtTheReleaseIsLogged) {
  TestSupport::LogCapture capture(2);
  PublisherHost host;
  std::shared_ptr<PresetPublisher> publisher = host.Get(Window());
  ASSERT_TRUE(host.Holds(kNight));
  // Nothing is written while the clock stands still, so the failure meets the deletion made by the
  // release.
  host.store.FailNext(Kind::kReport, Common::Error(0x00fc0007, u"store offline", COMMON_ERROR_LOCATION()));
  publisher.reset();
  // The failed deletion leaves the object behind; the release reports this in the log and does not
  // throw.
  EXPECT_TRUE(host.Holds(kNight));
  const std::vector<std::string> lines = LinesWith(capture, "failed to delete");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "Task execution window: failed to delete current preset 11111111-2222-3333-4444-555555555555 from ZUD");
  for (const std::string& line : capture.Lines()) {
    if (line.find("failed to delete") != std::string::npos) {
      // The raw line starts with its level, here 4, while the notices about presets are captured
      // in a test that sets 2.
      EXPECT_THAT(line, ::testing::StartsWith("4 "));
    }
  }
  // The release went through: a new request makes a new publisher.
  host.clock.Set(kMondayDay);
  const std::shared_ptr<PresetPublisher> again = host.Get(Window());
  EXPECT_NE(again, nullptr);
  // The new request first removes the leftover "night" object, so "day" is the single object
  // afterwards.
  EXPECT_TRUE(host.Holds(kDay));
}

// Releases of one key's publisher race its 1 ms evaluations, each of which writes, and new
// requests: once every holder has let go, nothing is evaluated or written and no object is
// left.
TEST(PresetPublisherConcurrency, ReleasesRaceEvaluationsAndRequests) {
  PublisherHost host;
  std::atomic<int> reads{0};
  std::atomic<int> created{0};
  // Every read moves the clock between two slots, so each evaluation writes.
  auto schedule = [&] {
    // Each schedule has its own counter, shared with its function object because the publisher may
    // use it after this lambda has returned. The first read gives 9:00 and "day", the second 7:00
    // and "night", and so on.
    auto flip = std::make_shared<std::atomic<unsigned>>(0);
    return PublisherSchedule{[&reads, flip] {
                               ++reads;
                               const unsigned hour = (++*flip % 2 == 0) ? 7 : 9;
                               return Common::DateTime(Common::DateTime::kLocal,
                                                       {.year = 2026, .month = 12, .day = 28,
                                                        .hour = static_cast<int32_t>(hour)});
                             },
                             1};
  };
  std::vector<std::thread> holders;
  for (int t = 0; t < 4; ++t) {
    holders.emplace_back([&, t] {
      for (int round = 0; round < 40; ++round) {
        // Another thread's publisher may read the clock between the two looks, so `created` is a
        // rough sign and not an exact count; the test asks only that it is above zero.
        const int before = reads;
        // The result may be null when the request meets a release in progress, and it is not used
        // beyond being held and reset.
        std::shared_ptr<PresetPublisher> held = GetPresetPublisher(host.context, kKey, Window(), schedule());
        if (reads != before) ++created;
        // The holding time runs through 0, 200, 400, 600 and 800 microseconds, shifted by the
        // thread's number, so releases fall before, during and after the 1 ms evaluations.
        std::this_thread::sleep_for(std::chrono::microseconds(200 * ((round + t) % 5)));
        held.reset();
      }
    });
  }
  for (std::thread& holder : holders) holder.join();
  EXPECT_GT(created, 0);
  host.store.WaitIdle();
  EXPECT_TRUE(host.Presets().empty());
  // Taken after all holders have joined and the store is idle, so any later rise in writes or
  // reads would come from a timer that outlived its publisher. The 30 ms below are thirty periods.
  const size_t writes = host.Writes();
  const int settled = reads;
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(reads, settled);
  EXPECT_EQ(host.Writes(), writes);
  EXPECT_TRUE(host.Presets().empty());
}

}  // namespace
