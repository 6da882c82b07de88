// The one-click recovery activation: the request it sends through the message processor, its
// message IDs, and its failures as the step's result.
#include "enterprise/managers/vesk/backupers/backup_command/impl/one_click_recovery_step.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "platform/processor_commands_standin.h"
#include "platform/recording_command.h"
#include "tests/enterprise/common/runtime/listen_test_support.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/impl/workflow_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using SubCommandTest::Id;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using Vesk::Backup::BackupWorkflowCommand;
using WorkflowTest::Failure;
using WorkflowTest::InContextWorkflow;
using WorkflowTest::WorkflowHost;
namespace Backup = Vesk::Backup;

constexpr const char kPlanIdText[] = "5B0C3A6E-1D2F-4A5B-8C9D-0E1F2A3B4C5D";

std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

// True for "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in upper-case hexadecimal.
bool IsGuidText(const std::string& text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = text[i];
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

// A plan of two stages whose first one is activated.
Vesk::Dto::BackupPlan PlanOfTwoStages(bool with_credentials) {
  Vesk::Dto::BackupPlan plan;
  plan.ID = Id(kPlanIdText);
  Vesk::Dto::Stage first;
  first.LocationUri = u"file:///backups";
  first.ArchiveName = u"Archive";
  first.DestinationKind = 3;
  first.LocationCredentials = {u"location-user", u"location-secret"};
  Vesk::Dto::Stage second;
  second.LocationUri = u"file:///second";
  second.ArchiveName = u"Second";
  second.DestinationKind = 4;
  second.LocationCredentials = {u"second-user", u"second-secret"};
  plan.Route.Stages.push_back(first);
  plan.Route.Stages.push_back(second);
  auto& options = plan.Options.BackupOptions;
  options.ArchiveProtection.PasswordUrl = {u"link-user", u"link-1"};
  options.DiskBackup.OneClickRecovery.Enabled = true;
  if (with_credentials) options.DiskBackup.OneClickRecovery.Credentials.Set({u"ocr-user", u"ocr-secret"});
  return plan;
}

// The host whose message processor runs the activation command as a recording command and
// keeps its activity in the post office, where the step follows it.
struct ActivationFixture {
  explicit ActivationFixture(const Vesk::Dto::BackupPlan& plan) : workflow(plan, host.holder) {
    host.post_office.SetMatcher(&ListenTest::Selects);
    host.post_office.SetMerger([](const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
      return ListenTest::UnitPointer(Lyx::Util::Merge(object, change, ListenTest::Factory()));
    });
    commands.Connect(host.processor);
    host.factories.Add(std::make_shared<PlatformStandin::RecordingCommandFactory>(
        Backup::OneClickRecoveryActivationCommandId(), script));
  }
  ~ActivationFixture() { commands.WaitEnded(); }

  Common::Error RunStep() {
    Common::Error step;
    workflow.body = [&](BackupWorkflowCommand& self, Vum::ActivityContext&) {
      step = self.ActivateOneClickRecovery();
      return Common::Error();
    };
    EXPECT_THAT(workflow.Execute(host.context), IsSuccess());
    return step;
  }

  WorkflowHost host;
  PlatformStandin::StoredActivitiesStandin activities{host.post_office, &ListenTest::DiffOf};
  PlatformStandin::ProcessorCommandsStandin commands{host.factories, activities, &host.services};
  std::shared_ptr<PlatformStandin::RecordingScript> script = std::make_shared<PlatformStandin::RecordingScript>();
  InContextWorkflow workflow;
};

// The printout of the activation request's field `name` as the command got it.
std::string ConfigField(const Lyx::View::Unit& argument, const char* name) {
  const Lyx::View::Unit& config = Lyx::Util::GetProperty(argument, Lyx::StaticName::Borrowing("Config")).GetValue();
  const Lyx::View::Property* field = Lyx::Util::FindProperty(config, Lyx::StaticName::Borrowing(name));
  return field == nullptr ? "missing" : Printed(field->GetValue());
}

std::string Logon(const char* user, const char* password) {
  return std::string(
             " Root (Composite)\n"
             "   [Is (Common::String) = AccessManagement::Logon]\n"
             "   [Version (y) = 1]\n"
             "   Password (Common::String) = ") +
         password + "\n   UserName (Common::String) = " + user + "\n";
}

TEST(WorkflowOneClickRecovery, TheCommandIDIsFixed) {
  EXPECT_EQ(Backup::OneClickRecoveryActivationCommandId().ToString(), "1447AF1C-21EC-41E4-B7F6-086EA5C3C77D");
}

TEST(WorkflowOneClickRecovery, WidenAsciiStringCopiesByteByByte) {
  struct Case {
    std::string narrow;
    Common::String wide;
  };
  const std::vector<Case> cases = {
      {"", u""},
      {"CA30500D-AF96", u"CA30500D-AF96"},
      {"a\xC3\xA9", Common::String{u'a', char16_t{0xC3}, char16_t{0xA9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.narrow);
    const Common::String wide = Backup::WidenAsciiString(c.narrow);
    EXPECT_EQ(wide, c.wide);
    EXPECT_EQ(wide.c_str()[wide.size()], u'\0');
  }
}

TEST(WorkflowOneClickRecovery, TheActivationGetsTheFirstStageAndThePlansOptions) {
  struct Case {
    const char* title;
    bool with_credentials;
    std::string password_link;
  };
  const std::vector<Case> cases = {
      {"one-click recovery credentials set", true, Logon("ocr-user", "ocr-secret")},
      {"no one-click recovery credentials", false, Logon("", "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ActivationFixture fixture(PlanOfTwoStages(c.with_credentials));
    ASSERT_THAT(fixture.RunStep(), IsSuccess());
    const auto runs = fixture.script->Runs();
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_NE(runs[0].argument, nullptr);
    const Lyx::View::Unit& argument = *runs[0].argument;
    EXPECT_EQ(Printed(Lyx::Util::GetProperty(argument, Lyx::StaticName::Borrowing("IsOcr")).GetValue()),
              " Root (b) = 1\n");
    const struct {
      const char* field;
      std::string printed;
    } fields[] = {
        {"ArchiveName", " Root (Common::String) = Archive\n"},
        {"ArchivePassword", " Root (Common::String) = \n"},
        {"LocationUri", " Root (Common::String) = file:///backups\n"},
        {"LocationType", " Root (j) = 3\n"},
        {"LocationCredentials", Logon("location-user", "location-secret")},
        {"Password", " Root (Common::String) = \n"},
        {"ArchivePasswordLink", Logon("link-user", "link-1")},
        {"PasswordLink", c.password_link},
        {"PlanID",
         " Root (Common::Guid) = 5B0C3A6E-1D2F-4A5B-8C9D-0E1F2A3B4C5D\n"
         "   [IsOptional (Common::String) = optional_type]\n"
         "   [is_null (b) = 0]\n"},
    };
    for (const auto& field : fields) EXPECT_EQ(ConfigField(argument, field.field), field.printed) << field.field;
    // Neither field carries "Nil" any more.
    EXPECT_EQ(Printed(argument).find("Nil"), std::string::npos) << Printed(argument);

    const std::vector<Vum::CommandActivityRequest> starts = fixture.host.processor.StartRequests();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].CommandId.ToString(), "1447AF1C-21EC-41E4-B7F6-086EA5C3C77D");
    EXPECT_TRUE(IsGuidText(ConvertToUtf8(starts[0].MessageId))) << ConvertToUtf8(starts[0].MessageId);
    EXPECT_EQ(starts[0].Flag, 0u);
    EXPECT_EQ(starts[0].ParentProcess, Common::Guid());
    EXPECT_EQ(starts[0].ParentActivity, Common::Guid());
    EXPECT_EQ(starts[0].Environment, nullptr);
    EXPECT_TRUE(starts[0].TrailerText.empty());
  }
}

TEST(WorkflowOneClickRecovery, TwoRunsSendTwoMessageIDs) {
  ActivationFixture fixture(PlanOfTwoStages(true));
  ASSERT_THAT(fixture.RunStep(), IsSuccess());
  ASSERT_THAT(fixture.RunStep(), IsSuccess());
  const std::vector<Vum::CommandActivityRequest> starts = fixture.host.processor.StartRequests();
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_TRUE(IsGuidText(ConvertToUtf8(starts[0].MessageId)));
  EXPECT_TRUE(IsGuidText(ConvertToUtf8(starts[1].MessageId)));
  EXPECT_NE(starts[0].MessageId, starts[1].MessageId);
}

TEST(WorkflowOneClickRecovery, TheRequestsArgumentIsACopy) {
  HRL::ZELM::ZelmActivationRequest request(Lyx::GetDefaultUnitFactory());
  request.SetIsOcr(true);
  const Vum::CommandActivityRequest command = Backup::MakeActivationCommandRequest(request);
  ASSERT_NE(command.Argument, nullptr);
  EXPECT_NE(command.Argument.get(), &request.Branch());
  EXPECT_EQ(Printed(*command.Argument), Printed(request.Branch()));
  EXPECT_EQ(command.CommandId.ToString(), "1447AF1C-21EC-41E4-B7F6-086EA5C3C77D");
}

// Failures on the way are the step's result; nothing is thrown.
TEST(WorkflowOneClickRecovery, FailuresAreTheStepsResult) {
  struct Case {
    const char* title;
    std::function<void(ActivationFixture&)> change;
    uint32_t code;    // of the result
    uint32_t reason;  // of the result's reason, 0: none looked at
    bool started;
  };
  const std::vector<Case> cases = {
      {"the activation fails",
       [](ActivationFixture& f) { f.script->SetError(Failure(0x00770051u, u"activation failed")); }, 0x01350016,
       0x00770051, true},
      {"the factory makes no command", [](ActivationFixture& f) {
         f.host.factories.Add(std::make_shared<SubCommandTest::TestFactory>(
             Backup::OneClickRecoveryActivationCommandId(), 0, u"Business", nullptr));
       }, PlatformStandin::ProcessorCommandsStandin::kNoCommandCode, 0, false},
      {"no message processor", [](ActivationFixture& f) { f.host.services.Remove(304); }, 0x017E000F, 0, false},
      {"no post office", [](ActivationFixture& f) { f.host.services.Remove(272); }, 0x017E000B, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ActivationFixture fixture(PlanOfTwoStages(true));
    c.change(fixture);
    const Common::Error result = fixture.RunStep();
    EXPECT_TRUE(result.IsFailure());
    if (c.code != 0) {
      EXPECT_THAT(result, HasCode(c.code)) << Common::Error::GetDescriptionUtf8(result);
    }
    if (c.reason != 0) {
      EXPECT_THAT(result.GetReason(), HasCode(c.reason)) << Common::Error::GetDescriptionUtf8(result);
    }
    EXPECT_EQ(fixture.script->Runs().size(), c.started ? 1u : 0u);
  }
}

// The backup command's error for a plan without stages, returned: nothing is started.
TEST(WorkflowOneClickRecovery, APlanWithoutStagesIsAnError) {
  Vesk::Dto::BackupPlan plan = PlanOfTwoStages(true);
  plan.Route.Stages.clear();
  ActivationFixture fixture(plan);
  EXPECT_THAT(fixture.RunStep(), HasCode(0x01490004u));
  EXPECT_TRUE(fixture.host.processor.StartRequests().empty());
}

}  // namespace
