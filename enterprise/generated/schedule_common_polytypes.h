// The polymorphic form of alarms, conditions and calendars: an object named after the family
// ("Alarm", "Condition", "Calendar") holding "polyType" (the class's flag), for an alarm
// "OnceADayFlag", and "impl" with the class's own fields; a null pointer is an empty object.
//
//   serializer << schedule.Alarms.front();      // "Alarm" { "polyType", "OnceADayFlag", "impl" }
//   deserializer >> element;                     // a fresh object of the class the flag names
//
// Flags are looked up in the family's own table, never read as masks.
#pragma once
#include <memory>

#include "enterprise/generated/schedule_common.h"

namespace ScheduleManagement {

// Each writer opens its family's node inside the object the caller opened. A flag outside the
// family's table raises a safe assertion and is written without "impl". Serializer errors pass
// through after the open objects are ended.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const std::shared_ptr<Alarm>& value);
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const std::shared_ptr<Condition>& value);
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const std::shared_ptr<Calendar>& value);

// Each reader enters its family's node (a failure passes on). Without a readable "polyType" the
// target stays as it was. A flag of the table makes a new object of that class from its "impl"
// node (missing fields keep the class's defaults) and the target then holds it; an alarm's
// OnceADayFlag goes on that new object only. An alarm or condition flag outside the table
// raises a safe assertion, a calendar one is ignored; the target stays as it was. A missing
// "OnceADayFlag" or "impl" throws Common::Error with the target as it was.
Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, std::shared_ptr<Alarm>& value);
Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, std::shared_ptr<Condition>& value);
Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, std::shared_ptr<Calendar>& value);

}  // namespace ScheduleManagement
