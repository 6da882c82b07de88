// The preset in force at a point of the week, over literal timetables.
#include "enterprise/managers/vesk/backupers/task_execution_window/current_preset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using ConfigurationManagement::TaskExecutionWindowTimetableItem;
using Vesk::Backup::TaskExecutionWindow::ItemStartsAtOrBefore;
using Vesk::Backup::TaskExecutionWindow::SelectCurrentPreset;
using Vesk::Backup::TaskExecutionWindow::TimetableItemLess;
using Vesk::Backup::TaskExecutionWindow::WeekTime;
using Vesk::Backup::TaskExecutionWindow::WeekTimeOf;

// Checks how a point of the week is turned into a preset id by looking up a sorted timetable of
// slot starts. A slot counts from its start until the next slot's start, and a time before the
// first slot belongs to the week's last one. The id "cancel" is returned as it stands for a
// scheduled run, while other runs walk back to the nearest slot with a different id. The ordering
// functions and the conversion from a local time, on which the lookup depends, are tested on their
// own below. Days count from Sunday as 0.
enum Day : uint32_t { kSunday, kMonday, kTuesday, kWednesday, kThursday, kFriday, kSaturday };

// A slot starting on `day` at hour:minute:second; its end is 01:00:00 later on paper only.
TaskExecutionWindowTimetableItem Slot(uint32_t day, uint8_t hour, uint8_t minute, uint8_t second, const char* id) {
  TaskExecutionWindowTimetableItem item;
  item.DayOfWeek = day;
  item.StartTime.Hour = hour;
  item.StartTime.Minute = minute;
  item.StartTime.Second = second;
  // The modulo keeps the end hour within 0 to 23: a slot at 23:00 ends at hour 0.
  item.EndTime.Hour = static_cast<uint8_t>((hour + 1) % 24);
  item.EndTime.Minute = minute;
  item.EndTime.Second = second;
  item.PresetId = id;
  return item;
}

// One lookup and its expected id. The timetable must already be in the order of TimetableItemLess,
// since the cases hand it straight to the lookup.
struct SelectionCase {
  const char* name;
  std::vector<TaskExecutionWindowTimetableItem> timetable;  // sorted
  WeekTime time;
  bool scheduled;
  const char* expected;
};

TEST(CurrentPreset, SelectsTheSlotThatStartedLast) {
  const std::vector<TaskExecutionWindowTimetableItem> two = {Slot(kSunday, 0, 0, 0, "a"), Slot(kMonday, 8, 0, 0, "b")};
  const std::vector<TaskExecutionWindowTimetableItem> weekdays = {
      Slot(kMonday, 8, 0, 0, "b"), Slot(kWednesday, 12, 0, 0, "c"), Slot(kFriday, 18, 0, 0, "a")};
  const std::vector<TaskExecutionWindowTimetableItem> seconds = {Slot(kMonday, 8, 0, 0, "a"),
                                                                 Slot(kMonday, 8, 0, 30, "b")};
  // With no other slot to walk back to, a run that is not scheduled gets "high", an id that stands
  // nowhere in this timetable.
  const std::vector<TaskExecutionWindowTimetableItem> only_cancel = {Slot(kWednesday, 9, 0, 0, "cancel")};
  // Tuesday 12:00 falls into the 06:00 cancel slot; the walk goes back over Monday 18:00, also
  // cancel, and stops at Monday 08:00, giving "a".
  const std::vector<TaskExecutionWindowTimetableItem> cancel_evening = {
      Slot(kMonday, 8, 0, 0, "a"), Slot(kMonday, 18, 0, 0, "cancel"), Slot(kTuesday, 6, 0, 0, "cancel")};
  // Sunday 10:00 falls into the first slot, which is cancel; the step back goes round to Saturday
  // 20:00 and gives "c".
  const std::vector<TaskExecutionWindowTimetableItem> cancel_first = {
      Slot(kSunday, 0, 0, 0, "cancel"), Slot(kWednesday, 0, 0, 0, "b"), Slot(kSaturday, 20, 0, 0, "c")};
  // The comparison with "cancel" is exact, so other capitals or a trailing blank make an ordinary
  // id that is returned unchanged.
  const std::vector<TaskExecutionWindowTimetableItem> near_cancel = {
      Slot(kMonday, 0, 0, 0, "a"), Slot(kMonday, 8, 0, 0, "Cancel"), Slot(kTuesday, 8, 0, 0, "cancel "),
      Slot(kWednesday, 8, 0, 0, "CANCEL")};
  TaskExecutionWindowTimetableItem long_slot = Slot(kMonday, 8, 0, 0, "a");
  long_slot.EndTime.Hour = 9;
  // The first slot ends at 09:00 and the second starts on Tuesday, yet Monday 10:00 still gives
  // "a": gaps between slots do not exist for the lookup.
  const std::vector<TaskExecutionWindowTimetableItem> ended = {long_slot, Slot(kTuesday, 0, 0, 0, "b")};

  const SelectionCase cases[] = {
      {"a second before the second slot", two, {kMonday, 7, 59, 59}, false, "a"},
      {"the second slot's first second", two, {kMonday, 8, 0, 0}, false, "b"},
      {"the week's last second", two, {kSaturday, 23, 59, 59}, false, "b"},
      {"the week's first second", two, {kSunday, 0, 0, 0}, false, "a"},
      {"before the week's first slot: the week wraps", weekdays, {kSunday, 12, 0, 0}, false, "a"},
      {"a second before the week's first slot", weekdays, {kMonday, 7, 59, 59}, false, "a"},
      {"between two slots", weekdays, {kThursday, 0, 0, 0}, false, "c"},
      {"seconds are compared last", seconds, {kMonday, 8, 0, 15}, false, "a"},
      {"the later seconds' slot", seconds, {kMonday, 8, 0, 30}, false, "b"},
      {"a later minute with fewer seconds", seconds, {kMonday, 8, 1, 0}, false, "b"},
      {"only cancel, not scheduled", only_cancel, {kWednesday, 10, 0, 0}, false, "high"},
      {"only cancel, not scheduled, before it", only_cancel, {kMonday, 10, 0, 0}, false, "high"},
      {"only cancel, scheduled", only_cancel, {kWednesday, 10, 0, 0}, true, "cancel"},
      {"two cancel slots back", cancel_evening, {kTuesday, 12, 0, 0}, false, "a"},
      {"two cancel slots back, scheduled", cancel_evening, {kTuesday, 12, 0, 0}, true, "cancel"},
      {"the walk back wraps to the week's last slot", cancel_first, {kSunday, 10, 0, 0}, false, "c"},
      {"the walk back wraps, scheduled", cancel_first, {kSunday, 10, 0, 0}, true, "cancel"},
      {"another letter case is an ordinary id", near_cancel, {kMonday, 9, 0, 0}, false, "Cancel"},
      {"a trailing blank is an ordinary id", near_cancel, {kTuesday, 9, 0, 0}, false, "cancel "},
      {"capitals are an ordinary id", near_cancel, {kWednesday, 9, 0, 0}, true, "CANCEL"},
      {"the end time has no effect", ended, {kMonday, 10, 0, 0}, false, "a"},
      {"an empty timetable", {}, {kMonday, 10, 0, 0}, false, ""},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SelectCurrentPreset(c.time, c.timetable, c.scheduled), c.expected);
  }
}

TEST(CurrentPreset, OrdersSlotsByDayHourMinuteSecond) {
  // Stored second, minute, hour; compared hour, minute, second.
  std::vector<TaskExecutionWindowTimetableItem> timetable = {
      Slot(kTuesday, 0, 0, 0, "tuesday"),  Slot(kMonday, 1, 0, 0, "one"),     Slot(kMonday, 0, 59, 59, "late"),
      Slot(kMonday, 0, 59, 0, "minute"),   Slot(kSunday, 23, 59, 59, "sun"), Slot(kMonday, 0, 0, 59, "seconds")};
  // Monday's starts must come out as 00:00:59, 00:59:00, 00:59:59, 01:00:00. Comparing the fields
  // in their stored order, seconds first, would put 01:00:00 ahead of 00:00:59.
  std::sort(timetable.begin(), timetable.end(), TimetableItemLess);
  std::vector<std::string> order;
  for (const auto& item : timetable) order.push_back(item.PresetId);
  EXPECT_EQ(order, (std::vector<std::string>{"sun", "seconds", "minute", "late", "one", "tuesday"}));

  // Slots with the same start are equivalent whatever their ids, as std::sort needs a strict
  // ordering.
  EXPECT_FALSE(TimetableItemLess(Slot(kMonday, 8, 0, 0, "a"), Slot(kMonday, 8, 0, 0, "b")));
  EXPECT_TRUE(ItemStartsAtOrBefore(Slot(kMonday, 8, 0, 0, "a"), WeekTime{kMonday, 8, 0, 0}));
  EXPECT_FALSE(ItemStartsAtOrBefore(Slot(kMonday, 8, 0, 1, "a"), WeekTime{kMonday, 8, 0, 0}));
  // 59 seconds is more than 0, but the earlier minute decides first.
  EXPECT_TRUE(ItemStartsAtOrBefore(Slot(kMonday, 8, 0, 59, "a"), WeekTime{kMonday, 8, 1, 0}));
  EXPECT_FALSE(ItemStartsAtOrBefore(Slot(kTuesday, 0, 0, 0, "a"), WeekTime{kMonday, 23, 59, 59}));
}

TEST(CurrentPreset, ReadsTheWeekTimeOfALocalTime) {
  // 2026-12-28 is a Monday; the milliseconds are dropped.
  const Common::DateTime monday(Common::DateTime::kLocal, {.year = 2026, .month = 12, .day = 28, .hour = 7, .minute = 59,
                                                           .second = 59, .nanoseconds = 999000000});
  ASSERT_TRUE(monday.IsValid());
  const WeekTime time = WeekTimeOf(monday);
  EXPECT_EQ(time.day, 1u);
  EXPECT_EQ(time.hour, 7u);
  EXPECT_EQ(time.minute, 59u);
  EXPECT_EQ(time.second, 59u);
  const std::vector<TaskExecutionWindowTimetableItem> two = {Slot(kSunday, 0, 0, 0, "a"), Slot(kMonday, 8, 0, 0, "b")};
  // 07:59:59.999 must still be in Sunday's slot; rounding up to 08:00:00 would select "b".
  EXPECT_EQ(SelectCurrentPreset(monday, two, false), "a");
  // 2027-01-02 is a Saturday, day 6, so the Monday slot is the last one started; the date also
  // crosses a year's end.
  const Common::DateTime saturday(Common::DateTime::kLocal, {.year = 2027, .month = 1, .day = 2, .hour = 23});
  EXPECT_EQ(SelectCurrentPreset(saturday, two, false), "b");
}

}  // namespace
