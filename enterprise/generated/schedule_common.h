// The schedule of a task and what it is made of: times of day, dates, the calendar, alarm and
// condition families with their field tables, the three enumerations written by name, and the
// schedule record with its alarm and condition lists.
//
//   ScheduleManagement::Schedule schedule;
//   schedule.Alarms.push_back(std::make_shared<ScheduleManagement::StartupAlarm>());
//   auto unit = Lyx::Serialization::SerializeToUnit(schedule, factory);   // under "Root", module 7
//
// Alarms, conditions and calendars are held through shared pointers, so copies of a schedule
// share them; the writers never change them. Two values compare equal by class and fields,
// never by the pointers that hold them. Records are used by one thread at a time.
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/common/guid.h"
#include "enterprise/serialize/enum_names.h"
#include "enterprise/serialize/field_table.h"

namespace ScheduleManagement {

// The enumerations, each stored as a u32 and written as the name of its value.
enum TaskResultCriteria : uint32_t {
  TASK_RESULT_SUCCESS = 1,
  TASK_RESULT_FAILURE = 2,
  TASK_RESULT_NOT_SIGNIFICANT = 4,
};

enum SessionType : uint32_t {
  ST_ONE_USER = 1,
  ST_ANY_USER = 2,
  ST_GROUP = 4,
};

enum EventLogMessageType : uint32_t {
  EL_SUCCESS = 0,
  EL_ERROR = 1,
  EL_WARNING = 2,
  EL_INFORMATION = 4,
  EL_AUDIT_SUCCESS = 8,
  EL_AUDIT_FAILURE = 16,
};

struct TimeOfDay {
  uint8_t Second = 0;
  uint8_t Minute = 0;
  uint8_t Hour = 0;
};

struct Date {
  uint8_t Day = 0;
  uint8_t Month = 0;
  uint16_t Year = 0;
};

struct RepeatDuringDay {
  uint32_t TimeInterval = 0;
  ScheduleManagement::TimeOfDay EndTime;
};

struct TimeDistributionParameters {
  bool Enabled = false;
  uint32_t Interval = 0;
  uint32_t Method = 0;
};

// The three families. GetType gives the class's one-bit flag, unique within its family.
class Alarm {
 public:
  virtual uint32_t GetType() const = 0;
  virtual ~Alarm() = default;
  bool OnceADayFlag = false;
};

class Condition {
 public:
  virtual uint32_t GetType() const = 0;
  virtual ~Condition() = default;
};

class Calendar {
 public:
  virtual uint32_t GetType() const = 0;
  virtual ~Calendar() = default;
};

// A family member of `Base` with the flag `kFlag`.
template <typename Base, uint32_t kFlag>
class Kind : public Base {
 public:
  static constexpr uint32_t kType = kFlag;
  uint32_t GetType() const override { return kFlag; }
};

// Calendars.
struct DailyCalendar : Kind<Calendar, 0x1> {
  uint16_t DayInterval = 0;
};
struct WeeklyCalendar : Kind<Calendar, 0x2> {
  uint16_t WeekInterval = 0;
  uint8_t Days = 0;
};
struct MonthlyDate : Kind<Calendar, 0x4> {
  uint32_t Days = 0;
  uint16_t Months = 0;
};
struct MonthlyDayOfWeek : Kind<Calendar, 0x8> {
  uint8_t Days = 0;
  uint8_t Weeks = 0;
  uint16_t Months = 0;
};
struct MonthlyPeriodicDatePeriodic : Kind<Calendar, 0x10> {
  uint32_t Months = 0;
  uint32_t Days = 0;
};
struct MonthlyPeriodicDateMask : Kind<Calendar, 0x20> {
  uint32_t Months = 0;
  uint32_t Days = 0;
};
struct MonthlyPeriodicDayOfWeek : Kind<Calendar, 0x40> {
  uint32_t Months = 0;
  uint32_t Days = 0;
  uint8_t Weeks = 0;
};
struct MonthlyMaskDatePeriodic : Kind<Calendar, 0x80> {
  uint32_t Months = 0;
  uint32_t Days = 0;
};

// Alarms; each also carries the base's OnceADayFlag, which is no field of its table.
struct TimeAlarm : Kind<Alarm, 0x1> {
  bool MachineWake = false;
  bool RunLater = false;
  bool UtcBasedSettings = false;
  ScheduleManagement::Date BeginDate;
  ScheduleManagement::Date EndDate;
  // Null when the alarm has no calendar.
  std::shared_ptr<ScheduleManagement::Calendar> Calendar;
  ScheduleManagement::TimeOfDay StartTime;
  ScheduleManagement::RepeatDuringDay RepeatAtDay;
  uint32_t StartTimeDelay = 0;
  uint32_t SkipOccurrences = 0;
  ScheduleManagement::TimeDistributionParameters Distribution;
};
struct LogonAlarm : Kind<Alarm, 0x2> {
  std::u16string Sid;
  // 0 has no name: it is written as "0" after the unknown-value report.
  SessionType SessType{};
};
struct LogoffAlarm : Kind<Alarm, 0x4> {
  std::u16string Sid;
  SessionType SessType{};
};
struct StartupAlarm : Kind<Alarm, 0x8> {};
struct ShutdownAlarm : Kind<Alarm, 0x10> {};
struct RebootAlarm : Kind<Alarm, 0x20> {};
struct PowerOffAlarm : Kind<Alarm, 0x40> {};
struct SpaceChangeAlarm : Kind<Alarm, 0x80> {
  // Ordered by the texts' UTF-16 code units.
  std::map<std::u16string, uint64_t> volMap;
};
struct TimeSinceTaskFinishedAlarm : Kind<Alarm, 0x100> {
  TaskResultCriteria Criteria = TASK_RESULT_SUCCESS;
  uint32_t IntervalInSeconds = 0;
  Common::Guid TID;
};
struct TimeSinceLastPolicyBackupAlarm : Kind<Alarm, 0x200> {
  Common::Guid PolicyID;
  uint32_t IntervalInSeconds = 0;
};
struct OnceAlarm : Kind<Alarm, 0x400> {
  ScheduleManagement::Date StartDate;
  ScheduleManagement::TimeOfDay StartTime;
  bool MachineWake = false;
};
struct ApplicationInstallAlarm : Kind<Alarm, 0x800> {
  uint32_t WhenInstall = 0;
};
struct EventLogMessageAlarm : Kind<Alarm, 0x1000> {
  std::u16string EventLogName;
  std::u16string EventSource;
  uint32_t EventId = 0;
  EventLogMessageType EventType = EL_SUCCESS;
};
struct CustomAlarm : Kind<Alarm, 0x2000> {
  uint32_t CustomAlarmType = 0;
  std::vector<uint8_t> ActivationExpression;
};

// Conditions.
struct OnceADayCondition : Kind<Condition, 0x1> {};
struct AllUsersIdleCondition : Kind<Condition, 0x2> {};
struct DestinationAvailableCondition : Kind<Condition, 0x4> {
  std::u16string HostName;
  uint32_t Port = 0;
};
// A daily time window; also a plain field of other records.
struct TimeInterval {
  bool UtcBasedSettings = false;
  uint32_t IntervalInSeconds = 0;
  ScheduleManagement::TimeOfDay StartTime;
  uint8_t DaysDisabled = 0;
  bool IsInvertedInterval = false;
};
class TimeIntervalCondition : public Condition, public TimeInterval {
 public:
  static constexpr uint32_t kType = 0x8;
  uint32_t GetType() const override { return kType; }
};
struct AllLoggedOffCondition : Kind<Condition, 0x10> {};
struct TimeSinceLastPolicyBackupCondition : Kind<Condition, 0x20> {
  Common::Guid PolicyID;
  uint32_t IntervalInSeconds = 0;
};
struct OnceInLifeCondition : Kind<Condition, 0x40> {};
struct PowerCablePluggedInCondition : Kind<Condition, 0x100> {};
struct BatteryLevelEnoughCondition : Kind<Condition, 0x4000> {
  uint32_t DemandedPercent = 0;
};
struct IPRangesMatchedCondition : Kind<Condition, 0x10000> {
  std::vector<std::u16string> IPRanges;
  bool Inverted = false;
};
struct NotOnBannedWiFiCondition : Kind<Condition, 0x20000> {
  std::u16string BannedWiFis;
};
struct NotOnMeteredConnectionCondition : Kind<Condition, 0x40000> {};
struct OnAllowedWiFiCondition : Kind<Condition, 0x80000> {
  std::u16string AllowedWiFis;
};

// When a task starts: alarms, the conditions that must hold too, and the delay and retry
// settings. Written with WaitActionType after MaxRetries.
struct Schedule {
  std::list<std::shared_ptr<Alarm>> Alarms;
  std::list<std::shared_ptr<Condition>> Conditions;
  int64_t MaxDelayPeriod = -1;
  uint32_t WaitActionType = 2;
  int64_t RetryPeriod = 0;
  uint32_t MaxRetries = 0;
  bool Unique = false;
  bool PreventFromSleeping = true;
  uint32_t Type = 0;
};

}  // namespace ScheduleManagement

template <>
struct Serialization::EnumTable<ScheduleManagement::TaskResultCriteria> {
  static constexpr const char* kTypeName = "TaskResultCriteria";
  static constexpr EnumName kNames[] = {
      {ScheduleManagement::TASK_RESULT_SUCCESS, "TASK_RESULT_SUCCESS"},
      {ScheduleManagement::TASK_RESULT_FAILURE, "TASK_RESULT_FAILURE"},
      {ScheduleManagement::TASK_RESULT_NOT_SIGNIFICANT, "TASK_RESULT_NOT_SIGNIFICANT"},
  };
  static constexpr EnumSite kSite = {"schedule_common", 36};
};

template <>
struct Serialization::EnumTable<ScheduleManagement::SessionType> {
  static constexpr const char* kTypeName = "SessionType";
  static constexpr EnumName kNames[] = {
      {ScheduleManagement::ST_ONE_USER, "ST_ONE_USER"},
      {ScheduleManagement::ST_ANY_USER, "ST_ANY_USER"},
      {ScheduleManagement::ST_GROUP, "ST_GROUP"},
  };
  static constexpr EnumSite kSite = {"schedule_common", 82};
};

template <>
struct Serialization::EnumTable<ScheduleManagement::EventLogMessageType> {
  static constexpr const char* kTypeName = "EventLogMessageType";
  static constexpr EnumName kNames[] = {
      {ScheduleManagement::EL_SUCCESS, "EL_SUCCESS"},
      {ScheduleManagement::EL_ERROR, "EL_ERROR"},
      {ScheduleManagement::EL_WARNING, "EL_WARNING"},
      {ScheduleManagement::EL_INFORMATION, "EL_INFORMATION"},
      {ScheduleManagement::EL_AUDIT_SUCCESS, "EL_AUDIT_SUCCESS"},
      {ScheduleManagement::EL_AUDIT_FAILURE, "EL_AUDIT_FAILURE"},
  };
  static constexpr EnumSite kSite = {"schedule_common", 128};
};

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<ScheduleManagement::TimeOfDay>();
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<ScheduleManagement::Date>();
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<ScheduleManagement::RepeatDuringDay>();
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<ScheduleManagement::TimeDistributionParameters>();
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<ScheduleManagement::TimeIntervalCondition>();
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<ScheduleManagement::Schedule>();

// A family member as a list element or a field: an object under the key holding the family's
// polymorphic node ("Alarm", "Condition" or "Calendar"). Defined with the polymorphic writers
// and readers.
template <>
struct Serialization::Codec<std::shared_ptr<ScheduleManagement::Alarm>> {
  static constexpr uint64_t kModule = 0;
  static const MetaInfo& TypeInfo() { return EmptyMetaInfo(); }
  static void Write(Serializer& serializer, const Key& key, const std::shared_ptr<ScheduleManagement::Alarm>& value);
  static void Read(Deserializer& deserializer, const Key& key, std::shared_ptr<ScheduleManagement::Alarm>& value);
};
template <>
struct Serialization::Codec<std::shared_ptr<ScheduleManagement::Condition>> {
  static constexpr uint64_t kModule = 0;
  static const MetaInfo& TypeInfo() { return EmptyMetaInfo(); }
  static void Write(Serializer& serializer, const Key& key,
                    const std::shared_ptr<ScheduleManagement::Condition>& value);
  static void Read(Deserializer& deserializer, const Key& key, std::shared_ptr<ScheduleManagement::Condition>& value);
};
template <>
struct Serialization::Codec<std::shared_ptr<ScheduleManagement::Calendar>> {
  static constexpr uint64_t kModule = 0;
  static const MetaInfo& TypeInfo() { return EmptyMetaInfo(); }
  static void Write(Serializer& serializer, const Key& key, const std::shared_ptr<ScheduleManagement::Calendar>& value);
  static void Read(Deserializer& deserializer, const Key& key, std::shared_ptr<ScheduleManagement::Calendar>& value);
};

namespace ScheduleManagement::Detail {

// The fields of the logon and logoff alarms, which share one form.
template <typename Record>
struct SessionAlarmTable {
  static constexpr uint64_t kModule = 7;
  static constexpr auto kFields =
      std::make_tuple(Serialization::Field("Sid", &Record::Sid), Serialization::Field("SessType", &Record::SessType));
};

// The fields of the three periodic calendars, which share one form.
template <typename Record>
struct PeriodicCalendarTable {
  static constexpr uint64_t kModule = 7;
  static constexpr auto kFields =
      std::make_tuple(Serialization::Field("Months", &Record::Months), Serialization::Field("Days", &Record::Days));
};

// A class without fields of its own: its "impl" object is empty.
struct NoFieldsTable {
  static constexpr uint64_t kModule = 7;
  static constexpr auto kFields = std::tuple<>();
};

}  // namespace ScheduleManagement::Detail

// Field tables in write order.
#define SCHEDULE_TABLE(Type, ...)                                                              \
  template <>                                                                                  \
  struct Serialization::Table<ScheduleManagement::Type> {                                      \
    using T = ScheduleManagement::Type;                                                        \
    static constexpr uint64_t kModule = 7;                                                     \
    static constexpr auto kFields = std::make_tuple(__VA_ARGS__);                              \
  }
#define SCHEDULE_EMPTY_TABLE(Type) \
  template <>                      \
  struct Serialization::Table<ScheduleManagement::Type> : ScheduleManagement::Detail::NoFieldsTable {}

SCHEDULE_TABLE(TimeOfDay, Field("Second", &T::Second), Field("Minute", &T::Minute), Field("Hour", &T::Hour));
SCHEDULE_TABLE(Date, Field("Day", &T::Day), Field("Month", &T::Month), Field("Year", &T::Year));
SCHEDULE_TABLE(RepeatDuringDay, Field("TimeInterval", &T::TimeInterval), Field("EndTime", &T::EndTime));
SCHEDULE_TABLE(TimeDistributionParameters, Field("Enabled", &T::Enabled), Field("Interval", &T::Interval),
               Field("Method", &T::Method));

SCHEDULE_TABLE(DailyCalendar, Field("DayInterval", &T::DayInterval));
SCHEDULE_TABLE(WeeklyCalendar, Field("WeekInterval", &T::WeekInterval), Field("Days", &T::Days));
SCHEDULE_TABLE(MonthlyDate, Field("Days", &T::Days), Field("Months", &T::Months));
SCHEDULE_TABLE(MonthlyDayOfWeek, Field("Days", &T::Days), Field("Weeks", &T::Weeks), Field("Months", &T::Months));
template <>
struct Serialization::Table<ScheduleManagement::MonthlyPeriodicDatePeriodic>
    : ScheduleManagement::Detail::PeriodicCalendarTable<ScheduleManagement::MonthlyPeriodicDatePeriodic> {};
template <>
struct Serialization::Table<ScheduleManagement::MonthlyPeriodicDateMask>
    : ScheduleManagement::Detail::PeriodicCalendarTable<ScheduleManagement::MonthlyPeriodicDateMask> {};
SCHEDULE_TABLE(MonthlyPeriodicDayOfWeek, Field("Months", &T::Months), Field("Days", &T::Days),
               Field("Weeks", &T::Weeks));
template <>
struct Serialization::Table<ScheduleManagement::MonthlyMaskDatePeriodic>
    : ScheduleManagement::Detail::PeriodicCalendarTable<ScheduleManagement::MonthlyMaskDatePeriodic> {};

SCHEDULE_TABLE(TimeAlarm, Field("MachineWake", &T::MachineWake), Field("RunLater", &T::RunLater),
               Field("UtcBasedSettings", &T::UtcBasedSettings), Field("BeginDate", &T::BeginDate),
               Field("EndDate", &T::EndDate), Field("Calendar", &T::Calendar), Field("StartTime", &T::StartTime),
               Field("RepeatAtDay", &T::RepeatAtDay), Field("StartTimeDelay", &T::StartTimeDelay),
               Field("SkipOccurrences", &T::SkipOccurrences), Field("Distribution", &T::Distribution));
template <>
struct Serialization::Table<ScheduleManagement::LogonAlarm>
    : ScheduleManagement::Detail::SessionAlarmTable<ScheduleManagement::LogonAlarm> {};
template <>
struct Serialization::Table<ScheduleManagement::LogoffAlarm>
    : ScheduleManagement::Detail::SessionAlarmTable<ScheduleManagement::LogoffAlarm> {};
SCHEDULE_EMPTY_TABLE(StartupAlarm);
SCHEDULE_EMPTY_TABLE(ShutdownAlarm);
SCHEDULE_EMPTY_TABLE(RebootAlarm);
SCHEDULE_EMPTY_TABLE(PowerOffAlarm);
SCHEDULE_TABLE(SpaceChangeAlarm, Field("volMap", &T::volMap));
SCHEDULE_TABLE(TimeSinceTaskFinishedAlarm, Field("Criteria", &T::Criteria),
               Field("IntervalInSeconds", &T::IntervalInSeconds), Field("TID", &T::TID));
SCHEDULE_TABLE(TimeSinceLastPolicyBackupAlarm, Field("PolicyID", &T::PolicyID),
               Field("IntervalInSeconds", &T::IntervalInSeconds));
SCHEDULE_TABLE(OnceAlarm, Field("StartDate", &T::StartDate), Field("StartTime", &T::StartTime),
               Field("MachineWake", &T::MachineWake));
SCHEDULE_TABLE(ApplicationInstallAlarm, Field("WhenInstall", &T::WhenInstall));
SCHEDULE_TABLE(EventLogMessageAlarm, Field("EventLogName", &T::EventLogName), Field("EventSource", &T::EventSource),
               Field("EventId", &T::EventId), Field("EventType", &T::EventType));
SCHEDULE_TABLE(CustomAlarm, Field("CustomAlarmType", &T::CustomAlarmType),
               Field("ActivationExpression", &T::ActivationExpression));

SCHEDULE_EMPTY_TABLE(OnceADayCondition);
SCHEDULE_EMPTY_TABLE(AllUsersIdleCondition);
SCHEDULE_TABLE(DestinationAvailableCondition, Field("HostName", &T::HostName), Field("Port", &T::Port));
// StartTime first, whatever the declaration order.
SCHEDULE_TABLE(TimeIntervalCondition, Field("StartTime", &T::StartTime),
               Field("IntervalInSeconds", &T::IntervalInSeconds), Field("UtcBasedSettings", &T::UtcBasedSettings),
               Field("DaysDisabled", &T::DaysDisabled), Field("IsInvertedInterval", &T::IsInvertedInterval));
SCHEDULE_EMPTY_TABLE(AllLoggedOffCondition);
SCHEDULE_TABLE(TimeSinceLastPolicyBackupCondition, Field("PolicyID", &T::PolicyID),
               Field("IntervalInSeconds", &T::IntervalInSeconds));
SCHEDULE_EMPTY_TABLE(OnceInLifeCondition);
SCHEDULE_EMPTY_TABLE(PowerCablePluggedInCondition);
SCHEDULE_TABLE(BatteryLevelEnoughCondition, Field("DemandedPercent", &T::DemandedPercent));
SCHEDULE_TABLE(IPRangesMatchedCondition, Field("IPRanges", &T::IPRanges), Field("Inverted", &T::Inverted));
SCHEDULE_TABLE(NotOnBannedWiFiCondition, Field("BannedWiFis", &T::BannedWiFis));
SCHEDULE_EMPTY_TABLE(NotOnMeteredConnectionCondition);
SCHEDULE_TABLE(OnAllowedWiFiCondition, Field("AllowedWiFis", &T::AllowedWiFis));

// WaitActionType after MaxRetries.
SCHEDULE_TABLE(Schedule, Field("Alarms", &T::Alarms), Field("Conditions", &T::Conditions),
               Field("MaxDelayPeriod", &T::MaxDelayPeriod), Field("RetryPeriod", &T::RetryPeriod),
               Field("MaxRetries", &T::MaxRetries), Field("WaitActionType", &T::WaitActionType),
               Field("Unique", &T::Unique), Field("PreventFromSleeping", &T::PreventFromSleeping),
               Field("Type", &T::Type));

#undef SCHEDULE_TABLE
#undef SCHEDULE_EMPTY_TABLE

namespace ScheduleManagement {

// Equality by class and fields: two null pointers are equal, a null and a held object are not,
// held objects are equal when GetType and, for alarms, OnceADayFlag agree and every field of
// their class's table does.
bool SameAlarm(const std::shared_ptr<Alarm>& a, const std::shared_ptr<Alarm>& b);
bool SameCondition(const std::shared_ptr<Condition>& a, const std::shared_ptr<Condition>& b);
bool SameCalendar(const std::shared_ptr<Calendar>& a, const std::shared_ptr<Calendar>& b);

namespace Detail {

template <typename X>
bool SameValue(const X& a, const X& b) {
  return a == b;
}
inline bool SameValue(const std::shared_ptr<Alarm>& a, const std::shared_ptr<Alarm>& b) { return SameAlarm(a, b); }
inline bool SameValue(const std::shared_ptr<Condition>& a, const std::shared_ptr<Condition>& b) {
  return SameCondition(a, b);
}
inline bool SameValue(const std::shared_ptr<Calendar>& a, const std::shared_ptr<Calendar>& b) {
  return SameCalendar(a, b);
}
template <typename X>
bool SameValue(const std::list<std::shared_ptr<X>>& a, const std::list<std::shared_ptr<X>>& b) {
  if (a.size() != b.size()) return false;
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
    if (!SameValue(*i, *j)) return false;
  }
  return true;
}

template <typename T>
concept ScheduleRecord = Serialization::Tabled<T> && Serialization::Table<T>::kModule == 7;

}  // namespace Detail

// Every field of the table equal, family members by class and fields.
template <Detail::ScheduleRecord T>
bool operator==(const T& a, const T& b) {
  return std::apply([&](const auto&... fields) { return (Detail::SameValue(a.*fields.Pointer, b.*fields.Pointer) && ...); },
                    Serialization::Table<T>::kFields);
}

// The writers write the table's fields into the object the caller opened; serializer errors
// pass through. The readers read them from the node the caller entered, each field in its own
// catch of Common::Error, so a missing or failing field keeps what it held.
#define SCHEDULE_STREAMS(Type)                                                                           \
  Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const Type& value);       \
  Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, Type& value)

SCHEDULE_STREAMS(TimeOfDay);
SCHEDULE_STREAMS(Date);
SCHEDULE_STREAMS(RepeatDuringDay);
SCHEDULE_STREAMS(TimeDistributionParameters);
SCHEDULE_STREAMS(DailyCalendar);
SCHEDULE_STREAMS(WeeklyCalendar);
SCHEDULE_STREAMS(MonthlyDate);
SCHEDULE_STREAMS(MonthlyDayOfWeek);
SCHEDULE_STREAMS(MonthlyPeriodicDatePeriodic);
SCHEDULE_STREAMS(MonthlyPeriodicDateMask);
SCHEDULE_STREAMS(MonthlyPeriodicDayOfWeek);
SCHEDULE_STREAMS(MonthlyMaskDatePeriodic);
SCHEDULE_STREAMS(TimeAlarm);
SCHEDULE_STREAMS(LogonAlarm);
SCHEDULE_STREAMS(LogoffAlarm);
SCHEDULE_STREAMS(StartupAlarm);
SCHEDULE_STREAMS(ShutdownAlarm);
SCHEDULE_STREAMS(RebootAlarm);
SCHEDULE_STREAMS(PowerOffAlarm);
SCHEDULE_STREAMS(SpaceChangeAlarm);
SCHEDULE_STREAMS(TimeSinceTaskFinishedAlarm);
SCHEDULE_STREAMS(TimeSinceLastPolicyBackupAlarm);
SCHEDULE_STREAMS(OnceAlarm);
SCHEDULE_STREAMS(ApplicationInstallAlarm);
SCHEDULE_STREAMS(EventLogMessageAlarm);
SCHEDULE_STREAMS(CustomAlarm);
SCHEDULE_STREAMS(OnceADayCondition);
SCHEDULE_STREAMS(AllUsersIdleCondition);
SCHEDULE_STREAMS(DestinationAvailableCondition);
SCHEDULE_STREAMS(TimeIntervalCondition);
SCHEDULE_STREAMS(AllLoggedOffCondition);
SCHEDULE_STREAMS(TimeSinceLastPolicyBackupCondition);
SCHEDULE_STREAMS(OnceInLifeCondition);
SCHEDULE_STREAMS(PowerCablePluggedInCondition);
SCHEDULE_STREAMS(BatteryLevelEnoughCondition);
SCHEDULE_STREAMS(IPRangesMatchedCondition);
SCHEDULE_STREAMS(NotOnBannedWiFiCondition);
SCHEDULE_STREAMS(NotOnMeteredConnectionCondition);
SCHEDULE_STREAMS(OnAllowedWiFiCondition);
SCHEDULE_STREAMS(Schedule);

#undef SCHEDULE_STREAMS

// The enumerations as the name of their value under the enumeration's type name; a value
// without a name is written as its signed decimal text after the unknown-value report, and an
// unknown name is read as the number it begins with.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const TaskResultCriteria& value);
Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, TaskResultCriteria& value);
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const SessionType& value);
Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, SessionType& value);
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const EventLogMessageType& value);
Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, EventLogMessageType& value);

}  // namespace ScheduleManagement
