// The option record of a VM replication run: its declared unit with the replication defaults and
// its setters.
#include "enterprise/replication/options/replication_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/generated/protection_configuration_common.h"
#include "tests/enterprise/common/lyx/serialize/counting_factory.h"
#include "tests/support/declared_unit_table.h"
#include "tests/support/error_matchers.h"

namespace {

namespace CM = ConfigurationManagement;
using TestSupport::HasCode;
using TestSupport::PrintedUnit;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

const Lyx::Construction::Unit& Field(const Lyx::BaseObject& object, const char* name) {
  return Lyx::Util::GetProperty(object.Branch(), Lyx::StaticName::Owning(name)).GetValue();
}

bool HasNil(const Lyx::BaseObject& object, const char* name) {
  return Lyx::Util::HasTrait(Field(object, name), Lyx::StaticName("Nil"));
}

template <typename T>
T ReadBack(const Lyx::BaseObject& object, const char* name, T sentinel) {
  Lyx::Serialization::DeserializeFromUnit(Field(object, name), sentinel, Factory());
  return sentinel;
}

const TestSupport::DeclaredUnit kUnits[] = {
    TestSupport::Declared<Replication::Options>(
        "Replication::Options",
        " Root (Composite)\n"
        "   [Is (Common::String) = Configuration::Option]\n"
        "   [Is (Common::String) = Replication::Options]\n"
        "   CbtUsage (j) = 0\n"
        "     [Nil (NIL)]\n"
        "   ErrorHandling (Composite)\n"
        "     [Is (Common::String) = ConfigurationManagement::ErrorConfiguration]\n"
        "     [Nil (NIL)]\n"
        "     [Version (y) = 57]\n"
        "     IgnoreErrors (b) = 1\n"
        "     ReattemptOnError (b) = 1\n"
        "     ReattemptTimeFrame (Composite)\n"
        "       [Is (Common::String) = Common::TimePeriod]\n"
        "       [Version (y) = 1]\n"
        "       PeriodType (j) = 1\n"
        "       Value (j) = 30\n"
        "     ReattemptsCount (j) = 30\n"
        "     SilentMode (b) = 0\n"
        "   EventTrace (Composite)\n"
        "     [Is (Common::String) = ConfigurationManagement::EventTraceConfiguration]\n"
        "     [Nil (NIL)]\n"
        "     [Version (y) = 57]\n"
        "     Snmp (Composite)\n"
        "       [Is (Common::String) = ConfigurationManagement::SnmpTraceConfiguration]\n"
        "       [Version (y) = 57]\n"
        "       Address (Common::String) = \n"
        "       CommonTrace (Composite)\n"
        "         [Is (Common::String) = ConfigurationManagement::TraceConfiguration]\n"
        "         IsGlobalConfigurationUsed (b) = 1\n"
        "         TraceLevel (j) = 3\n"
        "         TraceState (b) = 0\n"
        "       Community (Common::String) = \n"
        "     WindowsEventLog (Composite)\n"
        "       [Is (Common::String) = ConfigurationManagement::TraceConfiguration]\n"
        "       [Version (y) = 57]\n"
        "       IsGlobalConfigurationUsed (b) = 1\n"
        "       TraceLevel (j) = 3\n"
        "       TraceState (b) = 0\n"
        "   Notification (Composite)\n"
        "     [Is (Common::String) = ConfigurationManagement::NotificationConfiguration]\n"
        "     [Nil (NIL)]\n"
        "     [Version (y) = 57]\n"
        "     Email (Composite)\n"
        "       [Is (Common::String) = ConfigurationManagement::EmailNotifyConfiguration]\n"
        "       [Version (y) = 57]\n"
        "       CommonNotify (Composite)\n"
        "         [Is (Common::String) = ConfigurationManagement::CommonNotifyConfiguration]\n"
        "         Commands (j) = 0\n"
        "         CumulativeReport (b) = 0\n"
        "         CumulativeReportTimeout (j) = 720\n"
        "         Notify (b) = 0\n"
        "         Target (Common::String) = \n"
        "       EmailServiceProvider (j) = 0\n"
        "       Encryption (j) = 0\n"
        "       From (Common::String) = \n"
        "       IncomingServerAddress (Common::String) = \n"
        "       IncomingServerLogon (Composite)\n"
        "         [Is (Common::String) = AccessManagement::Logon]\n"
        "         [Version (y) = 1]\n"
        "         Password (Common::String) = \n"
        "         UserName (Common::String) = \n"
        "       IncomingServerPort (j) = 110\n"
        "       LogOnToIncoming (b) = 0\n"
        "       OutgoingServerAddress (Common::String) = \n"
        "       OutgoingServerLogon (Composite)\n"
        "         [Is (Common::String) = AccessManagement::Logon]\n"
        "         [Version (y) = 1]\n"
        "         Password (Common::String) = \n"
        "         UserName (Common::String) = \n"
        "       OutgoingServerPort (j) = 25\n"
        "       RetryConfiguration (Composite)\n"
        "         [Is (Common::String) = ConfigurationManagement::ErrorConfiguration]\n"
        "         IgnoreErrors (b) = 1\n"
        "         ReattemptOnError (b) = 1\n"
        "         ReattemptTimeFrame (Composite)\n"
        "           [Is (Common::String) = Common::TimePeriod]\n"
        "           [Version (y) = 1]\n"
        "           PeriodType (j) = 1\n"
        "           Value (j) = 30\n"
        "         ReattemptsCount (j) = 30\n"
        "         SilentMode (b) = 0\n"
        "       Subject (Common::String) = \n"
        "       UseSpecifiedOutgoing (b) = 0\n"
        "     Winpopup (Composite)\n"
        "       [Is (Common::String) = ConfigurationManagement::CommonNotifyConfiguration]\n"
        "       [Version (y) = 57]\n"
        "       Commands (j) = 0\n"
        "       CumulativeReport (b) = 0\n"
        "       CumulativeReportTimeout (j) = 720\n"
        "       Notify (b) = 0\n"
        "       Target (Common::String) = \n"
        "   PrePostCommands (Composite)\n"
        "     [Is (Common::String) = ConfigurationManagement::PrePostCommandConfiguration]\n"
        "     [Nil (NIL)]\n"
        "     [Version (y) = 57]\n"
        "     PostCommands (Composite)\n"
        "       [Is (Common::String) = ConfigurationManagement::CommandConfiguration]\n"
        "       [Version (y) = 57]\n"
        "       Command (Common::String) = \n"
        "       CommandArguments (Common::String) = \n"
        "       ContinueOnCommandError (b) = 0\n"
        "       WaitCommandComplete (b) = 1\n"
        "       WorkingDirectory (Common::String) = \n"
        "     PreCommands (Composite)\n"
        "       [Is (Common::String) = ConfigurationManagement::CommandConfiguration]\n"
        "       [Version (y) = 57]\n"
        "       Command (Common::String) = \n"
        "       CommandArguments (Common::String) = \n"
        "       ContinueOnCommandError (b) = 0\n"
        "       WaitCommandComplete (b) = 1\n"
        "       WorkingDirectory (Common::String) = \n"
        "     UseDefaultCommands (b) = 1\n"
        "     UsePostCommands (b) = 0\n"
        "     UsePreCommands (b) = 0\n"
        "   RestorePriority (Composite)\n"
        "     [Is (Common::String) = ConfigurationManagement::PriorityConfiguration]\n"
        "     [Nil (NIL)]\n"
        "     [Version (y) = 57]\n"
        "     Priority (j) = 3\n"
        "   SimultaneousBackups (Composite)\n"
        "     [Is (Common::String) = ConfigurationManagement::SimultaneousBackupsConfiguration]\n"
        "     [Nil (NIL)]\n"
        "     [Version (y) = 57]\n"
        "     SimultaneousBackupsNumber (j) = 2\n"
        "       [IsOptional (Common::String) = optional_type]\n"
        "       [is_null (b) = 0]\n"
        "   SnapshotConfiguration (Composite)\n"
        "     [Is (Common::String) = ConfigurationManagement::VMSnapshotConfiguration]\n"
        "     [Nil (NIL)]\n"
        "     [Version (y) = 57]\n"
        "     ConsistencyPolicy (j) = 2\n"
        "     Quiesce (b) = 1\n"
        "     RetryConfiguration (Composite)\n"
        "       [Is (Common::String) = ConfigurationManagement::ErrorConfiguration]\n"
        "       [Version (y) = 57]\n"
        "       IgnoreErrors (b) = 1\n"
        "       ReattemptOnError (b) = 1\n"
        "       ReattemptTimeFrame (Composite)\n"
        "         [Is (Common::String) = Common::TimePeriod]\n"
        "         [Version (y) = 1]\n"
        "         PeriodType (j) = 2\n"
        "         Value (j) = 5\n"
        "       ReattemptsCount (j) = 3\n"
        "       SilentMode (b) = 0\n"
        "   VMPowerManagement (Composite)\n"
        "     [Is (Common::String) = ConfigurationManagement::VMPowerManagementConfiguration]\n"
        "     [Nil (NIL)]\n"
        "     [Version (y) = 57]\n"
        "     PowerOffBeforeStart (b) = 1\n"
        "     PowerOnAfterFinish (b) = 0\n"),
};

TEST(ReplicationOptions, DeclaredUnitRegisteredAndHandedToThePlainTypesAddon) {
  TestSupport::ExpectDeclaredUnits(kUnits);
}

TEST(ReplicationOptionsConcurrency, FirstUsersOnSixteenThreadsShareOneDefault) {
  TestSupport::ExpectOneDefaultUnderFirstUse(kUnits);
}

TEST(ReplicationOptions, TheDefaultRecordsReadBackAsTheReplicationDefaults) {
  const Replication::Options options(Factory());
  EXPECT_EQ(ReadBack(options, "ErrorHandling", CM::ErrorConfiguration{true, false, {9, 9}, 9, false}),
            (CM::ErrorConfiguration{false, true, {1, 30}, 30, true}));
  EXPECT_EQ(ReadBack(options, "SnapshotConfiguration",
                     CM::VMSnapshotConfiguration{{true, false, {9, 9}, 9, false}, false, 9}),
            (CM::VMSnapshotConfiguration{{false, true, {2, 5}, 3, true}, true, 2}));
  CM::NotificationConfiguration sentinel;
  sentinel.Winpopup.CumulativeReportTimeout = 9;
  sentinel.Email.IncomingServerPort = 9;
  sentinel.Email.OutgoingServerPort = 9;
  sentinel.Email.RetryConfiguration = {};
  const CM::NotificationConfiguration notification = ReadBack(options, "Notification", sentinel);
  EXPECT_EQ(notification.Winpopup.CumulativeReportTimeout, 720u);
  EXPECT_EQ(notification.Email.CommonNotify.CumulativeReportTimeout, 720u);
  EXPECT_EQ(notification.Email.IncomingServerPort, 110u);
  EXPECT_EQ(notification.Email.OutgoingServerPort, 25u);
  EXPECT_EQ(notification.Email.RetryConfiguration, (CM::ErrorConfiguration{false, true, {1, 30}, 30, true}));
  EXPECT_EQ(ReadBack(options, "RestorePriority", CM::PriorityConfiguration{9}).Priority, 3u);
  const CM::SimultaneousBackupsConfiguration simultaneous =
      ReadBack(options, "SimultaneousBackups", CM::SimultaneousBackupsConfiguration{});
  ASSERT_FALSE(simultaneous.SimultaneousBackupsNumber.IsNull);
  EXPECT_EQ(simultaneous.SimultaneousBackupsNumber.Get(), 2u);
  EXPECT_EQ(ReadBack(options, "VMPowerManagement", CM::VMPowerManagementConfiguration{false, true}),
            (CM::VMPowerManagementConfiguration{true, false}));
}

TEST(ReplicationOptions, AfterTheReplicationStepsEightSettersOnlyPowerManagementKeepsNil) {
  Replication::Options options(Factory());
  CM::BackupConfiguration backup;
  backup.IncrementalBackup.CbtUsage = 2;
  backup.ErrorHandling.CommonErrorHandling = {true, false, {3, 4}, 5, false};
  backup.EventTrace.WindowsEventLog.TraceLevel = 1;
  backup.Notification.Email.Subject = u"run";
  backup.PrePostCommands.PreCommands.Command = u"/bin/true";
  backup.BackupPriority.Priority = 4;
  backup.SimultaneousBackups.SimultaneousBackupsNumber = Core::Optional<uint32_t>(6);
  backup.VMBackup.Snapshot.ConsistencyPolicy = 1;
  options.SetCbtUsage(backup.IncrementalBackup.CbtUsage);
  options.SetErrorHandling(backup.ErrorHandling.CommonErrorHandling);
  options.SetEventTrace(backup.EventTrace);
  options.SetNotification(backup.Notification);
  options.SetPrePostCommands(backup.PrePostCommands);
  options.SetRestorePriority(backup.BackupPriority);
  options.SetSimultaneousBackups(backup.SimultaneousBackups);
  options.SetSnapshotConfiguration(backup.VMBackup.Snapshot);
  for (const char* set : {"CbtUsage", "ErrorHandling", "EventTrace", "Notification", "PrePostCommands",
                          "RestorePriority", "SimultaneousBackups", "SnapshotConfiguration"}) {
    EXPECT_FALSE(HasNil(options, set)) << set;
  }
  EXPECT_TRUE(HasNil(options, "VMPowerManagement"));
  EXPECT_EQ(ReadBack(options, "VMPowerManagement", CM::VMPowerManagementConfiguration{false, true}),
            (CM::VMPowerManagementConfiguration{true, false}));
  EXPECT_EQ(PrintedUnit(Field(options, "CbtUsage")), " Root (j) = 2\n");
  EXPECT_EQ(ReadBack(options, "ErrorHandling", CM::ErrorConfiguration{}),
            (CM::ErrorConfiguration{true, false, {3, 4}, 5, false}));
  EXPECT_EQ(ReadBack(options, "EventTrace", CM::EventTraceConfiguration{}).WindowsEventLog.TraceLevel, 1u);
  EXPECT_EQ(ReadBack(options, "Notification", CM::NotificationConfiguration{}).Email.Subject, u"run");
  EXPECT_EQ(ReadBack(options, "PrePostCommands", CM::PrePostCommandConfiguration{}).PreCommands.Command, u"/bin/true");
  const CM::SimultaneousBackupsConfiguration simultaneous =
      ReadBack(options, "SimultaneousBackups", CM::SimultaneousBackupsConfiguration{});
  EXPECT_EQ(simultaneous.SimultaneousBackupsNumber.Get(), 6u);
  EXPECT_EQ(ReadBack(options, "SnapshotConfiguration", CM::VMSnapshotConfiguration{}).ConsistencyPolicy, 1u);
}

TEST(ReplicationOptions, SetRestorePriorityReplacesTheUnitByTheWritersOneWithoutNil) {
  Replication::Options options(Factory());
  options.SetRestorePriority(CM::PriorityConfiguration{5});
  EXPECT_EQ(PrintedUnit(Field(options, "RestorePriority")),
            " Root (Composite)\n"
            "   [Is (Common::String) = ConfigurationManagement::PriorityConfiguration]\n"
            "   [Version (y) = 57]\n"
            "   Priority (j) = 5\n");
}

TEST(ReplicationOptions, ASecondErrorHandlingReplacesTheUnitAndCarriesOnlyTheTraitsItLacks) {
  Replication::Options options(Factory());
  options.SetErrorHandling(CM::ErrorConfiguration{true, true, {1, 2}, 3, true});
  Lyx::Construction::Unit& old =
      Lyx::Util::GetProperty(options.Branch(), Lyx::StaticName("ErrorHandling")).GetValue();
  Lyx::Util::AddTrait(old, Lyx::StaticName("Kept"), Factory().CreateDWord(7), Factory());
  Lyx::Util::AddTrait(old, Lyx::StaticName("IsEmpty"), Factory().CreateNil(), Factory());
  Lyx::Util::AddTrait(old, Lyx::StaticName("ptr_mark"), Factory().CreateNil(), Factory());
  Lyx::Util::RemoveTrait(old, Lyx::StaticName("Version"));
  Lyx::Util::AddTrait(old, Lyx::StaticName("Version"), Factory().CreateQWord(9), Factory());
  options.SetErrorHandling(CM::ErrorConfiguration{false, false, {4, 5}, 6, false});
  EXPECT_EQ(PrintedUnit(Field(options, "ErrorHandling")),
            " Root (Composite)\n"
            "   [Is (Common::String) = ConfigurationManagement::ErrorConfiguration]\n"
            "   [Kept (j) = 7]\n"
            "   [Version (y) = 57]\n"
            "   IgnoreErrors (b) = 0\n"
            "   ReattemptOnError (b) = 0\n"
            "   ReattemptTimeFrame (Composite)\n"
            "     [Is (Common::String) = Common::TimePeriod]\n"
            "     [Version (y) = 1]\n"
            "     PeriodType (j) = 4\n"
            "     Value (j) = 5\n"
            "   ReattemptsCount (j) = 6\n"
            "   SilentMode (b) = 0\n");
}

TEST(ReplicationOptions, AFailedWriteLeavesTheOldUnitWithoutNil) {
  const Replication::Options built(Factory());
  std::shared_ptr<Lyx::Construction::Unit> root(built.Copy());
  const SerializeTest::CountingFactory failing(1);
  Replication::Options options(Lyx::PlainObjectData(root, failing));
  const std::string before = PrintedUnit(Field(options, "ErrorHandling"));
  const Common::Error error = TestSupport::ExpectThrows<Common::Error>(
      [&] { options.SetErrorHandling(CM::ErrorConfiguration{true, true, {1, 2}, 3, true}); });
  EXPECT_THAT(error, HasCode(0x0fff0001u));
  EXPECT_FALSE(HasNil(options, "ErrorHandling"));
  const std::string nil_line = "   [Nil (NIL)]\n";
  std::string expected = before;
  expected.erase(expected.find(nil_line), nil_line.size());
  EXPECT_EQ(PrintedUnit(Field(options, "ErrorHandling")), expected);
}

TEST(ReplicationOptions, SetCbtUsageOnATextUnitThrowsTheMismatchAndStoresNothing) {
  Replication::Options options(Factory());
  Lyx::Util::AddProperty(options.Branch(), Lyx::StaticName("CbtUsage"), Factory().CreateString(u"x"), Factory());
  const Common::Error error = TestSupport::ExpectThrows<Common::Error>([&] { options.SetCbtUsage(3); });
  EXPECT_THAT(error, HasCode(0xfa000au));
  EXPECT_EQ(PrintedUnit(Field(options, "CbtUsage")), " Root (Common::String) = x\n");
}

TEST(ReplicationOptions, AnOptionsWithoutDataFailsNamingTheBranch) {
  Replication::Options options;
  const Common::Error error = TestSupport::ExpectThrows<Common::Error>([&] { options.SetCbtUsage(1); });
  EXPECT_THAT(error, HasCode(0xfa0001u));
  ASSERT_NE(error.GetLocation().function, nullptr);
  EXPECT_STREQ(error.GetLocation().function, "Branch");
}

}  // namespace
