// The schedule record and its value types, alarms, conditions and calendars.
#include "enterprise/generated/schedule_common.h"

#include "enterprise/serialize/unit_constants.h"

namespace {

// Supplies the out-of-line half of the schedule types: the type records that GetMetaInfo hands
// out, and the stream operators that move each type between memory and a serializer. The records
// are namespace constants returned by reference, so all callers share one record per type. The
// operators come from two macros, one for records with a field table and one for enumerations
// written by name. Field keys and their order are set by the tables in the header, not by the
// order of the expansions here.
const Serialization::UnitConstants kUnitConstants;
// The types that other types hold as nested objects, in this order.
const Serialization::MetaInfo kTimeOfDayRecord = Serialization::MakeTypeRecord("ScheduleManagement::TimeOfDay");
const Serialization::MetaInfo kDateRecord = Serialization::MakeTypeRecord("ScheduleManagement::Date");
const Serialization::MetaInfo kRepeatDuringDayRecord =
    Serialization::MakeTypeRecord("ScheduleManagement::RepeatDuringDay");
const Serialization::MetaInfo kTimeDistributionParametersRecord =
    Serialization::MakeTypeRecord("ScheduleManagement::TimeDistributionParameters");
// The one family member with a type record. Held through a shared pointer it goes by the codec of
// its family, whose TypeInfo is EmptyMetaInfo, so this record matters only where the class itself
// is named.
const Serialization::MetaInfo kTimeIntervalConditionRecord =
    Serialization::MakeTypeRecord("ScheduleManagement::TimeIntervalCondition");
const Serialization::MetaInfo kScheduleRecord = Serialization::MakeTypeRecord("ScheduleManagement::Schedule");

}  // namespace

// A full specialisation is an ordinary function, so it needs exactly one definition in the
// program. The header declares it ahead of use, which keeps callers from instantiating the primary
// template instead.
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

// Each type that the header declares stream operators for needs its expansion here, or its users
// fail to link. Classes without fields need one too, because the family tables in the polymorphic
// code stream every member class the same way. A new family member therefore takes a field table,
// a declaration, a line here and an entry in its family's table.
SERIALIZATION_FIELD_STREAMS(TimeOfDay)
SERIALIZATION_FIELD_STREAMS(Date)
SERIALIZATION_FIELD_STREAMS(RepeatDuringDay)
SERIALIZATION_FIELD_STREAMS(TimeDistributionParameters)
SERIALIZATION_FIELD_STREAMS(DailyCalendar)
SERIALIZATION_FIELD_STREAMS(WeeklyCalendar)
SERIALIZATION_FIELD_STREAMS(MonthlyDate)
SERIALIZATION_FIELD_STREAMS(MonthlyDayOfWeek)
SERIALIZATION_FIELD_STREAMS(MonthlyPeriodicDatePeriodic)
SERIALIZATION_FIELD_STREAMS(MonthlyPeriodicDateMask)
SERIALIZATION_FIELD_STREAMS(MonthlyPeriodicDayOfWeek)
SERIALIZATION_FIELD_STREAMS(MonthlyMaskDatePeriodic)
SERIALIZATION_FIELD_STREAMS(TimeAlarm)
SERIALIZATION_FIELD_STREAMS(LogonAlarm)
SERIALIZATION_FIELD_STREAMS(LogoffAlarm)
SERIALIZATION_FIELD_STREAMS(StartupAlarm)
SERIALIZATION_FIELD_STREAMS(ShutdownAlarm)
SERIALIZATION_FIELD_STREAMS(RebootAlarm)
SERIALIZATION_FIELD_STREAMS(PowerOffAlarm)
SERIALIZATION_FIELD_STREAMS(SpaceChangeAlarm)
SERIALIZATION_FIELD_STREAMS(TimeSinceTaskFinishedAlarm)
SERIALIZATION_FIELD_STREAMS(TimeSinceLastPolicyBackupAlarm)
SERIALIZATION_FIELD_STREAMS(OnceAlarm)
SERIALIZATION_FIELD_STREAMS(ApplicationInstallAlarm)
SERIALIZATION_FIELD_STREAMS(EventLogMessageAlarm)
SERIALIZATION_FIELD_STREAMS(CustomAlarm)
SERIALIZATION_FIELD_STREAMS(OnceADayCondition)
SERIALIZATION_FIELD_STREAMS(AllUsersIdleCondition)
SERIALIZATION_FIELD_STREAMS(DestinationAvailableCondition)
SERIALIZATION_FIELD_STREAMS(TimeIntervalCondition)
SERIALIZATION_FIELD_STREAMS(AllLoggedOffCondition)
SERIALIZATION_FIELD_STREAMS(TimeSinceLastPolicyBackupCondition)
SERIALIZATION_FIELD_STREAMS(OnceInLifeCondition)
SERIALIZATION_FIELD_STREAMS(PowerCablePluggedInCondition)
SERIALIZATION_FIELD_STREAMS(BatteryLevelEnoughCondition)
SERIALIZATION_FIELD_STREAMS(IPRangesMatchedCondition)
SERIALIZATION_FIELD_STREAMS(NotOnBannedWiFiCondition)
SERIALIZATION_FIELD_STREAMS(NotOnMeteredConnectionCondition)
SERIALIZATION_FIELD_STREAMS(OnAllowedWiFiCondition)
SERIALIZATION_FIELD_STREAMS(Schedule)

SERIALIZATION_ENUM_STREAMS(TaskResultCriteria)
SERIALIZATION_ENUM_STREAMS(SessionType)
SERIALIZATION_ENUM_STREAMS(EventLogMessageType)

}  // namespace ScheduleManagement
