// The VM replication step: the replicate request sent to the replication command, and the one
// error naming the machine that every failure becomes.
#include "enterprise/managers/vesk/backupers/backup_command/impl/vm_replication_request.h"

#include <gmock/gmock.h>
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
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_handle.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/generated/protection_configuration_common.h"
#include "enterprise/managers/vesk/qeb/common/item.h"
#include "enterprise/managers/vesk/qeb/common/item_key.h"
#include "enterprise/replication/protection/protection_parameters.h"
#include "platform/recording_command.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/impl/workflow_test_support.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"

namespace {

using SubCommandTest::Shared;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using TestSupport::TextIs;
using Vesk::Backup::BackupWorkflowCommand;
using WorkflowTest::InContextWorkflow;
using WorkflowTest::WorkflowHost;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

constexpr const char16_t kMachineId[] = u"6F9619FF-8B86-D011-B42D-00C04FC964FF";

const Lyx::View::Unit& Field(const Lyx::View::Unit& unit, const char* name) {
  return Lyx::Util::GetProperty(unit, Lyx::StaticName::Owning(name)).GetValue();
}
std::string Text(const Lyx::View::Unit& unit) { return ConvertToUtf8(*Lyx::Util::GetValue<Common::String>(unit)); }
std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

std::shared_ptr<const Vesk::Qeb::Item> Machine(const Common::String& local_id, bool with_uri = true) {
  Lyx::Unit attributes(Lyx::kNewCompositeRoot);
  attributes["Type"].Set(Factory().CreateWord(1));
  if (with_uri) attributes["Uri"].Set(Factory().CreateString(u"vm://vc1/vm-17"));
  return std::make_shared<Vesk::Qeb::ReadOnlyItem>(Vesk::Qeb::ItemKey(local_id, "hrl::vm::machine"), u"vm-web",
                                                   std::vector<Vesk::Qeb::ItemKey>{}, u"Web server",
                                                   attributes.GetShared());
}

// Replication parameters whose TargetSettings are new-replica settings.
Vesk::Dto::SharedUnit ReplicationParameters() {
  Replication::ProtectionParameters parameters(Factory());
  Lyx::Construction::Unit& branch = parameters.Branch();
  Lyx::Util::RemoveProperty(branch, Lyx::StaticName("TargetSettings"));
  Lyx::Util::AddProperty(branch, "TargetSettings", Replication::NewDestinationSettings(Factory()).Copy(), Factory());
  return Shared(parameters.Copy());
}

Vesk::Dto::BackupPlan ReplicationPlan(const Common::String& location) {
  Vesk::Dto::BackupPlan plan;
  plan.Target.Inclusions.push_back({Machine(kMachineId), nullptr});
  Vesk::Dto::Stage stage = WorkflowTest::StageAt(location);
  stage.LocationCredentials = {u"", u"host-link"};
  plan.Route.Stages.push_back(stage);
  plan.Options.SpecificParameters = ReplicationParameters();
  plan.Options.BackupOptions.IncrementalBackup.CbtUsage = 2;
  return plan;
}

struct ReplicationFixture : ::testing::Test {
  ReplicationFixture() {
    host.resolver.links[u"host-link"] = {u"root", u"host-secret"};
    host.factories.Add(std::make_shared<PlatformStandin::RecordingCommandFactory>(
        Vesk::Backup::VmReplicationCommandId(), script));
  }

  // The step's own result; the run itself succeeds.
  Common::Error Replicate(const Vesk::Dto::BackupPlan& plan) {
    InContextWorkflow workflow(plan, host.holder);
    Common::Error step;
    workflow.body = [&step](BackupWorkflowCommand& self, Vum::ActivityContext&) {
      step = self.ProcessVMReplication();
      return Common::Error();
    };
    EXPECT_THAT(workflow.Execute(host.context), IsSuccess());
    return step;
  }

  WorkflowHost host;
  std::shared_ptr<PlatformStandin::RecordingScript> script = std::make_shared<PlatformStandin::RecordingScript>();
};

using VmReplication = ReplicationFixture;

TEST_F(VmReplication, SendsTheRequestOfThePlan) {
  ASSERT_THAT(Replicate(ReplicationPlan(u"esx://h:8443/dc/host1")), IsSuccess());
  const auto runs = script->Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].command_id.ToString(), "D0A1935E-05A7-4A14-B2EE-AA4C56DB3358");
  const Lyx::View::Unit& request = *runs[0].argument;

  const Lyx::View::Unit& source = Field(request, "Source");
  Common::Guid expected;
  ASSERT_TRUE(expected.Parse(kMachineId));
  EXPECT_EQ(*Lyx::Util::GetValue<Common::Guid>(Field(source, "MachineID")), expected);
  EXPECT_NE(Printed(Field(source, "Host")).find("[Nil"), std::string::npos) << Printed(Field(source, "Host"));

  EXPECT_EQ(Printed(Field(request, "TargetHost")),
            " Root (Composite)\n"
            "   [Is (Common::String) = Replication::HostParameters]\n"
            "   HostCredentials (Composite)\n"
            "     [Is (Common::String) = Common::Credentials]\n"
            "     [Version (y) = 1]\n"
            "     Password (Common::String) = host-secret\n"
            "     UserName (Common::String) = root\n"
            "   HostID (Common::String) = host1\n"
            "   HostIP (Common::String) = h:8443\n");

  const std::string settings = Printed(Field(request, "TargetSettings"));
  EXPECT_NE(settings.find("[Is (Common::String) = Replication::NewDestinationSettings]"), std::string::npos)
      << settings;
  EXPECT_NE(settings.find("DataStoreName"), std::string::npos) << settings;

  const Lyx::View::Unit& options = Field(Field(request, "Behavior"), "Options");
  EXPECT_EQ(Lyx::Util::GetValue<unsigned int>(Field(options, "CbtUsage")), 2u);
  for (const char* name : {"ErrorHandling", "EventTrace", "Notification", "PrePostCommands", "RestorePriority",
                           "SimultaneousBackups", "SnapshotConfiguration"}) {
    EXPECT_EQ(Printed(Field(options, name)).find("[Nil"), std::string::npos) << name;
  }
  EXPECT_NE(Printed(Field(Field(request, "Behavior"), "ProxyOptions")).find("[Nil"), std::string::npos);
}

TEST_F(VmReplication, TheTargetHostComesFromTheFirstStagesLocation) {
  struct Case {
    const char16_t* location;
    const char* host_ip;
    const char* host_id;
  };
  const Case cases[] = {
      {u"esx://h:8443/dc/host1", "h:8443", "host1"},
      {u"esx://h/dc/host1", "h", "host1"},
      {u"esx://h:0/dc/host1", "h", "host1"},
      {u"esx://vc.example:443/a/b/c/host-9", "vc.example:443", "host-9"},
      {u"esx:host1", "", "host1"},
      {u"esx://h/dc/", "h", ""},
      {u"esx://h", "h", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.location));
    const Replication::DestinationHost destination = Vesk::Backup::GetTargetHost(ReplicationPlan(c.location), host.holder);
    EXPECT_EQ(Text(Field(destination.Branch(), "HostIP")), c.host_ip);
    EXPECT_EQ(Text(Field(destination.Branch(), "HostID")), c.host_id);
  }
}

// The failures and the reason each leaves under 0x00728062.
TEST_F(VmReplication, EveryFailureIsTheReplicationFailureNamingTheMachine) {
  struct Case {
    const char* title;
    std::function<void(Vesk::Dto::BackupPlan&)> change;
    uint32_t reason;
    const char* reason_text;  // null: not checked
  };
  const Case cases[] = {
      {"a machine ID in braces",
       [](Vesk::Dto::BackupPlan& plan) {
         plan.Target.Inclusions[0].Item = Machine(u"{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
       },
       0x00728FFF,
       "The virtual machine \"Web server\" cannot be replicated: it is not identified or its plan has no "
       "replication settings."},
      {"an empty machine ID", [](Vesk::Dto::BackupPlan& plan) { plan.Target.Inclusions[0].Item = Machine(u""); },
       0x00728FFF, nullptr},
      {"no Uri attribute",
       [](Vesk::Dto::BackupPlan& plan) { plan.Target.Inclusions[0].Item = Machine(kMachineId, false); }, 0xfa0020,
       nullptr},
      {"no stages", [](Vesk::Dto::BackupPlan& plan) { plan.Route.Stages.clear(); }, 0x01490004,
       "The backup plan has no stages to back up to."},
      {"a bad machine and no stages: the machine is told",
       [](Vesk::Dto::BackupPlan& plan) {
         plan.Route.Stages.clear();
         plan.Target.Inclusions[0].Item = Machine(u"");
       },
       0x00728FFF, nullptr},
      {"no specific parameters", [](Vesk::Dto::BackupPlan& plan) { plan.Options.SpecificParameters = nullptr; },
       0x00728FFF,
       "The virtual machine \"Web server\" cannot be replicated: it is not identified or its plan has no "
       "replication settings."},
      {"an unknown host link",
       [](Vesk::Dto::BackupPlan& plan) { plan.Route.Stages.front().LocationCredentials = {u"", u"other"}; },
       0x00E10001, "unknown link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Vesk::Dto::BackupPlan plan = ReplicationPlan(u"esx://h:8443/dc/host1");
    c.change(plan);
    const Common::Error error = Replicate(plan);
    EXPECT_THAT(error, HasCode(0x00728062u));
    EXPECT_THAT(error, TextIs("The replication of the virtual machine \"Web server\" failed."));
    EXPECT_STREQ(error.GetLocation().function, "ProcessVMReplication");
    EXPECT_THAT(error.GetReason(), HasCode(c.reason));
    if (c.reason_text != nullptr) {
      EXPECT_THAT(error.GetReason(), TextIs(c.reason_text));
    }
    EXPECT_TRUE(script->Runs().empty());
  }
}

TEST_F(VmReplication, AFailedCommandIsTheReason) {
  script->SetError(WorkflowTest::Failure(0x00770005u));
  const Common::Error error = Replicate(ReplicationPlan(u"esx://h/dc/host1"));
  EXPECT_THAT(error, HasCode(0x00728062u));
  EXPECT_THAT(error, TextIs("The replication of the virtual machine \"Web server\" failed."));
  EXPECT_THAT(error.GetReason(), HasCode(0x01350016u));
  EXPECT_THAT(error.GetReason().GetReason(), HasCode(0x00770005u));
  EXPECT_EQ(script->Runs().size(), 1u);
}

TEST_F(VmReplication, WithoutTheCredentialsResolverNothingIsSent) {
  host.services.Remove(627);
  const Common::Error error = Replicate(ReplicationPlan(u"esx://h/dc/host1"));
  EXPECT_THAT(error, HasCode(0x00728062u));
  EXPECT_THAT(error.GetReason(), HasCode(0xac0002u));
  EXPECT_TRUE(script->Runs().empty());
}

TEST_F(VmReplication, AMissingInclusionIsAnUnidentifiedMachine) {
  Vesk::Dto::BackupPlan plan = ReplicationPlan(u"esx://h/dc/host1");
  plan.Target.Inclusions.clear();
  const Common::Error error = Replicate(plan);
  EXPECT_THAT(error, HasCode(0x00728062u));
  EXPECT_THAT(error, TextIs("The replication of the virtual machine \"\" failed."));
  EXPECT_THAT(error.GetReason(), HasCode(0x00728FFFu));
}

// The host's password goes into the request and into no log line or trace.
TEST_F(VmReplication, TheResolvedPasswordReachesTheArgumentOnly) {
  TestSupport::LogCapture capture(1);
  WorkflowTest::TraceEvents traces;
  ASSERT_THAT(Replicate(ReplicationPlan(u"esx://h/dc/host1")), IsSuccess());
  script->SetError(WorkflowTest::Failure(0x00770005u));
  EXPECT_THAT(Replicate(ReplicationPlan(u"esx://h/dc/host1")), HasCode(0x00728062u));
  const auto runs = script->Runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(Text(Field(Field(Field(*runs[0].argument, "TargetHost"), "HostCredentials"), "Password")), "host-secret");
  ASSERT_FALSE(capture.Lines().empty());
  for (const std::string& line : capture.Lines()) EXPECT_EQ(line.find("host-secret"), std::string::npos) << line;
  for (const auto& event : traces.Events()) {
    EXPECT_EQ(ConvertToUtf8(event.text).find("host-secret"), std::string::npos) << ConvertToUtf8(event.text);
  }
  for (const auto& traced : traces.Errors()) {
    const std::string text = Common::Error::GetDescriptionUtf8(traced.error);
    EXPECT_EQ(text.find("host-secret"), std::string::npos) << text;
  }
}

TEST(VmReplicationRequest, FormatsTheTextAsTheOneArgument) {
  EXPECT_EQ(ConvertToUtf8(Vesk::Backup::FormatMessageWithTextArgument(u"Machine \"{0}\" failed.", u"a {1} b")),
            "Machine \"a {1} b\" failed.");
  EXPECT_EQ(ConvertToUtf8(Vesk::Backup::FormatMessageWithTextArgument(u"no argument", u"x")), "no argument");
}

TEST(VmReplicationRequest, TheOptionsComeFromTheBackupOptions) {
  ConfigurationManagement::BackupConfiguration options;
  options.IncrementalBackup.CbtUsage = 7;
  options.BackupPriority.Priority = 3;
  const Replication::ReplicateConfiguration configuration = Vesk::Backup::GetReplicateConfiguration(options, Factory());
  const Lyx::View::Unit& unit = Field(configuration.Branch(), "Options");
  EXPECT_EQ(Lyx::Util::GetValue<unsigned int>(Field(unit, "CbtUsage")), 7u);
  ConfigurationManagement::PriorityConfiguration priority;
  Lyx::Serialization::DeserializeFromUnit(Field(unit, "RestorePriority"), priority, Factory());
  EXPECT_EQ(priority.Priority, 3u);
  EXPECT_NE(Printed(Field(unit, "VMPowerManagement")).find("[Nil"), std::string::npos);
}

}  // namespace
