// Every class of the alarm, condition and calendar families, written as the polymorphic node
// under "Root" and read back.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/generated/schedule_common_polytypes.h"
#include "tests/enterprise/generated/filled_schedule.h"
#include "tests/enterprise/generated/round_trip.h"

namespace RoundTripTest {
namespace {

// A class of the alarm, condition and calendar families: written as the polymorphic node under
// "Root", read back into a pointer that held a sentinel. Marks per field: 'f' filled, 'd' the
// class's default (a read makes a fresh object), '?' neither.
struct FamilyRow {
  const char* name;
  std::vector<std::string> fields;
  std::function<std::string(const char* removed)> read_after;
};

// The node name of a family.
template <typename Base>
std::string Family() {
  if constexpr (std::is_same_v<Base, ScheduleManagement::Alarm>) return "Alarm";
  if constexpr (std::is_same_v<Base, ScheduleManagement::Condition>) return "Condition";
  return "Calendar";
}

template <typename Base, typename T>
FamilyRow MakeFamilyRow(const char* name, std::shared_ptr<T> filled, std::shared_ptr<Base> sentinel) {
  FamilyRow row{name, {}, {}};
  std::apply([&](const auto&... field) { (row.fields.push_back(field.Key), ...); },
             Serialization::Table<T>::kFields);
  row.read_after = [filled, sentinel](const char* removed) {
    UnitPtr unit;
    {
      std::unique_ptr<Serialization::Serializer> serializer = Lyx::Serialization::CreateSerializer(Factory(), unit);
      Serialization::ObjectScope root(*serializer, Serialization::Key("Root", false));
      *serializer << std::shared_ptr<Base>(filled);
    }
    if (removed != nullptr) {
      Lyx::Construction::Property* node = Lyx::Util::FindProperty(*unit, Lyx::StaticName::Owning(Family<Base>()));
      Lyx::Construction::Property* impl =
          node == nullptr ? nullptr : Lyx::Util::FindProperty(node->GetValue(), Lyx::StaticName("impl"));
      if (impl == nullptr) return std::string("no impl");
      Lyx::Util::RemoveProperty(impl->GetValue(), Lyx::StaticName::Owning(removed));
    }
    UnitPtr read_unit = ThroughBytes(*unit);
    std::shared_ptr<Base> read = sentinel;
    std::unique_ptr<Serialization::Deserializer> deserializer =
        Lyx::Serialization::CreateDeserializer(read_unit.get(), 0, Factory());
    {
      Serialization::DeserializationScope root(*deserializer, Serialization::Key("Root", false));
      *deserializer >> read;
    }
    const auto* object = dynamic_cast<const T*>(read.get());
    if (object == nullptr || read == sentinel) return std::string("not read");
    const T fresh{};
    std::string marks;
    std::apply(
        [&](const auto&... field) {
          ((marks += Same(object->*field.Pointer, filled.get()->*field.Pointer) ? 'f'
                     : Same(object->*field.Pointer, fresh.*field.Pointer)       ? 'd'
                                                                                : '?'),
           ...);
        },
        Serialization::Table<T>::kFields);
    if constexpr (std::is_same_v<Base, ScheduleManagement::Alarm>) {
      marks += object->OnceADayFlag == filled->OnceADayFlag ? "+f" : "+?";
    }
    return marks;
  };
  return row;
}

// Every class of the three families, from the filled schedule: its alarms and conditions, and
// the calendars of its time alarms.
std::vector<FamilyRow> FamilyRows() {
  using namespace ScheduleManagement;
  const Schedule filled = FilledSchedule::EveryClass();
  std::vector<FamilyRow> rows;
  const auto sentinel_alarm = std::make_shared<RebootAlarm>();
  const auto sentinel_condition = std::make_shared<OnceInLifeCondition>();
  const auto sentinel_calendar = std::make_shared<DailyCalendar>();
  const auto add_alarm = [&]<typename T>(const std::shared_ptr<Alarm>& alarm, const char* name) {
    rows.push_back(MakeFamilyRow<Alarm>(name, std::static_pointer_cast<T>(alarm), std::shared_ptr<Alarm>(sentinel_alarm)));
  };
  const auto add_calendar = [&]<typename T>(const std::shared_ptr<Alarm>& alarm, const char* name) {
    rows.push_back(MakeFamilyRow<Calendar>(name, std::static_pointer_cast<T>(std::static_pointer_cast<TimeAlarm>(alarm)->Calendar),
                                           std::shared_ptr<Calendar>(sentinel_calendar)));
  };
  const auto add_condition = [&]<typename T>(const std::shared_ptr<Condition>& condition, const char* name) {
    rows.push_back(MakeFamilyRow<Condition>(name, std::static_pointer_cast<T>(condition),
                                            std::shared_ptr<Condition>(sentinel_condition)));
  };
  std::vector<std::shared_ptr<Alarm>> alarms(filled.Alarms.begin(), filled.Alarms.end());
  std::vector<std::shared_ptr<Condition>> conditions(filled.Conditions.begin(), filled.Conditions.end());
  add_alarm.operator()<TimeAlarm>(alarms[0], "TimeAlarm");
  add_alarm.operator()<LogonAlarm>(alarms[1], "LogonAlarm");
  add_alarm.operator()<LogoffAlarm>(alarms[2], "LogoffAlarm");
  add_alarm.operator()<StartupAlarm>(alarms[3], "StartupAlarm");
  add_alarm.operator()<ShutdownAlarm>(alarms[4], "ShutdownAlarm");
  add_alarm.operator()<RebootAlarm>(alarms[5], "RebootAlarm");
  add_alarm.operator()<PowerOffAlarm>(alarms[7], "PowerOffAlarm");
  add_alarm.operator()<SpaceChangeAlarm>(alarms[8], "SpaceChangeAlarm");
  add_alarm.operator()<TimeSinceTaskFinishedAlarm>(alarms[9], "TimeSinceTaskFinishedAlarm");
  add_alarm.operator()<TimeSinceLastPolicyBackupAlarm>(alarms[10], "TimeSinceLastPolicyBackupAlarm");
  add_alarm.operator()<OnceAlarm>(alarms[11], "OnceAlarm");
  add_alarm.operator()<ApplicationInstallAlarm>(alarms[12], "ApplicationInstallAlarm");
  add_alarm.operator()<EventLogMessageAlarm>(alarms[13], "EventLogMessageAlarm");
  add_alarm.operator()<CustomAlarm>(alarms[14], "CustomAlarm");
  add_calendar.operator()<DailyCalendar>(alarms[0], "DailyCalendar");
  add_calendar.operator()<WeeklyCalendar>(alarms[15], "WeeklyCalendar");
  add_calendar.operator()<MonthlyDate>(alarms[16], "MonthlyDate");
  add_calendar.operator()<MonthlyDayOfWeek>(alarms[17], "MonthlyDayOfWeek");
  add_calendar.operator()<MonthlyPeriodicDatePeriodic>(alarms[18], "MonthlyPeriodicDatePeriodic");
  add_calendar.operator()<MonthlyPeriodicDateMask>(alarms[19], "MonthlyPeriodicDateMask");
  add_calendar.operator()<MonthlyPeriodicDayOfWeek>(alarms[20], "MonthlyPeriodicDayOfWeek");
  add_calendar.operator()<MonthlyMaskDatePeriodic>(alarms[21], "MonthlyMaskDatePeriodic");
  add_condition.operator()<OnceADayCondition>(conditions[0], "OnceADayCondition");
  add_condition.operator()<AllUsersIdleCondition>(conditions[1], "AllUsersIdleCondition");
  add_condition.operator()<DestinationAvailableCondition>(conditions[2], "DestinationAvailableCondition");
  add_condition.operator()<TimeIntervalCondition>(conditions[3], "TimeIntervalCondition");
  add_condition.operator()<AllLoggedOffCondition>(conditions[5], "AllLoggedOffCondition");
  add_condition.operator()<TimeSinceLastPolicyBackupCondition>(conditions[6], "TimeSinceLastPolicyBackupCondition");
  add_condition.operator()<OnceInLifeCondition>(conditions[7], "OnceInLifeCondition");
  add_condition.operator()<PowerCablePluggedInCondition>(conditions[8], "PowerCablePluggedInCondition");
  add_condition.operator()<BatteryLevelEnoughCondition>(conditions[9], "BatteryLevelEnoughCondition");
  add_condition.operator()<IPRangesMatchedCondition>(conditions[10], "IPRangesMatchedCondition");
  add_condition.operator()<NotOnBannedWiFiCondition>(conditions[11], "NotOnBannedWiFiCondition");
  add_condition.operator()<NotOnMeteredConnectionCondition>(conditions[12], "NotOnMeteredConnectionCondition");
  add_condition.operator()<OnAllowedWiFiCondition>(conditions[13], "OnAllowedWiFiCondition");
  return rows;
}

TEST_F(RoundTrip, EveryFamilyClassComesBackWholeAsAFreshObject) {
  const std::vector<FamilyRow> rows = FamilyRows();
  EXPECT_EQ(rows.size(), 35u);
  for (const FamilyRow& row : rows) {
    SCOPED_TRACE(row.name);
    std::string expected(row.fields.size(), 'f');
    const std::string read = row.read_after(nullptr);
    EXPECT_EQ(read.substr(0, row.fields.size()), expected);
    EXPECT_TRUE(read.size() == row.fields.size() || read.substr(row.fields.size()) == "+f") << read;
  }
}

TEST_F(RoundTrip, AFamilyFieldRemovedFromImplTakesTheClassDefault) {
  for (const FamilyRow& row : FamilyRows()) {
    for (size_t i = 0; i < row.fields.size(); ++i) {
      SCOPED_TRACE(std::string(row.name) + "." + row.fields[i]);
      std::string expected(row.fields.size(), 'f');
      expected[i] = 'd';
      EXPECT_EQ(row.read_after(row.fields[i].c_str()).substr(0, row.fields.size()), expected);
    }
  }
}

}  // namespace
}  // namespace RoundTripTest
