// Tests of the schedule record, its value types, the alarm, condition and calendar families in
// their polymorphic form, and the enumerations written by name.
#include "enterprise/generated/schedule_common.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/common/error_record.h"
#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/serialize/lyx_deserializer.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/generated/schedule_common_polytypes.h"
#include "tests/enterprise/generated/filled_schedule.h"
#include "tests/enterprise/serialize/tree_recorder.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/error_matchers.h"
#include "tests/support/trace_recorder.h"

namespace {

using namespace ScheduleManagement;
using SerializeTest::TreeDeserializer;
using SerializeTest::TreeSerializer;

// Serializes a value directly and returns the recorded text. `container_aware` selects how
// containers appear: "Alarms{list{...}}" without it, "Alarms:list{...}" with it.
template <typename T>
std::string Written(const T& value, bool container_aware = false) {
  TreeSerializer s(container_aware);
  s << value;
  // A depth of zero means that each node opened by the writer was ended. EXPECT is used because
  // ASSERT macros can't appear in a function that returns a value.
  EXPECT_EQ(s.Depth(), 0);
  return s.Tree();
}

// A schedule through the object model's unit, its byte form and back.
Schedule ThroughUnit(const Schedule& schedule) {
  // One factory serves all steps: the object becomes a unit, the unit bytes, the bytes a new unit,
  // and that unit a fresh Schedule. Nothing of the original object is handed to the reading half,
  // so equality afterwards rests on the bytes alone.
  const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
  Lyx::ByteArray bytes;
  Lyx::Util::UnitToBinary(*Lyx::Serialization::SerializeToUnit(schedule, factory), bytes);
  Schedule read;
  Lyx::Serialization::DeserializeFromUnit(*Lyx::Util::UnitFromBinary(bytes, factory), read, factory);
  return read;
}

// Pins both the key order and the defaults that are not zero: MaxDelayPeriod is -1, WaitActionType
// is 2 and PreventFromSleeping is true. The two empty lists are still written, each with its inner
// "list" node.
TEST(Schedule, ADefaultScheduleWritesItsNineKeysInOrder) {
  EXPECT_EQ(Written(Schedule{}),
            "Alarms{list{}} Conditions{list{}} MaxDelayPeriod:i64=-1 RetryPeriod:i64=0 MaxRetries:u32=0 "
            "WaitActionType:u32=2 Unique:bool=0 PreventFromSleeping:bool=1 Type:u32=0");
}

TEST(Schedule, EveryClassAndANullElementReadBackEqualAsFreshObjects) {
  const Schedule filled = FilledSchedule::EveryClass();
  // Fixes the size of the fill at 22 alarms and 14 conditions, so the test can't go on passing
  // with classes missing from FilledSchedule. A class added there needs its sum changed here.
  ASSERT_EQ(filled.Alarms.size(), 14u + 7u + 1u);
  ASSERT_EQ(filled.Conditions.size(), 13u + 1u);
  const Schedule read = ThroughUnit(filled);
  EXPECT_TRUE(read == filled);
  // A default schedule differs; so does one whose deepest field differs.
  EXPECT_FALSE(read == Schedule{});
  // Filled anew instead of copied from `filled`: the lists hold shared pointers, so a copy would
  // point at the same alarms and the change below would reach both.
  Schedule changed = FilledSchedule::EveryClass();
  // The casts are unchecked and rely on the last alarm being a TimeAlarm whose calendar is a
  // MonthlyMaskDatePeriodic. Flipping the lowest bit changes Days whatever value the fill gave it,
  // and shows that equality goes down through alarm and calendar.
  std::static_pointer_cast<MonthlyMaskDatePeriodic>(
      std::static_pointer_cast<TimeAlarm>(changed.Alarms.back())->Calendar)
      ->Days ^= 1;
  EXPECT_FALSE(read == changed);
  // Walks both lists in step and tests only one end, relying on the equal lengths that the
  // comparison above has established.
  for (auto i = read.Alarms.begin(), j = filled.Alarms.begin(); i != read.Alarms.end(); ++i, ++j) {
    // Null elements are skipped, since two null pointers are equal and would fail the check for
    // fresh objects.
    if (*j != nullptr) {
      EXPECT_NE(i->get(), j->get());
    }
  }
}

TEST(Schedule, EqualityIsByClassAndFieldsNeverByPointer) {
  // The two alarms have the same Sid and the same other fields, so only their class can tell them
  // apart.
  auto logon = std::make_shared<LogonAlarm>();
  logon->Sid = u"S-1";
  auto logoff = std::make_shared<LogoffAlarm>();
  logoff->Sid = u"S-1";
  // Copies the object, not the pointer: a second LogonAlarm with equal fields at another address.
  auto same = std::make_shared<LogonAlarm>(*logon);
  EXPECT_TRUE(SameAlarm(logon, same));
  EXPECT_FALSE(SameAlarm(logon, logoff));
  EXPECT_FALSE(SameAlarm(logon, nullptr));
  EXPECT_TRUE(SameAlarm(nullptr, nullptr));
  // The daily flag belongs to the common part of the alarm, and it has to count in the comparison
  // as well as the fields of the class.
  same->OnceADayFlag = true;
  EXPECT_FALSE(SameAlarm(logon, same));
  // These two calendar classes have the same fields, Months and Days, and both are left at their
  // defaults here. The comparison must still say no, because the class differs.
  auto periodic = std::make_shared<MonthlyPeriodicDatePeriodic>();
  auto mask = std::make_shared<MonthlyPeriodicDateMask>();
  EXPECT_FALSE(SameCalendar(periodic, mask));
  EXPECT_TRUE(SameCalendar(periodic, std::make_shared<MonthlyPeriodicDatePeriodic>()));
}

TEST(Schedule, ANullElementIsAnEmptyNodeAndReadsBackNull) {
  Schedule schedule;
  // The null comes first, so a reader that stopped at an empty node would lose the alarm after it.
  schedule.Alarms = {nullptr, std::make_shared<StartupAlarm>()};
  schedule.Conditions = {nullptr};
  const std::string tree = Written(schedule);
  // Cuts the text just before the first key after the lists; the searched text begins with a
  // space, so no trailing blank is left over. A null is an item with an empty "Alarm" node inside,
  // which is not the same as a missing item.
  EXPECT_EQ(tree.substr(0, tree.find(" MaxDelayPeriod")),
            "Alarms{list{item{Alarm{}} item{Alarm{polyType:u32=8 OnceADayFlag:bool=0 impl{}}}}} "
            "Conditions{list{item{Condition{}}}}");
  Schedule read;
  TreeDeserializer d(tree);
  d >> read;
  // Asserted before front() and back(), which are undefined on an empty list.
  ASSERT_EQ(read.Alarms.size(), 2u);
  EXPECT_EQ(read.Alarms.front(), nullptr);
  ASSERT_NE(read.Alarms.back(), nullptr);
  // 8 is the flag of StartupAlarm, written as polyType and turned back into an object of that
  // class.
  EXPECT_EQ(read.Alarms.back()->GetType(), 0x8u);
  ASSERT_EQ(read.Conditions.size(), 1u);
  EXPECT_EQ(read.Conditions.front(), nullptr);
}

TEST(Schedule, AnAlarmWithoutItsDailyFlagEndsTheAlarmsButNotTheOtherFields) {
  Schedule read;
  // A marker: the text below has no MaxRetries, so the 9 must survive the read.
  read.MaxRetries = 9;
  // The second alarm lacks OnceADayFlag. Read by itself such a node throws, as the node table
  // further down shows; inside a schedule the error ends the list and the reading of the record
  // goes on.
  TreeDeserializer d(
      "Alarms{list{item{Alarm{polyType:u32=16 OnceADayFlag:bool=1 impl{}}} item{Alarm{polyType:u32=8 impl{}}} "
      "item{Alarm{polyType:u32=32 OnceADayFlag:bool=0 impl{}}}}} "
      "Conditions{list{item{Condition{polyType:u32=2 impl{}}}}} MaxDelayPeriod:i64=5 RetryPeriod:i64=6 "
      "WaitActionType:u32=7 Unique:bool=1 PreventFromSleeping:bool=0 Type:u32=3");
  d >> read;
  // Two and not three: the good alarm of type 16, then the element of the broken one, left null.
  // The alarm of type 32 behind it is not reached.
  ASSERT_EQ(read.Alarms.size(), 2u);
  ASSERT_NE(read.Alarms.front(), nullptr);
  EXPECT_EQ(read.Alarms.front()->GetType(), 0x10u);
  EXPECT_TRUE(read.Alarms.front()->OnceADayFlag);
  EXPECT_EQ(read.Alarms.back(), nullptr);
  // Conditions comes after the broken list in the text, so a proper element here shows that the
  // reader has left the alarms cleanly.
  ASSERT_EQ(read.Conditions.size(), 1u);
  ASSERT_NE(read.Conditions.front(), nullptr);
  EXPECT_EQ(read.Conditions.front()->GetType(), 0x2u);
  // MaxRetries is missing and keeps its value; the rest is read.
  EXPECT_EQ(read.MaxDelayPeriod, 5);
  // These values are all different from the defaults, so a field that was skipped could not pass
  // by chance.
  EXPECT_EQ(read.RetryPeriod, 6);
  EXPECT_EQ(read.MaxRetries, 9u);
  EXPECT_EQ(read.WaitActionType, 7u);
  EXPECT_TRUE(read.Unique);
  EXPECT_FALSE(read.PreventFromSleeping);
  EXPECT_EQ(read.Type, 3u);
}

TEST(Schedule, ListsAreReplacedOnlyWhenTheirNodesAreThere) {
  // Kept in a variable so that the test can later check for the very same object, not just an
  // equal one.
  const auto held = std::make_shared<RebootAlarm>();
  Schedule read;
  read.Alarms = {held};
  read.Conditions = {std::make_shared<OnceInLifeCondition>()};
  // There is no "Alarms" node at all, which is different from an empty one. Under "Conditions" the
  // third child is called "other" and not "item", so the reader has to pass over it.
  TreeDeserializer d(
      "Conditions{list{item{Condition{polyType:u32=1 impl{}}} item{Condition{polyType:u32=2 impl{}}} "
      "other{Condition{polyType:u32=16 impl{}}}}}");
  d >> read;
  ASSERT_EQ(read.Alarms.size(), 1u);
  // Compares pointers: the old list must be untouched, not rebuilt with equal contents.
  EXPECT_EQ(read.Alarms.front(), held);
  // Two elements mean that the held OnceInLifeCondition was dropped and not added to, and that the
  // child named "other" was not taken.
  ASSERT_EQ(read.Conditions.size(), 2u);
  EXPECT_EQ(read.Conditions.front()->GetType(), 0x1u);
  EXPECT_EQ(read.Conditions.back()->GetType(), 0x2u);
}

TEST(Schedule, AContainerAwareSerializerGetsTheListsThroughIterators) {
  Schedule schedule;
  // Holds an object and a null, since both must come out of the iterator form as items.
  schedule.Alarms = {std::make_shared<PowerOffAlarm>(), nullptr};
  const std::string tree = Written(schedule, true);
  // With container awareness the list is the value of the key itself, with no inner "list" node;
  // compare the forms in the null element test. The empty Conditions is written as ":list{}".
  EXPECT_EQ(tree.substr(0, tree.find(" MaxDelayPeriod")),
            "Alarms:list{item{Alarm{polyType:u32=64 OnceADayFlag:bool=0 impl{}}} item{Alarm{}}} Conditions:list{}");
}

// The metadata of each of these records is one single entry, the class name under "Is". There is
// no "Version" entry beside it.
TEST(Schedule, TheSixRecordsAreTheirNames) {
  const std::pair<const Serialization::MetaInfo*, const char*> cases[] = {
      {&Serialization::GetMetaInfo<TimeOfDay>(), "ScheduleManagement::TimeOfDay"},
      {&Serialization::GetMetaInfo<Date>(), "ScheduleManagement::Date"},
      {&Serialization::GetMetaInfo<RepeatDuringDay>(), "ScheduleManagement::RepeatDuringDay"},
      {&Serialization::GetMetaInfo<TimeDistributionParameters>(), "ScheduleManagement::TimeDistributionParameters"},
      {&Serialization::GetMetaInfo<TimeIntervalCondition>(), "ScheduleManagement::TimeIntervalCondition"},
      {&Serialization::GetMetaInfo<Schedule>(), "ScheduleManagement::Schedule"},
  };
  for (const auto& [record, name] : cases) {
    SCOPED_TRACE(name);
    // Each record is a pointer to a pointer-like MetaInfo, hence the double dereference below.
    // Both ASSERTs guard at(0).
    ASSERT_NE(*record, nullptr);
    ASSERT_EQ((*record)->size(), 1u);
    EXPECT_STREQ((*record)->at(0).Name, "Is");
    EXPECT_STREQ((*record)->at(0).ValueKind, "StringValue");
    EXPECT_STREQ((*record)->at(0).Value, name);
  }
}

// Widths and orders of the node forms.
TEST(ScheduleForms, WidthsAndOrdersAreEachClasssOwn) {
  MonthlyDate monthly_date;
  // Sets the highest and the lowest bit. The expected 2147483649 appears only if the field is
  // written as unsigned 32 bits; as a signed number it would be negative.
  monthly_date.Days = 0x80000001;
  monthly_date.Months = 0xFFFF;
  MonthlyDayOfWeek day_of_week;
  day_of_week.Days = 0x7F;
  day_of_week.Weeks = 0x1F;
  day_of_week.Months = 0xFFF;
  MonthlyPeriodicDayOfWeek periodic_day_of_week;
  // 70000 doesn't fit in 16 bits, so this class must write Months as u32, although MonthlyDate and
  // MonthlyDayOfWeek write theirs as u16. Its Months also comes before Days, the other way round
  // from those two.
  periodic_day_of_week.Months = 70000;
  periodic_day_of_week.Days = 0x80000000;
  periodic_day_of_week.Weeks = 3;
  WeeklyCalendar weekly;
  weekly.WeekInterval = 2;
  // Two bits far apart, 0x41 = 64 + 1 = 65, written as u8 next to a u16 interval.
  weekly.Days = 0x41;
  TimeIntervalCondition window;
  // The fields are assigned here in another order than the expected text has them: the writer's
  // order is its own, beginning with StartTime. DaysDisabled 0x60 comes out as 96.
  window.UtcBasedSettings = true;
  window.IntervalInSeconds = 3600;
  window.StartTime = {1, 2, 3};
  window.DaysDisabled = 0x60;
  OnceAlarm once;
  once.StartDate = {31, 12, 2099};
  // The braces run second, minute, hour, so this is 23:30:00. The date above runs day, month,
  // year.
  once.StartTime = {0, 30, 23};
  once.MachineWake = true;
  EventLogMessageAlarm event_log;
  // An enumeration field gets a node of its own, with the type name as key and the value's name as
  // text.
  event_log.EventType = EL_AUDIT_FAILURE;
  IPRangesMatchedCondition ranges;
  ranges.IPRanges = {u"10.0.0.0/8", u"192.168.1.1-192.168.1.9"};
  ranges.Inverted = true;
  // The map is expected in the order "C:", U+1F600, U+FF21, so the numbers appear as 3, 2, 1.
  // U+1F600 begins with the unit 0xD83D, which is below 0xFF21; sorting the UTF-8 text instead
  // would swap the last two.
  SpaceChangeAlarm space;
  // U+FF21 comes after U+1F600 by UTF-16 code units, before it by UTF-8 bytes.
  space.volMap = {{u"\uFF21", 1}, {u"\U0001F600", 2}, {u"C:", 3}};
  CustomAlarm custom;
  custom.CustomAlarmType = 5;
  // Left at its defaults to show the longest form: the missing calendar is an empty "Calendar"
  // node inside the field, and the nested dates and times are written in full with zeros. EndTime
  // inside RepeatAtDay is the one nested record without the "^7" mark.
  TimeAlarm time_alarm;
  // The left sides are already finished texts when the loop starts. Two classes appear a second
  // time with container awareness: the map then uses its keys as names, "C::u64=3", while the
  // vector keeps "item".
  const std::pair<std::string, std::string> cases[] = {
      {Written(Date{31, 12, 2099}), "Day:u8=31 Month:u8=12 Year:u16=2099"},
      {Written(monthly_date), "Days:u32=2147483649 Months:u16=65535"},
      {Written(day_of_week), "Days:u8=127 Weeks:u8=31 Months:u16=4095"},
      {Written(periodic_day_of_week), "Months:u32=70000 Days:u32=2147483648 Weeks:u8=3"},
      {Written(weekly), "WeekInterval:u16=2 Days:u8=65"},
      {Written(window),
       "StartTime^7<ScheduleManagement::TimeOfDay>{Second:u8=1 Minute:u8=2 Hour:u8=3} IntervalInSeconds:u32=3600 "
       "UtcBasedSettings:bool=1 DaysDisabled:u8=96 IsInvertedInterval:bool=0"},
      {Written(once),
       "StartDate^7<ScheduleManagement::Date>{Day:u8=31 Month:u8=12 Year:u16=2099} "
       "StartTime^7<ScheduleManagement::TimeOfDay>{Second:u8=0 Minute:u8=30 Hour:u8=23} MachineWake:bool=1"},
      {Written(event_log),
       "EventLogName:text= EventSource:text= EventId:u32=0 EventType{EventLogMessageType:narrow=EL_AUDIT_FAILURE}"},
      {Written(ranges),
       "IPRanges{vector{item:text=10.0.0.0/8 item:text=192.168.1.1-192.168.1.9}} Inverted:bool=1"},
      {Written(space),
       "volMap{map{item{first:text=C: second:u64=3} item{first:text=\U0001F600 second:u64=2} "
       "item{first:text=\uFF21 second:u64=1}}}"},
      {Written(space, true), "volMap:map{C::u64=3 \U0001F600:u64=2 \uFF21:u64=1}"},
      {Written(ranges, true), "IPRanges:vector{item:text=10.0.0.0/8 item:text=192.168.1.1-192.168.1.9} Inverted:bool=1"},
      {Written(custom), "CustomAlarmType:u32=5 ActivationExpression:blob="},
      {Written(TimeSinceTaskFinishedAlarm{}),
       "Criteria{TaskResultCriteria:narrow=TASK_RESULT_SUCCESS} IntervalInSeconds:u32=0 "
       "TID:guid=00000000-0000-0000-0000-000000000000"},
      {Written(time_alarm),
       "MachineWake:bool=0 RunLater:bool=0 UtcBasedSettings:bool=0 "
       "BeginDate^7<ScheduleManagement::Date>{Day:u8=0 Month:u8=0 Year:u16=0} "
       "EndDate^7<ScheduleManagement::Date>{Day:u8=0 Month:u8=0 Year:u16=0} Calendar{Calendar{}} "
       "StartTime^7<ScheduleManagement::TimeOfDay>{Second:u8=0 Minute:u8=0 Hour:u8=0} "
       "RepeatAtDay^7<ScheduleManagement::RepeatDuringDay>{TimeInterval:u32=0 "
       "EndTime<ScheduleManagement::TimeOfDay>{Second:u8=0 Minute:u8=0 Hour:u8=0}} StartTimeDelay:u32=0 "
       "SkipOccurrences:u32=0 Distribution^7<ScheduleManagement::TimeDistributionParameters>{Enabled:bool=0 "
       "Interval:u32=0 Method:u32=0}"},
  };
  for (const auto& [written, expected] : cases) {
    SCOPED_TRACE(expected);
    EXPECT_EQ(written, expected);
  }
}

TEST(ScheduleForms, ReadersKeepWhatTheNodeLacksAndTheFirstOfARepeatedText) {
  // Second 5, minute 6, hour 7. The text has only Hour, so the first two stay and 7 becomes 20.
  TimeOfDay time{5, 6, 7};
  TreeDeserializer only_hour("Hour:u8=20");
  only_hour >> time;
  EXPECT_EQ(time.Second, 5);
  EXPECT_EQ(time.Minute, 6);
  EXPECT_EQ(time.Hour, 20);

  // Here a whole nested node is missing. EndTime must keep {1, 2, 3}, so its hour is still 3 after
  // the read.
  RepeatDuringDay repeat{1, {1, 2, 3}};
  TreeDeserializer no_end("TimeInterval:u32=600");
  no_end >> repeat;
  EXPECT_EQ(repeat.TimeInterval, 600u);
  EXPECT_EQ(repeat.EndTime.Hour, 3);

  SpaceChangeAlarm space;
  // An old entry that must vanish: when the node is there, the map is replaced and not merged
  // into.
  space.volMap = {{u"old", 9}};
  TreeDeserializer repeated(
      "volMap{map{item{first:text=D: second:u64=1} item{first:text=D: second:u64=2} item{first:text=E: "
      "second:u64=3}}}");
  repeated >> space;
  // For the repeated "D:" the first value, 1, wins over the later 2. Assigning through operator[]
  // for each item would give 2 instead.
  EXPECT_EQ(space.volMap, (std::map<std::u16string, uint64_t>{{u"D:", 1}, {u"E:", 3}}));

  IPRangesMatchedCondition ranges;
  ranges.IPRanges = {u"old"};
  // The child named "other" is not an element, and the old content goes away because the node is
  // present.
  TreeDeserializer three("IPRanges{vector{item:text=a item:text=b item:text=c other:text=d}} Inverted:bool=1");
  three >> ranges;
  EXPECT_EQ(ranges.IPRanges, (std::vector<std::u16string>{u"a", u"b", u"c"}));
  EXPECT_TRUE(ranges.Inverted);

  CustomAlarm custom;
  // Starts with one byte so that the outcome is visible. An empty blob is a value and clears the
  // field; a missing one would be a case of keeping it.
  custom.ActivationExpression = {1};
  TreeDeserializer empty_blob("CustomAlarmType:u32=1 ActivationExpression:blob=");
  empty_blob >> custom;
  EXPECT_TRUE(custom.ActivationExpression.empty());
}

// What a polymorphic pointer holds, as its writer puts it.
template <typename Base>
std::string Holding(const std::shared_ptr<Base>& value) {
  // Goes through the writer of the base pointer, which puts the family node with polyType around
  // the fields; Written on the object itself gives the fields only. Callers holding a derived
  // pointer name Base explicitly, since it can't be deduced through the conversion.
  TreeSerializer s;
  s << value;
  return s.Tree();
}

// A class of each family whose flag is in no table.
struct StrayAlarm : Alarm {
  // 0x4000 is the 16384 of the expected texts.
  uint32_t GetType() const override { return 0x4000; }
};
// 0x80 is 128. The calendars do have a class with that flag, so flags have a meaning only within
// their own family.
struct StrayCondition : Condition {
  uint32_t GetType() const override { return 0x80; }
};
// 0x100 is 256, a known flag among the alarms but not among the calendars.
struct StrayCalendar : Calendar {
  uint32_t GetType() const override { return 0x100; }
};

// Ends right before the line number, which each use appends: 274 when reading, 192 when writing.
// These numbers follow the lines of the polytypes source, so moving code there means updating them
// here.
constexpr char kAlarmAssertion[] =
    "Assertion failed: !\"Unknown polymorph type of Alarm!\", file schedule_common_polytypes, line ";
constexpr char kConditionAssertion[] =
    "Assertion failed: !\"Unknown polymorph type of Condition!\", file schedule_common_polytypes, line ";
constexpr char kCalendarAssertion[] =
    "Assertion failed: !\"Unknown polymorph type of Calendar!\", file schedule_common_polytypes, line ";

// One node read into a pointer (null or holding `held`): what the pointer holds afterwards, or
// "throws" with what it holds; and the assertions raised.
struct NodeCase {
  // Selects the pointer type to read into, and with the prefix "held" also the object that the
  // pointer starts with.
  const char* family;
  const char* node;
  // The text of the pointer after the read, preceded by "throws " if reading threw, or by "new "
  // if a held object was replaced.
  const char* result;
  // One line without its line break; empty when the read must raise no assertion.
  std::string assertion;
};

template <typename Base>
std::string ReadNode(const char* node, const std::shared_ptr<Base>& held) {
  // A second pointer to the held object. `held` itself stays as it was, so the two can be compared
  // after the read.
  std::shared_ptr<Base> target = held;
  TreeDeserializer d(node);
  try {
    d >> target;
  } catch (const Common::Error&) {
    // Shows the target as the exception left it. Only Common::Error is expected; another kind of
    // exception would escape.
    return "throws " + Holding(target);
  }
  // Tests identity and not equality, so a held object refilled in place would lack the "new " and
  // fail its row.
  if (held != nullptr && target != held) return "new " + Holding(target);
  return Holding(target);
}

TEST(SchedulePolytypesDeathTest, NodesReadAsTheirFamilysTableSays) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Three kinds of outcome. No polyType gives null quietly. A flag outside the table gives null
  // with an assertion for alarms and conditions, but quietly for calendars, also when nested in a
  // TimeAlarm. A known flag with a missing "impl", or for alarms a missing OnceADayFlag, throws.
  // Fields missing inside "impl" are filled with the defaults of the class, as Port 445 with an
  // empty HostName shows.
  const std::vector<NodeCase> cases = {
      {"alarm", "Alarm{}", "Alarm{}", ""},
      {"alarm", "Alarm{polyType:u32=16384 OnceADayFlag:bool=1 impl{}}", "Alarm{}", std::string(kAlarmAssertion) + "274"},
      {"alarm", "Alarm{polyType:u32=8 impl{}}", "throws Alarm{}", ""},
      {"alarm", "Alarm{polyType:u32=8 OnceADayFlag:bool=1}", "throws Alarm{}", ""},
      {"alarm", "Alarm{OnceADayFlag:bool=1 impl{}}", "Alarm{}", ""},
      {"alarm", "Alarm{polyType:u32=2 OnceADayFlag:bool=1 impl{Sid:text=S-1 SessType{SessionType:narrow=ST_GROUP}}}",
       "Alarm{polyType:u32=2 OnceADayFlag:bool=1 impl{Sid:text=S-1 SessType{SessionType:narrow=ST_GROUP}}}", ""},
      {"alarm", "Alarm{polyType:u32=256 OnceADayFlag:bool=0 impl{}}",
       "Alarm{polyType:u32=256 OnceADayFlag:bool=0 impl{Criteria{TaskResultCriteria:narrow=TASK_RESULT_SUCCESS} "
       "IntervalInSeconds:u32=0 TID:guid=00000000-0000-0000-0000-000000000000}}",
       ""},
      {"alarm", "Alarm{polyType:u32=1 OnceADayFlag:bool=0 impl{Calendar{Calendar{polyType:u32=256 impl{}}}}}",
       "Alarm{polyType:u32=1 OnceADayFlag:bool=0 impl{MachineWake:bool=0 RunLater:bool=0 UtcBasedSettings:bool=0 "
       "BeginDate^7<ScheduleManagement::Date>{Day:u8=0 Month:u8=0 Year:u16=0} "
       "EndDate^7<ScheduleManagement::Date>{Day:u8=0 Month:u8=0 Year:u16=0} Calendar{Calendar{}} "
       "StartTime^7<ScheduleManagement::TimeOfDay>{Second:u8=0 Minute:u8=0 Hour:u8=0} "
       "RepeatAtDay^7<ScheduleManagement::RepeatDuringDay>{TimeInterval:u32=0 "
       "EndTime<ScheduleManagement::TimeOfDay>{Second:u8=0 Minute:u8=0 Hour:u8=0}} StartTimeDelay:u32=0 "
       "SkipOccurrences:u32=0 Distribution^7<ScheduleManagement::TimeDistributionParameters>{Enabled:bool=0 "
       "Interval:u32=0 Method:u32=0}}}",
       ""},
      {"calendar", "Calendar{}", "Calendar{}", ""},
      {"calendar", "Calendar{polyType:u32=256 impl{}}", "Calendar{}", ""},
      {"calendar", "Calendar{polyType:u32=0 impl{}}", "Calendar{}", ""},
      {"calendar", "Calendar{polyType:u32=3 impl{}}", "Calendar{}", ""},
      {"calendar", "Calendar{polyType:u32=4 impl{Days:u32=2147483649 Months:u16=65535}}",
       "Calendar{polyType:u32=4 impl{Days:u32=2147483649 Months:u16=65535}}", ""},
      {"calendar", "Calendar{polyType:u32=2 impl{WeekInterval:u16=2}}",
       "Calendar{polyType:u32=2 impl{WeekInterval:u16=2 Days:u8=0}}", ""},
      {"calendar", "Calendar{polyType:u32=32}", "throws Calendar{}", ""},
      {"condition", "Condition{}", "Condition{}", ""},
      {"condition", "Condition{polyType:u32=128 impl{}}", "Condition{}", std::string(kConditionAssertion) + "420"},
      {"condition", "Condition{polyType:u32=4 impl{Port:u32=445}}",
       "Condition{polyType:u32=4 impl{HostName:text= Port:u32=445}}", ""},
      // Over a held object of the same class: a new object with the class's defaults.
      {"held condition", "Condition{polyType:u32=4 impl{Port:u32=445}}",
       "new Condition{polyType:u32=4 impl{HostName:text= Port:u32=445}}", ""},
      // An unlisted flag over a held alarm leaves it as it was, its daily flag included.
      {"held alarm", "Alarm{polyType:u32=16384 OnceADayFlag:bool=1 impl{}}",
       "Alarm{polyType:u32=8 OnceADayFlag:bool=0 impl{}}", std::string(kAlarmAssertion) + "274"},
      {"held alarm", "Alarm{polyType:u32=8 OnceADayFlag:bool=1 impl{}}",
       "new Alarm{polyType:u32=8 OnceADayFlag:bool=1 impl{}}", ""},
      // A known flag without "impl" drops the object it made; the held one stays.
      {"held alarm", "Alarm{polyType:u32=8 OnceADayFlag:bool=1}", "throws Alarm{polyType:u32=8 OnceADayFlag:bool=0 impl{}}",
       ""},
      {"held alarm", "Alarm{polyType:u32=2 OnceADayFlag:bool=1 impl{Sid:text=S-2 SessType{SessionType:narrow=ST_GROUP}}}",
       "new Alarm{polyType:u32=2 OnceADayFlag:bool=1 impl{Sid:text=S-2 SessType{SessionType:narrow=ST_GROUP}}}", ""},
  };
  // The body runs in a child process, so gtest checks inside it would not be counted here. It
  // prints mismatches to stderr and reports through its return value, which has to lead to exit
  // code 0.
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([&] {
                bool passed = true;
                for (const NodeCase& c : cases) {
                  // The captured text keeps growing over the rows, so its length beforehand marks
                  // where this row's part begins.
                  const size_t before = TestSupport::CapturedAssertions().size();
                  const std::string family = c.family;
                  std::string result;
                  if (family == "alarm") result = ReadNode<Alarm>(c.node, nullptr);
                  // StartupAlarm has flag 8 and its daily flag off. The rows use the same class,
                  // another class and an unlisted flag against it.
                  if (family == "held alarm") result = ReadNode<Alarm>(c.node, std::make_shared<StartupAlarm>());
                  if (family == "condition") result = ReadNode<Condition>(c.node, nullptr);
                  if (family == "held condition") {
                    auto held = std::make_shared<DestinationAvailableCondition>();
                    // Must not be seen in the result: the row expects an empty HostName, which
                    // proves that the reader made a new object and did not fill this one.
                    held->HostName = u"nas";
                    result = ReadNode<Condition>(c.node, held);
                  }
                  if (family == "calendar") result = ReadNode<Calendar>(c.node, nullptr);
                  std::string raised = TestSupport::CapturedAssertions().substr(before);
                  // Drops the line break at the end. The check matters, since pop_back on an empty
                  // string is undefined.
                  if (!raised.empty()) raised.pop_back();
                  if (result != c.result || raised != c.assertion) {
                    std::fprintf(stderr, "MISMATCH %s: got [%s] [%s]\n", c.node, result.c_str(), raised.c_str());
                    // Goes on with the next row, so one run lists all mismatches.
                    passed = false;
                  }
                }
                return passed;
              }),
              ::testing::ExitedWithCode(0), "");
}

// Classes that share an impl writer differ only in "polyType" and read back as the flag's class.
TEST(SchedulePolytypes, SharedImplFormsDifferOnlyInTheirFlag) {
  auto logon = std::make_shared<LogonAlarm>();
  logon->Sid = u"S-1-5-21";
  // Needed for a clean write: the default SessType is 0, which has no name and would raise an
  // assertion, as the enumeration cases below show.
  logon->SessType = ST_GROUP;
  auto logoff = std::make_shared<LogoffAlarm>();
  logoff->Sid = u"S-1-5-21";
  logoff->SessType = ST_GROUP;
  // The shared tail of both texts, from the space after the flag to the three closing braces of
  // SessType, impl and Alarm. It is used both as expected output and as input.
  const char kLogonImpl[] = " OnceADayFlag:bool=0 impl{Sid:text=S-1-5-21 SessType{SessionType:narrow=ST_GROUP}}}";
  EXPECT_EQ(Holding<Alarm>(logon), std::string("Alarm{polyType:u32=2") + kLogonImpl);
  EXPECT_EQ(Holding<Alarm>(logoff), std::string("Alarm{polyType:u32=4") + kLogonImpl);
  for (const uint32_t flag : {0x2u, 0x4u}) {
    std::shared_ptr<Alarm> read;
    // Puts the flag in front of the same tail, so the class of the object read can come from
    // polyType alone.
    TreeDeserializer d("Alarm{polyType:u32=" + std::to_string(flag) + kLogonImpl);
    d >> read;
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetType(), flag);
    // Both branches are converted to the base pointer, because pointers to two sibling classes
    // have no common type for the conditional.
    EXPECT_TRUE(SameAlarm(read, flag == 0x2 ? std::shared_ptr<Alarm>(logon) : std::shared_ptr<Alarm>(logoff)));
  }

  auto periodic = std::make_shared<MonthlyPeriodicDatePeriodic>();
  auto mask = std::make_shared<MonthlyPeriodicDateMask>();
  auto mask_periodic = std::make_shared<MonthlyMaskDatePeriodic>();
  // A generic lambda, since the three classes are filled through equal field names and not through
  // a shared base.
  const auto fill = [](auto& calendar) {
    // 0x801 is 2048 + 1 = 2049, and 0x40000001 below is 1073741824 + 1 = 1073741825, the numbers
    // in the expected text.
    calendar.Months = 0x801;
    calendar.Days = 0x40000001;
  };
  fill(*periodic);
  fill(*mask);
  fill(*mask_periodic);
  const char kPeriodicImpl[] = " impl{Months:u32=2049 Days:u32=1073741825}}";
  EXPECT_EQ(Holding<Calendar>(periodic), std::string("Calendar{polyType:u32=16") + kPeriodicImpl);
  EXPECT_EQ(Holding<Calendar>(mask), std::string("Calendar{polyType:u32=32") + kPeriodicImpl);
  EXPECT_EQ(Holding<Calendar>(mask_periodic), std::string("Calendar{polyType:u32=128") + kPeriodicImpl);
  for (const uint32_t flag : {0x10u, 0x20u, 0x80u}) {
    std::shared_ptr<Calendar> read;
    TreeDeserializer d("Calendar{polyType:u32=" + std::to_string(flag) + kPeriodicImpl);
    d >> read;
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetType(), flag);
    // Compares the written texts, which include polyType, so the class is checked along with the
    // fields. Flag 0x10 selects `periodic`, 0x20 `mask`, and 0x80 `mask_periodic`.
    EXPECT_EQ(Holding(read), Holding<Calendar>(flag == 0x10 ? std::shared_ptr<Calendar>(periodic)
                                               : flag == 0x20 ? std::shared_ptr<Calendar>(mask)
                                                              : std::shared_ptr<Calendar>(mask_periodic)));
  }
}

TEST(SchedulePolytypesDeathTest, ClassesOutsideTheTablesAreWrittenWithoutImpl) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([] {
                // Each result is kept in its own variable so that all three writes happen, in this
                // order. Joined by && directly, a failed one would skip the rest, and the expected
                // text below needs the three assertions one after another.
                const bool alarm = Holding<Alarm>(std::make_shared<StrayAlarm>()) ==
                                   "Alarm{polyType:u32=16384 OnceADayFlag:bool=0}";
                const bool condition =
                    Holding<Condition>(std::make_shared<StrayCondition>()) == "Condition{polyType:u32=128}";
                const bool calendar =
                    Holding<Calendar>(std::make_shared<StrayCalendar>()) == "Calendar{polyType:u32=256}";
                return alarm && condition && calendar;
              }),
              ::testing::ExitedWithCode(0),
              std::string(kAlarmAssertion) + "192\n" + kConditionAssertion + "346\n" + kCalendarAssertion + "67");
}

TEST(SchedulePolytypes, AWriterFailurePassesOnWithTheNodesEnded) {
  auto alarm = std::make_shared<TimeAlarm>();
  // Gives the alarm a nested polymorphic node, so that some of the failures happen with several
  // nodes open.
  alarm->Calendar = std::make_shared<DailyCalendar>();
  // Moves the failure one step further in each round, with a new serializer every time.
  for (int fail_at = 1; fail_at <= 6; ++fail_at) {
    SCOPED_TRACE(fail_at);
    TreeSerializer s(false, fail_at);
    // The conversion to the base pointer picks the polymorphic writer. The error has to reach the
    // caller as it is and not be swallowed on the way.
    EXPECT_THROW(s << std::shared_ptr<Alarm>(alarm), Common::Error);
    // Zero after the exception means that the nodes open at that moment were ended while it passed
    // through.
    EXPECT_EQ(s.Depth(), 0);
  }
}

// The enumerations.
struct EnumWriteCase {
  // A function and not a finished text, so that the write runs inside the child process, after the
  // trace recorder of its row has been set up.
  std::function<std::string()> write;
  const char* tree;
  const char* traced_text;  // null: nothing traced
};

TEST(ScheduleEnumsDeathTest, ValuesWithoutANameAreWrittenAsSignedNumbers) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Five rows have a value without a name and three have names. The number is written signed:
  // 0x80000000 becomes -2147483648, in the tree and in the traced text alike. The last row reaches
  // the same path through a field, the default SessType of a LogonAlarm.
  const std::vector<EnumWriteCase> cases = {
      {[] { return Written(static_cast<SessionType>(0)); }, "SessionType:narrow=0", "Invalid enum value: 0"},
      {[] { return Written(static_cast<SessionType>(0x80000000u)); }, "SessionType:narrow=-2147483648",
       "Invalid enum value: -2147483648"},
      {[] { return Written(ST_ANY_USER); }, "SessionType:narrow=ST_ANY_USER", nullptr},
      {[] { return Written(EL_AUDIT_FAILURE); }, "EventLogMessageType:narrow=EL_AUDIT_FAILURE", nullptr},
      {[] { return Written(EL_SUCCESS); }, "EventLogMessageType:narrow=EL_SUCCESS", nullptr},
      {[] { return Written(static_cast<EventLogMessageType>(3)); }, "EventLogMessageType:narrow=3",
       "Invalid enum value: 3"},
      {[] { return Written(static_cast<TaskResultCriteria>(8)); }, "TaskResultCriteria:narrow=8",
       "Invalid enum value: 8"},
      {[] { return Written(LogonAlarm{}); }, "Sid:text= SessType{SessionType:narrow=0}", "Invalid enum value: 0"},
  };
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([&] {
                bool passed = true;
                for (const EnumWriteCase& c : cases) {
                  // Created before the write and once per row, so the errors counted are those of
                  // this row.
                  TestSupport::TraceRecorder traces;
                  const std::string tree = c.write();
                  const std::vector<TestSupport::TracedError> errors = traces.Errors();
                  // The count is part of the condition, so errors[0] below is touched only when
                  // there is exactly one.
                  bool ok = tree == c.tree && errors.size() == (c.traced_text != nullptr ? 1u : 0u);
                  if (ok && c.traced_text != nullptr) {
                    const Common::ErrorRecord* head = errors[0].error.GetHead();
                    // The order of the terms matters: `head` is tested for null before its file
                    // and function are read.
                    ok = errors[0].level == 3 && errors[0].error.GetCode() == 0x9c0008u &&
                         ConvertToUtf8(errors[0].error.GetText()) == c.traced_text && head != nullptr &&
                         std::string(head->file) == "schedule_common" && std::string(head->function) == "operator<<";
                  }
                  if (!ok) {
                    std::fprintf(stderr, "MISMATCH %s: got %s\n", c.tree, tree.c_str());
                    passed = false;
                  }
                }
                // The pattern below asks for the assertion of the writing side five times in a
                // row, once per row without a name. Adding such a row means raising the count.
                return passed;
              }),
              ::testing::ExitedWithCode(0),
              "(Assertion failed: !\"Unknown value of enum!\", file \\.\\./\\.\\./\\.\\./enterprise/serialize/utils, "
              "line 104\n){5}");
}

// Reads "Criteria" { "TaskResultCriteria": `name` } under "Root" through the object model into
// an alarm whose Criteria is 7; a null `name` leaves the child out.
uint32_t CriteriaRead(const char16_t* name) {
  const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
  std::unique_ptr<Lyx::Construction::Unit> criteria = factory.CreateComposite();
  // Without a name the "Criteria" node is still there but empty, which is the case of a missing
  // value and not of a missing node.
  if (name != nullptr) {
    Lyx::Util::AddProperty(*criteria, Lyx::StaticName("TaskResultCriteria"), factory.CreateString(name), factory);
  }
  std::unique_ptr<Lyx::Construction::Unit> root = factory.CreateComposite();
  Lyx::Util::AddProperty(*root, Lyx::StaticName("Criteria"), std::move(criteria), factory);
  TimeSinceTaskFinishedAlarm alarm;
  // A start value to recognize: it comes back unchanged when the reader finds no name.
  alarm.Criteria = static_cast<TaskResultCriteria>(7);
  // Works on a plain pointer to `root`. Since `root` is declared earlier, it is destroyed after
  // the deserializer.
  std::unique_ptr<Serialization::Deserializer> d = Lyx::Serialization::CreateDeserializer(root.get(), 0, factory);
  {
    // Lives in its own block, so the "Root" node is ended before the result is taken.
    Serialization::DeserializationScope node(*d, Serialization::Key("Root", false));
    *d >> alarm;
  }
  return alarm.Criteria;
}

TEST(ScheduleEnumsDeathTest, UnknownNamesAreReadAsTheNumberTheyBeginWith) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char16_t* name;
    uint32_t read;
    bool traced;
  };
  // Names are matched with their case, so the lower case form is unknown and, having no digits in
  // front, reads as 0. For " 4x" the blank is skipped and reading stops at the x, giving 4. "-1"
  // wraps to 0xFFFFFFFF in the unsigned result. Known names and a missing one trace nothing.
  const Case cases[] = {
      {u"TASK_RESULT_FAILURE", 2, false},
      {u"task_result_failure", 0, true},
      {u" 4x", 4, true},
      {u"-1", 0xFFFFFFFFu, true},
      {u"TASK_RESULT_NOT_SIGNIFICANT", 4, false},
      // No name at all: the field keeps its value.
      {nullptr, 7, false},
  };
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([&] {
                bool passed = true;
                for (const Case& c : cases) {
                  TestSupport::TraceRecorder traces;
                  const uint32_t read = CriteriaRead(c.name);
                  const std::vector<TestSupport::TracedError> errors = traces.Errors();
                  // The value alone would not be enough: 4 is the result both of a known name and
                  // of " 4x", and only the trace tells them apart.
                  bool ok = read == c.read && errors.size() == (c.traced ? 1u : 0u);
                  if (ok && c.traced) {
                    // The same level and code as on the writing side, but the text is a fixed one
                    // and does not contain the value.
                    ok = errors[0].level == 3 && errors[0].error.GetCode() == 0x9c0008u &&
                         ConvertToUtf8(errors[0].error.GetText()) == "SERIALIZER_ERROR_INVALID_ENUM_VALUE";
                  }
                  if (!ok) {
                    // A null name is replaced before the conversion. The converted temporary lives
                    // until the end of the whole call, so its c_str() stays valid for fprintf.
                    std::fprintf(stderr, "MISMATCH %s: read %u\n", c.name == nullptr ? "none" : ConvertToUtf8(c.name).c_str(),
                                 static_cast<unsigned>(read));
                    passed = false;
                  }
                }
                // Three assertions are expected, one for each row marked as traced, and from
                // another line than those of the writer.
                return passed;
              }),
              ::testing::ExitedWithCode(0),
              "(Assertion failed: !\"Unknown value of enum!\", file \\.\\./\\.\\./\\.\\./enterprise/serialize/utils, "
              "line 115\n){3}");
}

TEST(ScheduleEnums, TheAuditFailureIsSixteen) {
  // Pins the number itself, since the written form has only the name and would not show a change
  // of the value.
  EXPECT_EQ(static_cast<uint32_t>(EL_AUDIT_FAILURE), 16u);
  EventLogMessageAlarm alarm;
  // Reads the name back inside the field's own node, so the name table is checked in the reading
  // direction as well.
  TreeDeserializer d("EventType{EventLogMessageType:narrow=EL_AUDIT_FAILURE}");
  d >> alarm;
  EXPECT_EQ(alarm.EventType, EL_AUDIT_FAILURE);
}

}  // namespace
