// A schedule holding an object of each of the 35 alarm, condition and calendar classes, every
// field unlike its default, and a null element in each list.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "core/common/guid.h"
#include "enterprise/generated/schedule_common.h"

namespace FilledSchedule {

// Builds one large Schedule in memory for tests that need each alarm, condition and calendar class
// at least once. EveryClass fills the schedule's own fields, then appends alarms and conditions in
// a fixed order; TimeAlarmWith wraps a calendar in a filled time alarm, since calendars are
// reached only through such an alarm. GuidOf makes recognisable ids by repeating one byte sixteen
// times, so the result looks the same in whatever order the bytes are read. The list order is part
// of the result, so a test that compares positions depends on it.
inline Common::Guid GuidOf(uint8_t n) {
  std::array<uint8_t, 16> bytes{};
  bytes.fill(n);
  return Common::Guid::FromBytes(bytes);
}

// A time alarm with every field set and `calendar`.
inline std::shared_ptr<ScheduleManagement::TimeAlarm> TimeAlarmWith(
    std::shared_ptr<ScheduleManagement::Calendar> calendar) {
  auto alarm = std::make_shared<ScheduleManagement::TimeAlarm>();
  alarm->OnceADayFlag = true;
  alarm->MachineWake = true;
  alarm->RunLater = true;
  alarm->UtcBasedSettings = true;
  // Dates are given day first, as 31, 12, 2099 in the next line shows; this one is 1 February
  // 2024.
  alarm->BeginDate = {1, 2, 2024};
  alarm->EndDate = {31, 12, 2099};
  alarm->Calendar = std::move(calendar);
  // The hour comes last: 23 here, and 22 in the nested time of RepeatAtDay, where the two 59s
  // cannot be hours.
  alarm->StartTime = {10, 20, 23};
  alarm->RepeatAtDay = {900, {59, 59, 22}};
  alarm->StartTimeDelay = 300;
  alarm->SkipOccurrences = 2;
  alarm->Distribution = {true, 60, 3};
  return alarm;
}

inline ScheduleManagement::Schedule EveryClass() {
  using namespace ScheduleManagement;
  Schedule s;
  // A default schedule has -1 for MaxDelayPeriod, 2 for WaitActionType and true for
  // PreventFromSleeping, so 3600, 1 and false below can be told from fields that were never set.
  s.MaxDelayPeriod = 3600;
  s.WaitActionType = 1;
  s.RetryPeriod = 600;
  s.MaxRetries = 5;
  s.Unique = true;
  s.PreventFromSleeping = false;
  s.Type = 4;

  auto daily = std::make_shared<DailyCalendar>();
  daily->DayInterval = 3;
  // Seven more time alarms follow further down, one for each remaining calendar class; they differ
  // from this one only in the calendar.
  s.Alarms.push_back(TimeAlarmWith(daily));
  auto logon = std::make_shared<LogonAlarm>();
  logon->Sid = u"S-1-5-21-1";
  logon->SessType = ST_GROUP;
  s.Alarms.push_back(logon);
  auto logoff = std::make_shared<LogoffAlarm>();
  logoff->Sid = u"S-1-5-21-2";
  logoff->SessType = ST_ANY_USER;
  logoff->OnceADayFlag = true;
  s.Alarms.push_back(logoff);
  s.Alarms.push_back(std::make_shared<StartupAlarm>());
  auto shutdown = std::make_shared<ShutdownAlarm>();
  shutdown->OnceADayFlag = true;
  s.Alarms.push_back(shutdown);
  s.Alarms.push_back(std::make_shared<RebootAlarm>());
  // The null sits at index 6 with objects on both sides, so code that stops at a null element
  // would lose the alarms after it.
  s.Alarms.push_back(nullptr);
  s.Alarms.push_back(std::make_shared<PowerOffAlarm>());
  auto space = std::make_shared<SpaceChangeAlarm>();
  // The first size needs more than 32 bits. The second key lies outside the basic plane and takes
  // two UTF-16 units, so handling that works unit by unit can break it.
  space->volMap = {{u"C:", 1ull << 40}, {u"\U0001F600", 7}};
  s.Alarms.push_back(space);
  auto finished = std::make_shared<TimeSinceTaskFinishedAlarm>();
  finished->Criteria = TASK_RESULT_NOT_SIGNIFICANT;
  finished->IntervalInSeconds = 86400;
  finished->TID = GuidOf(0x11);
  s.Alarms.push_back(finished);
  auto policy_backup = std::make_shared<TimeSinceLastPolicyBackupAlarm>();
  policy_backup->PolicyID = GuidOf(0x22);
  policy_backup->IntervalInSeconds = 7200;
  s.Alarms.push_back(policy_backup);
  auto once = std::make_shared<OnceAlarm>();
  // 2028 is a leap year, so 29 February is a real date.
  once->StartDate = {29, 2, 2028};
  once->StartTime = {1, 2, 3};
  once->MachineWake = true;
  s.Alarms.push_back(once);
  auto install = std::make_shared<ApplicationInstallAlarm>();
  install->WhenInstall = 2;
  s.Alarms.push_back(install);
  auto event_log = std::make_shared<EventLogMessageAlarm>();
  event_log->EventLogName = u"Application";
  event_log->EventSource = u"Backup";
  event_log->EventId = 1001;
  event_log->EventType = EL_AUDIT_FAILURE;
  s.Alarms.push_back(event_log);
  auto custom = std::make_shared<CustomAlarm>();
  custom->CustomAlarmType = 9;
  // The bytes include a zero and two values above 0x7f, so treating them as text or as a
  // zero-terminated string would change them.
  custom->ActivationExpression = {0, 1, 0xfe, 0xff};
  s.Alarms.push_back(custom);

  auto weekly = std::make_shared<WeeklyCalendar>();
  weekly->WeekInterval = 2;
  // 0x41 sets bits 0 and 6, the two ends of a seven-bit mask.
  weekly->Days = 0x41;
  s.Alarms.push_back(TimeAlarmWith(weekly));
  auto monthly_date = std::make_shared<MonthlyDate>();
  // Bits 0 and 31 are set; the top bit makes the value negative if it passes through a signed
  // 32-bit integer.
  monthly_date->Days = 0x80000001;
  // Sixteen bits are set here, while the other full month masks in this function use 0xFFF, which
  // is twelve.
  monthly_date->Months = 0xFFFF;
  s.Alarms.push_back(TimeAlarmWith(monthly_date));
  auto day_of_week = std::make_shared<MonthlyDayOfWeek>();
  day_of_week->Days = 0x7F;
  day_of_week->Weeks = 0x1F;
  day_of_week->Months = 0xFFF;
  s.Alarms.push_back(TimeAlarmWith(day_of_week));
  auto periodic = std::make_shared<MonthlyPeriodicDatePeriodic>();
  periodic->Months = 3;
  periodic->Days = 15;
  s.Alarms.push_back(TimeAlarmWith(periodic));
  auto mask = std::make_shared<MonthlyPeriodicDateMask>();
  mask->Months = 0xFFF;
  mask->Days = 0x7FFFFFFF;
  s.Alarms.push_back(TimeAlarmWith(mask));
  auto periodic_day_of_week = std::make_shared<MonthlyPeriodicDayOfWeek>();
  periodic_day_of_week->Months = 2;
  periodic_day_of_week->Days = 0x7F;
  periodic_day_of_week->Weeks = 0x10;
  s.Alarms.push_back(TimeAlarmWith(periodic_day_of_week));
  auto mask_periodic = std::make_shared<MonthlyMaskDatePeriodic>();
  // 0x555 sets bits 0, 2, 4, 6, 8 and 10, so a mask shifted by one place would not match.
  mask_periodic->Months = 0x555;
  mask_periodic->Days = 10;
  s.Alarms.push_back(TimeAlarmWith(mask_periodic));

  s.Conditions.push_back(std::make_shared<OnceADayCondition>());
  s.Conditions.push_back(std::make_shared<AllUsersIdleCondition>());
  auto destination = std::make_shared<DestinationAvailableCondition>();
  destination->HostName = u"nas.example";
  destination->Port = 445;
  s.Conditions.push_back(destination);
  auto window = std::make_shared<TimeIntervalCondition>();
  window->UtcBasedSettings = true;
  window->IntervalInSeconds = 3600;
  window->StartTime = {0, 30, 1};
  window->DaysDisabled = 0x41;
  window->IsInvertedInterval = true;
  s.Conditions.push_back(window);
  // As in the alarm list, the null stands between objects, here at index 4.
  s.Conditions.push_back(nullptr);
  s.Conditions.push_back(std::make_shared<AllLoggedOffCondition>());
  auto condition_backup = std::make_shared<TimeSinceLastPolicyBackupCondition>();
  condition_backup->PolicyID = GuidOf(0x33);
  condition_backup->IntervalInSeconds = 60;
  s.Conditions.push_back(condition_backup);
  s.Conditions.push_back(std::make_shared<OnceInLifeCondition>());
  s.Conditions.push_back(std::make_shared<PowerCablePluggedInCondition>());
  auto battery = std::make_shared<BatteryLevelEnoughCondition>();
  battery->DemandedPercent = 40;
  s.Conditions.push_back(battery);
  auto ranges = std::make_shared<IPRangesMatchedCondition>();
  ranges->IPRanges = {u"10.0.0.0/8", u"192.168.0.0/16"};
  ranges->Inverted = true;
  s.Conditions.push_back(ranges);
  auto banned = std::make_shared<NotOnBannedWiFiCondition>();
  banned->BannedWiFis = u"cafe";
  s.Conditions.push_back(banned);
  s.Conditions.push_back(std::make_shared<NotOnMeteredConnectionCondition>());
  auto allowed = std::make_shared<OnAllowedWiFiCondition>();
  allowed->AllowedWiFis = u"office";
  s.Conditions.push_back(allowed);
  // The lists hold shared pointers, so a copy of the returned schedule shares its alarms and
  // conditions; changing one through the copy changes the original too.
  return s;
}

}  // namespace FilledSchedule
