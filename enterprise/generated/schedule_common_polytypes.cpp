// The polymorphic writers and readers of the alarm, condition and calendar families.
#include "enterprise/generated/schedule_common_polytypes.h"

#include <cstdint>
#include <iterator>
#include <type_traits>

#include "core/common/error.h"
#include "core/common/safe_assert.h"
#include "enterprise/serialize/unit_constants.h"

namespace ScheduleManagement {
namespace {

// Writes and reads alarms, conditions and calendars held by base pointer, and compares them. A
// member becomes a node named after its family, holding "polyType", for alarms also
// "OnceADayFlag", and an "impl" object with the fields of its class. One table per family maps the
// one-bit flag to functions for the concrete class; Family picks the table, so a single set of
// templates serves all three. Writing and comparing look the entry up from the object, while
// reading looks it up from the stored flag and builds a new object. The codecs at the end add the
// outer object under the caller's key.
const Serialization::UnitConstants kUnitConstants;

// Passed to SafeAssert with the fixed line numbers in Family, so a report does not follow the real
// position of the code.
constexpr char kAssertFile[] = "schedule_common_polytypes";
// The writer and the reader share these three keys, so renaming one changes the stored form and
// data written before no longer matches.
constexpr char kPolyTypeKey[] = "polyType";
constexpr char kOnceADayFlagKey[] = "OnceADayFlag";
constexpr char kImplKey[] = "impl";

// One class of a family: its flag, and its impl writer, reader and field equality over the
// family's base.
template <typename Base>
struct Entry {
  // Equals T::kType, the value GetType returns for the class and the one stored as "polyType".
  uint32_t flag;
  // Must hold before write or equal is called: those cast by reference, and a wrong class would
  // throw std::bad_cast.
  bool (*is)(const Base& object);
  void (*write)(Serialization::Serializer& serializer, const Base& object);
  void (*read)(Serialization::Deserializer& deserializer, std::shared_ptr<Base>& target);
  bool (*equal)(const Base& a, const Base& b);
};

// A new T with its defaults, read from "impl" and then stored into `target`; on any failure the
// new object is dropped and `target` keeps what it held.
template <typename T, typename Base>
void ReadImpl(Serialization::Deserializer& deserializer, std::shared_ptr<Base>& target) {
  // Starting from a fresh object means that a field missing from "impl" ends with its class
  // default, not with the value of the object the target held before.
  std::shared_ptr<T> object = std::make_shared<T>();
  {
    // The braces end this scope before the target changes.
    Serialization::DeserializationScope impl(deserializer, Serialization::Key(kImplKey, false));
    deserializer >> *object;
  }
  // Replaces the pointer, not the pointee, so a schedule copy that shares the old object still
  // sees it unchanged.
  target = std::move(object);
}

// Builds the entry for T from lambdas without captures, which convert to plain function pointers.
// The equality is the table-driven operator== of the header, so it covers the fields in T's table
// and nothing else.
template <typename Base, typename T>
constexpr Entry<Base> EntryOf() {
  return {T::kType, [](const Base& object) { return dynamic_cast<const T*>(&object) != nullptr; },
          [](Serialization::Serializer& serializer, const Base& object) {
            serializer << dynamic_cast<const T&>(object);
          },
          &ReadImpl<T, Base>,
          [](const Base& a, const Base& b) { return dynamic_cast<const T&>(a) == dynamic_cast<const T&>(b); }};
}

// The order is free, since lookup goes by flag and the flags are unique. An alarm class left out
// is written without "impl", is refused on reading and never compares equal.
const Entry<Alarm> kAlarms[] = {
    EntryOf<Alarm, TimeAlarm>(),
    EntryOf<Alarm, LogonAlarm>(),
    EntryOf<Alarm, LogoffAlarm>(),
    EntryOf<Alarm, StartupAlarm>(),
    EntryOf<Alarm, ShutdownAlarm>(),
    EntryOf<Alarm, RebootAlarm>(),
    EntryOf<Alarm, PowerOffAlarm>(),
    EntryOf<Alarm, SpaceChangeAlarm>(),
    EntryOf<Alarm, TimeSinceTaskFinishedAlarm>(),
    EntryOf<Alarm, TimeSinceLastPolicyBackupAlarm>(),
    EntryOf<Alarm, OnceAlarm>(),
    EntryOf<Alarm, ApplicationInstallAlarm>(),
    EntryOf<Alarm, EventLogMessageAlarm>(),
    EntryOf<Alarm, CustomAlarm>(),
};

// The flags have gaps: 0x40 is followed by 0x100, and 0x80 matches nothing. Lookup must therefore
// compare flags and cannot index by bit position.
const Entry<Condition> kConditions[] = {
    EntryOf<Condition, OnceADayCondition>(),
    EntryOf<Condition, AllUsersIdleCondition>(),
    EntryOf<Condition, DestinationAvailableCondition>(),
    EntryOf<Condition, TimeIntervalCondition>(),
    EntryOf<Condition, AllLoggedOffCondition>(),
    EntryOf<Condition, TimeSinceLastPolicyBackupCondition>(),
    EntryOf<Condition, OnceInLifeCondition>(),
    EntryOf<Condition, PowerCablePluggedInCondition>(),
    EntryOf<Condition, BatteryLevelEnoughCondition>(),
    EntryOf<Condition, IPRangesMatchedCondition>(),
    EntryOf<Condition, NotOnBannedWiFiCondition>(),
    EntryOf<Condition, NotOnMeteredConnectionCondition>(),
    EntryOf<Condition, OnAllowedWiFiCondition>(),
};

// Flags are unique only within a family: 0x4 is MonthlyDate here but LogoffAlarm among the alarms,
// so a flag means nothing without its Base.
const Entry<Calendar> kCalendars[] = {
    EntryOf<Calendar, DailyCalendar>(),
    EntryOf<Calendar, WeeklyCalendar>(),
    EntryOf<Calendar, MonthlyDate>(),
    EntryOf<Calendar, MonthlyDayOfWeek>(),
    EntryOf<Calendar, MonthlyPeriodicDatePeriodic>(),
    EntryOf<Calendar, MonthlyPeriodicDateMask>(),
    EntryOf<Calendar, MonthlyPeriodicDayOfWeek>(),
    EntryOf<Calendar, MonthlyMaskDatePeriodic>(),
};

// What differs between the families: the node's name, the table, the assertion and its lines.
template <typename Base>
struct Family;
template <>
struct Family<Alarm> {
  static constexpr char kNode[] = "Alarm";
  static constexpr char kAssertion[] = "!\"Unknown polymorph type of Alarm!\"";
  static constexpr int kWriterLine = 192;
  static constexpr int kReaderLine = 274;
  static constexpr bool kAssertsOnRead = true;
  static constexpr uint32_t kUnreadFlag = 0;
  static const auto& Entries() { return kAlarms; }
};
template <>
struct Family<Condition> {
  static constexpr char kNode[] = "Condition";
  static constexpr char kAssertion[] = "!\"Unknown polymorph type of Condition!\"";
  static constexpr int kWriterLine = 346;
  static constexpr int kReaderLine = 420;
  static constexpr bool kAssertsOnRead = true;
  static constexpr uint32_t kUnreadFlag = 0;
  static const auto& Entries() { return kConditions; }
};
// Has no kReaderLine because an unknown calendar type is skipped silently on reading.
template <>
struct Family<Calendar> {
  static constexpr char kNode[] = "Calendar";
  static constexpr char kAssertion[] = "!\"Unknown polymorph type of Calendar!\"";
  static constexpr int kWriterLine = 67;
  static constexpr bool kAssertsOnRead = false;
  // Starting value for the flag being read. Like the 0 of the other families it equals no entry's
  // flag, so it can never select a class by accident.
  static constexpr uint32_t kUnreadFlag = 0xFFFFFFFF;
  static const auto& Entries() { return kCalendars; }
};

// Compares the whole value, not single bits: 0x3 finds nothing although 0x1 and 0x2 are both in
// the table.
template <typename Base>
const Entry<Base>* FindFlag(uint32_t flag) {
  for (const Entry<Base>& entry : Family<Base>::Entries()) {
    if (entry.flag == flag) return &entry;
  }
  return nullptr;
}

// The entry of `object`'s class; null for a flag outside the table or an object that is not of
// the class its flag names.
template <typename Base>
const Entry<Base>* FindClass(const Base& object) {
  // GetType alone is not enough, since a foreign class could return a flag already in use; the
  // class check keeps the later reference casts from throwing.
  const Entry<Base>* entry = FindFlag<Base>(object.GetType());
  if (entry == nullptr || !entry->is(object)) return nullptr;
  return entry;
}

template <typename Base>
void WritePolymorphic(Serialization::Serializer& serializer, const std::shared_ptr<Base>& value) {
  // Opened before the null test, so a null pointer leaves an empty node. Reading that node back
  // leaves the target as it was, so it gives null only if the target was null.
  Serialization::ObjectScope node(serializer, Serialization::Key(Family<Base>::kNode, false));
  if (value == nullptr) return;
  const uint32_t flag = value->GetType();
  serializer.Write(Serialization::Key(kPolyTypeKey, false), flag);
  if constexpr (std::is_same_v<Base, Alarm>) {
    // The flag belongs to the base and is in no field table, so it has to be written here, beside
    // the type.
    serializer.Write(Serialization::Key(kOnceADayFlagKey, false), value->OnceADayFlag);
  }
  // The type is already written at this point. An alarm returning 0x4000 thus leaves a node with
  // polyType 16384 and its OnceADayFlag but no "impl".
  const Entry<Base>* entry = FindClass(*value);
  if (entry == nullptr) {
    Common::SafeAssert(Family<Base>::kAssertion, kAssertFile, Family<Base>::kWriterLine);
    return;
  }
  Serialization::ObjectScope impl(serializer, Serialization::Key(kImplKey, false));
  entry->write(serializer, *value);
}

template <typename Base>
void ReadPolymorphic(Serialization::Deserializer& deserializer, std::shared_ptr<Base>& target) {
  // Stands outside the try, so a failure to enter the node passes to the caller, unlike a failure
  // to read the type.
  Serialization::DeserializationScope node(deserializer, Serialization::Key(Family<Base>::kNode, false));
  uint32_t flag = Family<Base>::kUnreadFlag;
  try {
    deserializer.Read(Serialization::Key(kPolyTypeKey, false), flag);
  } catch (const Common::Error&) {
    // No type: the element stays as it was.
    return;
  }
  bool once_a_day = false;
  if constexpr (std::is_same_v<Base, Alarm>) {
    // Not caught here: an error passes to the caller while the target is still untouched.
    deserializer.Read(Serialization::Key(kOnceADayFlagKey, false), once_a_day);
  }
  const Entry<Base>* entry = FindFlag<Base>(flag);
  if (entry == nullptr) {
    // Has to be if constexpr: Family<Calendar> has no kReaderLine, so the call would not compile
    // for calendars.
    if constexpr (Family<Base>::kAssertsOnRead) {
      Common::SafeAssert(Family<Base>::kAssertion, kAssertFile, Family<Base>::kReaderLine);
    }
    return;
  }
  // If this throws, the line below is skipped and the old object keeps its own OnceADayFlag.
  entry->read(deserializer, target);
  // Only the object this read made takes the flag; one the target held before may be shared.
  if constexpr (std::is_same_v<Base, Alarm>) target->OnceADayFlag = once_a_day;
}

template <typename Base>
bool SameMember(const std::shared_ptr<Base>& a, const std::shared_ptr<Base>& b) {
  if (a == nullptr || b == nullptr) return a == nullptr && b == nullptr;
  // Different flags settle the answer before any cast is made.
  if (a->GetType() != b->GetType()) return false;
  if constexpr (std::is_same_v<Base, Alarm>) {
    if (a->OnceADayFlag != b->OnceADayFlag) return false;
  }
  // Checks only the first object, hence the separate class test on the second one below. With no
  // entry the result is false even when both pointers are the same.
  const Entry<Base>* entry = FindClass(*a);
  // Objects of classes outside the table have no fields to compare.
  if (entry == nullptr || !entry->is(*b)) return false;
  // For a TimeAlarm this comes back here through SameCalendar, so its calendars are compared by
  // content too.
  return entry->equal(*a, *b);
}

}  // namespace

// Writes the family node into whatever object is open; the key around it is the codec's job.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const std::shared_ptr<Alarm>& value) {
  WritePolymorphic(serializer, value);
  return serializer;
}
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const std::shared_ptr<Condition>& value) {
  WritePolymorphic(serializer, value);
  return serializer;
}
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const std::shared_ptr<Calendar>& value) {
  WritePolymorphic(serializer, value);
  return serializer;
}

Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, std::shared_ptr<Alarm>& value) {
  ReadPolymorphic(deserializer, value);
  return deserializer;
}
Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer,
                                        std::shared_ptr<Condition>& value) {
  ReadPolymorphic(deserializer, value);
  return deserializer;
}
Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, std::shared_ptr<Calendar>& value) {
  ReadPolymorphic(deserializer, value);
  return deserializer;
}

// The header's SameValue overloads call these three, which keeps the entry tables private to this
// file.
bool SameAlarm(const std::shared_ptr<Alarm>& a, const std::shared_ptr<Alarm>& b) { return SameMember(a, b); }
bool SameCondition(const std::shared_ptr<Condition>& a, const std::shared_ptr<Condition>& b) {
  return SameMember(a, b);
}
bool SameCalendar(const std::shared_ptr<Calendar>& a, const std::shared_ptr<Calendar>& b) { return SameMember(a, b); }

}  // namespace ScheduleManagement

namespace Serialization {
namespace {

template <typename Base>
void WriteMember(Serializer& serializer, const Key& key, const std::shared_ptr<Base>& value) {
  // Gives two levels of nesting: a TimeAlarm with a WeeklyCalendar has the field object
  // "Calendar", inside it the node "Calendar", and in that polyType 2 and "impl".
  ObjectScope field(serializer, key);
  ScheduleManagement::operator<<(serializer, value);
}

template <typename Base>
void ReadMember(Deserializer& deserializer, const Key& key, std::shared_ptr<Base>& value) {
  // If the key cannot be entered, the error leaves before the value is touched.
  DeserializationScope field(deserializer, key);
  ScheduleManagement::operator>>(deserializer, value);
}

}  // namespace

void Codec<std::shared_ptr<ScheduleManagement::Alarm>>::Write(Serializer& serializer, const Key& key,
                                                              const std::shared_ptr<ScheduleManagement::Alarm>& value) {
  WriteMember(serializer, key, value);
}
void Codec<std::shared_ptr<ScheduleManagement::Alarm>>::Read(Deserializer& deserializer, const Key& key,
                                                             std::shared_ptr<ScheduleManagement::Alarm>& value) {
  ReadMember(deserializer, key, value);
}
void Codec<std::shared_ptr<ScheduleManagement::Condition>>::Write(
    Serializer& serializer, const Key& key, const std::shared_ptr<ScheduleManagement::Condition>& value) {
  WriteMember(serializer, key, value);
}
void Codec<std::shared_ptr<ScheduleManagement::Condition>>::Read(
    Deserializer& deserializer, const Key& key, std::shared_ptr<ScheduleManagement::Condition>& value) {
  ReadMember(deserializer, key, value);
}
// Reached from the Calendar field of TimeAlarm, so this runs while the alarm's own "impl" object
// is still open.
void Codec<std::shared_ptr<ScheduleManagement::Calendar>>::Write(
    Serializer& serializer, const Key& key, const std::shared_ptr<ScheduleManagement::Calendar>& value) {
  WriteMember(serializer, key, value);
}
void Codec<std::shared_ptr<ScheduleManagement::Calendar>>::Read(
    Deserializer& deserializer, const Key& key, std::shared_ptr<ScheduleManagement::Calendar>& value) {
  ReadMember(deserializer, key, value);
}

}  // namespace Serialization
