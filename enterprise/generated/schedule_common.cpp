// The schedule record and its value types, alarms, conditions and calendars.
#include "enterprise/generated/schedule_common.h"

#include "enterprise/serialize/unit_constants.h"

namespace {

const Serialization::UnitConstants kUnitConstants;
// The types that other types hold as nested objects, in this order.
const Serialization::MetaInfo kTimeOfDayRecord = Serialization::MakeTypeRecord("ScheduleManagement::TimeOfDay");
const Serialization::MetaInfo kDateRecord = Serialization::MakeTypeRecord("ScheduleManagement::Date");
const Serialization::MetaInfo kRepeatDuringDayRecord =
    Serialization::MakeTypeRecord("ScheduleManagement::RepeatDuringDay");
const Serialization::MetaInfo kTimeDistributionParametersRecord =
    Serialization::MakeTypeRecord("ScheduleManagement::TimeDistributionParameters");
const Serialization::MetaInfo kTimeIntervalConditionRecord =
    Serialization::MakeTypeRecord("ScheduleManagement::TimeIntervalCondition");
const Serialization::MetaInfo kScheduleRecord = Serialization::MakeTypeRecord("ScheduleManagement::Schedule");

}  // namespace

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<ScheduleManagement::TimeOfDay>() {
  return kTimeOfDayRecord;
}
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<ScheduleManagement::Date>() {
  return kDateRecord;
}
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<ScheduleManagement::RepeatDuringDay>() {
  return kRepeatDuringDayRecord;
}
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<ScheduleManagement::TimeDistributionParameters>() {
  return kTimeDistributionParametersRecord;
}
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<ScheduleManagement::TimeIntervalCondition>() {
  return kTimeIntervalConditionRecord;
}
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<ScheduleManagement::Schedule>() {
  return kScheduleRecord;
}

namespace ScheduleManagement {

#define SCHEDULE_STREAMS(Type)                                                                        \
  Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const Type& value) {   \
    Serialization::WriteFields(serializer, value);                                                    \
    return serializer;                                                                                \
  }                                                                                                   \
  Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, Type& value) {   \
    Serialization::ReadFields(deserializer, value);                                                   \
    return deserializer;                                                                              \
  }

SCHEDULE_STREAMS(TimeOfDay)
SCHEDULE_STREAMS(Date)
SCHEDULE_STREAMS(RepeatDuringDay)
SCHEDULE_STREAMS(TimeDistributionParameters)
SCHEDULE_STREAMS(DailyCalendar)
SCHEDULE_STREAMS(WeeklyCalendar)
SCHEDULE_STREAMS(MonthlyDate)
SCHEDULE_STREAMS(MonthlyDayOfWeek)
SCHEDULE_STREAMS(MonthlyPeriodicDatePeriodic)
SCHEDULE_STREAMS(MonthlyPeriodicDateMask)
SCHEDULE_STREAMS(MonthlyPeriodicDayOfWeek)
SCHEDULE_STREAMS(MonthlyMaskDatePeriodic)
SCHEDULE_STREAMS(TimeAlarm)
SCHEDULE_STREAMS(LogonAlarm)
SCHEDULE_STREAMS(LogoffAlarm)
SCHEDULE_STREAMS(StartupAlarm)
SCHEDULE_STREAMS(ShutdownAlarm)
SCHEDULE_STREAMS(RebootAlarm)
SCHEDULE_STREAMS(PowerOffAlarm)
SCHEDULE_STREAMS(SpaceChangeAlarm)
SCHEDULE_STREAMS(TimeSinceTaskFinishedAlarm)
SCHEDULE_STREAMS(TimeSinceLastPolicyBackupAlarm)
SCHEDULE_STREAMS(OnceAlarm)
SCHEDULE_STREAMS(ApplicationInstallAlarm)
SCHEDULE_STREAMS(EventLogMessageAlarm)
SCHEDULE_STREAMS(CustomAlarm)
SCHEDULE_STREAMS(OnceADayCondition)
SCHEDULE_STREAMS(AllUsersIdleCondition)
SCHEDULE_STREAMS(DestinationAvailableCondition)
SCHEDULE_STREAMS(TimeIntervalCondition)
SCHEDULE_STREAMS(AllLoggedOffCondition)
SCHEDULE_STREAMS(TimeSinceLastPolicyBackupCondition)
SCHEDULE_STREAMS(OnceInLifeCondition)
SCHEDULE_STREAMS(PowerCablePluggedInCondition)
SCHEDULE_STREAMS(BatteryLevelEnoughCondition)
SCHEDULE_STREAMS(IPRangesMatchedCondition)
SCHEDULE_STREAMS(NotOnBannedWiFiCondition)
SCHEDULE_STREAMS(NotOnMeteredConnectionCondition)
SCHEDULE_STREAMS(OnAllowedWiFiCondition)
SCHEDULE_STREAMS(Schedule)

#undef SCHEDULE_STREAMS

#define SCHEDULE_ENUM_STREAMS(Type)                                                                   \
  Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const Type& value) {   \
    Serialization::WriteEnum(serializer, value);                                                      \
    return serializer;                                                                                \
  }                                                                                                   \
  Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, Type& value) {   \
    Serialization::ReadEnum(deserializer, value);                                                     \
    return deserializer;                                                                              \
  }

SCHEDULE_ENUM_STREAMS(TaskResultCriteria)
SCHEDULE_ENUM_STREAMS(SessionType)
SCHEDULE_ENUM_STREAMS(EventLogMessageType)

#undef SCHEDULE_ENUM_STREAMS

}  // namespace ScheduleManagement
