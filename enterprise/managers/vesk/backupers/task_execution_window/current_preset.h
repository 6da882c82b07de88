// Which preset of a weekly timetable is in force at a local time: the slot that started last,
// the week wrapping from Saturday to Sunday, with the fallbacks for "cancel".
//
//   std::sort(timetable.begin(), timetable.end(), TimetableItemLess);
//   std::string id = SelectCurrentPreset(Common::DateTime::NowLocal(), timetable, scheduled);
#pragma once
#include <span>
#include <string>

#include "core/common/time/datetime.h"
#include "enterprise/common/configuration/backup_configuration.h"

namespace Vesk::Backup::TaskExecutionWindow {

// The preset id of a slot in which a run must not go on.
inline constexpr char kCancelPresetId[] = "cancel";
// The id given to a run that is not scheduled when every slot of the week is "cancel".
inline constexpr char kHighPresetId[] = "high";

// A point of the week: day (0 Sunday .. 6 Saturday), hour, minute, second.
struct WeekTime {
  unsigned day = 0;
  unsigned hour = 0;
  unsigned minute = 0;
  unsigned second = 0;
};

// True when a's start (day, hour, minute, second) comes before b's. A strict weak order; the
// end time takes no part.
bool TimetableItemLess(const ConfigurationManagement::TaskExecutionWindowTimetableItem& a,
                       const ConfigurationManagement::TaskExecutionWindowTimetableItem& b);

// True when the item starts at or before `time`.
bool ItemStartsAtOrBefore(const ConfigurationManagement::TaskExecutionWindowTimetableItem& item, const WeekTime& time);

// The week time of a valid local time; fractions of a second are dropped.
WeekTime WeekTimeOf(const Common::DateTime& local_time);

// The PresetId of the last item of `timetable` (sorted by TimetableItemLess) that starts at or
// before `time`, or of its last item when none does. An id exactly "cancel" of a run that is
// not `scheduled_run` gives instead the id of the nearest earlier item that is not "cancel",
// wrapping round the week, or "high" when every item is "cancel". An empty timetable gives the
// empty id. Logarithmic, plus the walk back over "cancel" items.
std::string SelectCurrentPreset(const WeekTime& time,
                                std::span<const ConfigurationManagement::TaskExecutionWindowTimetableItem> timetable,
                                bool scheduled_run);
// The same at a valid local time.
std::string SelectCurrentPreset(const Common::DateTime& now,
                                std::span<const ConfigurationManagement::TaskExecutionWindowTimetableItem> timetable,
                                bool scheduled_run);

}  // namespace Vesk::Backup::TaskExecutionWindow
