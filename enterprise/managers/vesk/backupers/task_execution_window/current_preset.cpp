// The preset in force at a point of the week.
#include "enterprise/managers/vesk/backupers/task_execution_window/current_preset.h"

#include <algorithm>
#include <tuple>

namespace Vesk::Backup::TaskExecutionWindow {
namespace {

using Item = ConfigurationManagement::TaskExecutionWindowTimetableItem;

// Day, hour, minute, second: the stored order of a time of day is second, minute, hour.
std::tuple<unsigned, unsigned, unsigned, unsigned> StartKey(const Item& item) {
  return {item.DayOfWeek, item.StartTime.Hour, item.StartTime.Minute, item.StartTime.Second};
}

bool IsCancel(const std::string& id) { return id == kCancelPresetId; }

}  // namespace

bool TimetableItemLess(const Item& a, const Item& b) { return StartKey(a) < StartKey(b); }

bool ItemStartsAtOrBefore(const Item& item, const WeekTime& time) {
  return StartKey(item) <= std::make_tuple(time.day, time.hour, time.minute, time.second);
}

WeekTime WeekTimeOf(const Common::DateTime& local_time) {
  return WeekTime{static_cast<unsigned>(local_time.GetDayOfWeek()), static_cast<unsigned>(local_time.GetHour()),
                  static_cast<unsigned>(local_time.GetMinute()), static_cast<unsigned>(local_time.GetSecond())};
}

std::string SelectCurrentPreset(const WeekTime& time, std::span<const Item> timetable, bool scheduled_run) {
  if (timetable.empty()) return std::string();
  const auto after = std::partition_point(timetable.begin(), timetable.end(),
                                          [&](const Item& item) { return ItemStartsAtOrBefore(item, time); });
  // Before the week's first slot the last one of the week before is in force.
  const size_t in_force = after == timetable.begin() ? timetable.size() - 1 : (after - timetable.begin()) - 1;
  const std::string& id = timetable[in_force].PresetId;
  if (!IsCancel(id) || scheduled_run) return id;
  for (size_t step = 1; step < timetable.size(); ++step) {
    const size_t earlier = (in_force + timetable.size() - step) % timetable.size();
    if (!IsCancel(timetable[earlier].PresetId)) return timetable[earlier].PresetId;
  }
  return kHighPresetId;
}

std::string SelectCurrentPreset(const Common::DateTime& now, std::span<const Item> timetable, bool scheduled_run) {
  return SelectCurrentPreset(WeekTimeOf(now), timetable, scheduled_run);
}

}  // namespace Vesk::Backup::TaskExecutionWindow
