// The workflow's backup type calculation: the staging script run in process by the recording
// command, its answer taken into the plan, and the deployed task that permits the rewrite.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "core/common/guid.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "platform/recording_command.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/impl/workflow_test_support.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"

namespace {

using namespace LyxTest;
using TestSupport::HasCode;
using Vesk::Backup::BackupWorkflowCommand;
using WorkflowTest::InContextWorkflow;
using WorkflowTest::WorkflowHost;
using Shared = std::shared_ptr<const Lyx::View::Unit>;

constexpr const char* kScriptCommandId = "D77E80BD-410A-468E-B593-FC8467A0D91B";
constexpr const char* kPlanId = "6E4F2A10-9B3C-4D5E-8F70-1A2B3C4D5E6F";
constexpr const char* kRunModeKey = "{80CB43C6-941D-48D8-B3D8-F464D3C069CD}";

Common::Guid Id(const char* text) {
  Common::Guid id;
  EXPECT_TRUE(id.Parse(text));
  return id;
}

// The log lines' texts after " | ", without the indentation of their log sections.
std::vector<std::string> Texts(const TestSupport::LogCapture& capture) {
  std::vector<std::string> texts;
  for (const std::string& line : capture.Lines()) {
    const size_t bar = line.find(" | ");
    std::string text = bar == std::string::npos ? line : line.substr(bar + 3);
    texts.push_back(text.substr(std::min(text.find_first_not_of(' '), text.size())));
  }
  return texts;
}

bool HasText(const TestSupport::LogCapture& capture, const std::string& text) {
  for (const std::string& line : Texts(capture)) {
    if (line == text) return true;
  }
  return false;
}

// A script answer with the keys that are given.
Shared Answer(std::optional<unsigned int> type, std::optional<unsigned int> set, const char16_t* comment) {
  UnitPtr answer = Composite();
  if (type) CompositeOf(*answer).Set(Factory().CreateProperty("BackupType", DWord(*type)));
  if (set) CompositeOf(*answer).Set(Factory().CreateProperty("BackupSet", DWord(*set)));
  if (comment != nullptr) CompositeOf(*answer).Set(Factory().CreateProperty("BackupComment", Str(comment)));
  return Shared(std::move(answer));
}

// A deployed task that `creator` made; `version` null: CommandOptions without "Version";
// `with_options` false: no CommandOptions at all.
Shared DeployedTask(const Common::Guid& creator, std::optional<unsigned long long> version, bool with_options = true) {
  UnitPtr options = Composite();
  if (with_options) {
    UnitPtr command_options = Composite(Prop("Retries", DWord(3)));
    if (version) command_options = WithTrait(std::move(command_options), "Version", QWord(*version));
    CompositeOf(*options).Set(Factory().CreateProperty("CommandOptions", std::move(command_options)));
  }
  return Shared(WithTrait(Composite(Prop("TaskObject", Composite(Prop("CreatorID", Guid(creator)),
                                                                  Prop("Options", std::move(options))))),
                          "Is", Str(u"TaskManagement::DeployedTask")));
}

// The host with the script command in process, the store as 272 and 273 matching patterns.
struct Calculation {
  Calculation() {
    host.post_office_component.Offer<Zud::ObjectRegistry>(&host.post_office);
    host.services.Register(273, &host.post_office_component);
    host.post_office.SetMatcher([](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) {
      return Lyx::MatchUnit(object, pattern);
    });
    host.factories.Add(std::make_shared<PlatformStandin::RecordingCommandFactory>(Id(kScriptCommandId), script));
    plan.ID = Id(kPlanId);
    plan.Type = 2;
    plan.SetLevel = 9;
  }

  void SetRunMode(const char16_t* mode) {
    host.context.SetEnvironment(
        mode == nullptr ? nullptr : Shared(Composite(Prop(Lyx::StaticName::Owning(kRunModeKey), Str(mode)))));
  }

  // Runs the calculation in the workflow's context; the plan afterwards, and what it threw.
  Common::Error Calculate() {
    InContextWorkflow workflow(plan, host.holder);
    Common::Error thrown;
    workflow.body = [&thrown](BackupWorkflowCommand& self, Vum::ActivityContext&) {
      try {
        self.CalculateBackupType();
      } catch (const Common::Error& error) {
        thrown = error;
      }
      return Common::Error();
    };
    (void)workflow.Execute(host.context);
    plan = workflow.GetPlan();
    return thrown;
  }

  WorkflowHost host;
  std::shared_ptr<PlatformStandin::RecordingScript> script = std::make_shared<PlatformStandin::RecordingScript>();
  Vesk::Dto::BackupPlan plan;
};

struct BackupTypeCalculation : ::testing::Test, Calculation {};

TEST_F(BackupTypeCalculation, TheRunModeAndTheDeployedTaskDecideTheType) {
  struct Case {
    const char* name;
    const char16_t* run_mode;
    std::vector<Shared> tasks;
    uint32_t type;  // the plan's type afterwards (the plan's own is 2, the script's 7)
  };
  const Common::Guid plan_id = Id(kPlanId);
  const Common::Guid other = Id("00000000-1111-2222-3333-444444444444");
  const std::vector<Case> cases = {
      {"scheduled", u"Scheduled", {DeployedTask(plan_id, 0)}, 7},
      {"manual without a task", u"Manual", {DeployedTask(other, 5)}, 2},
      {"no run mode without a task", nullptr, {}, 2},
      {"version 1", nullptr, {DeployedTask(plan_id, 1)}, 7},
      {"version 31", u"Manual", {DeployedTask(plan_id, 31)}, 7},
      {"version 0", nullptr, {DeployedTask(plan_id, 0)}, 2},
      {"version 32", nullptr, {DeployedTask(plan_id, 32)}, 2},
      {"no version", nullptr, {DeployedTask(plan_id, std::nullopt)}, 2},
      {"no command options", nullptr, {DeployedTask(plan_id, 5, false)}, 2},
      {"the first task decides: rewrite", nullptr, {DeployedTask(plan_id, 5), DeployedTask(plan_id, 0)}, 7},
      {"the first task decides: keep", nullptr, {DeployedTask(plan_id, 0), DeployedTask(plan_id, 5)}, 2},
      {"scheduled in other letter case", u"scheduled", {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSupport::LogCapture capture(1);
    script = std::make_shared<PlatformStandin::RecordingScript>();
    host.factories.Add(std::make_shared<PlatformStandin::RecordingCommandFactory>(Id(kScriptCommandId), script));
    script->SetResult(Answer(7, 4, u"from script"));
    std::vector<uint64_t> stored;
    for (const Shared& task : c.tasks) stored.push_back(host.post_office.Put(task));
    SetRunMode(c.run_mode);
    plan.Type = 2;
    plan.SetLevel = 9;
    plan.BackupComment.clear();
    EXPECT_THAT(Calculate(), TestSupport::IsSuccess());
    EXPECT_EQ(plan.Type, c.type);
    EXPECT_EQ(plan.SetLevel, 4u);
    EXPECT_EQ(plan.BackupComment, u"from script");
    EXPECT_EQ(script->Runs().size(), 1u);
    if (c.type == 7) {
      EXPECT_TRUE(HasText(capture, "[BackupWorkflowCommand] Rewrite plan's backup type with calculated one: 7"));
    } else {
      EXPECT_TRUE(HasText(capture, "[BackupWorkflowCommand] Use plan's backup type: 2"));
    }
    if (c.run_mode != nullptr) {
      EXPECT_TRUE(HasText(capture, "[BackupWorkflowCommand] Run mode is: " + ConvertToUtf8(c.run_mode)));
    }
    for (const uint64_t id : stored) host.post_office.Remove(id);
    host.post_office.WaitIdle();
  }
}

// "Scheduled" needs no store: without the post office the type is still rewritten.
TEST_F(BackupTypeCalculation, AScheduledRunLooksUpNoDeployedTask) {
  host.services.Remove(272);
  host.services.Remove(273);
  script->SetResult(Answer(7, 4, nullptr));
  SetRunMode(u"Scheduled");
  plan.BackupComment = u"kept";
  EXPECT_THAT(Calculate(), TestSupport::IsSuccess());
  EXPECT_EQ(plan.Type, 7u);
  // Without "Scheduled" the lookup is made, and its failure is the calculation's.
  SetRunMode(nullptr);
  plan.Type = 2;
  EXPECT_TRUE(Calculate().IsFailure());
  EXPECT_EQ(plan.Type, 2u);
}

TEST_F(BackupTypeCalculation, TheCommentIsTakenOnlyIntoAPlanWithoutOne) {
  struct Case {
    const char* name;
    const char16_t* plan_comment;
    const char16_t* answer_comment;  // null: the answer has none
    uint32_t code;                   // 0: success
    const char16_t* comment;
  };
  const std::vector<Case> cases = {
      {"kept, answer with comment", u"mine", u"theirs", 0, u"mine"},
      {"kept, answer without comment", u"mine", nullptr, 0, u"mine"},
      {"taken", u"", u"theirs", 0, u"theirs"},
      {"missing in the answer", u"", nullptr, 0xfa0020, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script->SetResult(Answer(7, 4, c.answer_comment));
    plan.BackupComment = c.plan_comment;
    plan.SetLevel = 9;
    const Common::Error error = Calculate();
    if (c.code == 0) {
      EXPECT_THAT(error, TestSupport::IsSuccess());
    } else {
      EXPECT_THAT(error, HasCode(c.code));
    }
    EXPECT_EQ(plan.BackupComment, c.comment);
    EXPECT_EQ(plan.SetLevel, 4u);
  }
}

TEST_F(BackupTypeCalculation, FiveEmptyAnswersThenTheFirstKeyFails) {
  struct Case {
    const char* name;
    const char16_t* run_mode;
    const char* key;  // the first key read
  };
  const std::vector<Case> cases = {
      {"rewrite path", u"Scheduled", "BackupType"},
      {"kept type", nullptr, "BackupSet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSupport::LogCapture capture(1);
    script = std::make_shared<PlatformStandin::RecordingScript>();
    host.factories.Add(std::make_shared<PlatformStandin::RecordingCommandFactory>(Id(kScriptCommandId), script));
    SetRunMode(c.run_mode);
    plan.Type = 2;
    plan.SetLevel = 9;
    const Common::Error error = Calculate();
    EXPECT_EQ(script->Runs().size(), 5u);
    EXPECT_THAT(error, HasCode(0xfa0020u));
    EXPECT_NE(Common::Error::GetDescriptionUtf8(error).find(c.key), std::string::npos)
        << Common::Error::GetDescriptionUtf8(error);
    EXPECT_EQ(plan.Type, 2u);
    EXPECT_EQ(plan.SetLevel, 9u);

    std::vector<std::string> attempts;
    std::string last_activity;
    const std::regex attempt(
        "\\[BackupWorkflowCommand\\] CalculateBackupType failed to retrieve result of Activity "
        "'([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})', (-?[0-9]+) attempts left");
    std::string all;
    for (const std::string& text : Texts(capture)) {
      std::smatch match;
      if (std::regex_match(text, match, attempt)) {
        attempts.push_back(match[2]);
        last_activity = match[1];
      }
      all += text + "\n";
    }
    // The result's text form may span lines: the activity follows it.
    const size_t failure =
        all.find("[BackupWorkflowCommand] CalculateBackupType failed to calculate Backup Type from the result ");
    ASSERT_NE(failure, std::string::npos) << all;
    EXPECT_NE(all.find("of Activity '" + last_activity + "': ", failure), std::string::npos) << all;
    EXPECT_THAT(attempts, ::testing::ElementsAre("4", "3", "2", "1", "0"));
  }
}

TEST_F(BackupTypeCalculation, TheScriptRequestCarriesTheLocationAndThePlan) {
  script->SetResult(Answer(7, 4, u"c"));
  plan.Name = u"Nightly";
  ASSERT_THAT(Calculate(), TestSupport::IsSuccess());
  const auto runs = script->Runs();
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_NE(runs[0].argument, nullptr);
  const Lyx::View::Unit& request = *runs[0].argument;
  const Lyx::View::Unit& script_unit = Lyx::Util::GetProperty(request, "Script").GetValue();
  EXPECT_EQ(*Lyx::Util::GetValue<Common::String>(Lyx::Util::GetProperty(script_unit, "Location").GetValue()),
            u"pyvfs:staging?calculate_backup_set");
  const Lyx::View::Unit& argument = Lyx::Util::GetProperty(script_unit, "Argument").GetValue();
  EXPECT_EQ(*Lyx::Util::GetValue<Common::Guid>(Lyx::Util::GetProperty(argument, "ID").GetValue()), Id(kPlanId));
  EXPECT_EQ(*Lyx::Util::GetValue<Common::String>(Lyx::Util::GetProperty(argument, "Name").GetValue()), u"Nightly");
  EXPECT_EQ(Lyx::Util::GetValue<unsigned int>(Lyx::Util::GetProperty(argument, "Type").GetValue()), 2u);
}

// The answer's line shows it with its secrets masked.
TEST_F(BackupTypeCalculation, TheLoggedAnswerHidesItsPasswords) {
  script->SetResult(Shared(Composite(Prop("BackupType", DWord(7)), Prop("BackupSet", DWord(4)),
                                     Prop("BackupComment", Str(u"c")), Prop("ArchivePassword", Str(u"canary-pw")))));
  TestSupport::LogCapture capture(1);
  ASSERT_THAT(Calculate(), TestSupport::IsSuccess());
  std::string all;
  for (const std::string& text : Texts(capture)) all += text + "\n";
  EXPECT_EQ(all.find("canary-pw"), std::string::npos) << all;
  EXPECT_TRUE(HasText(capture, "[BackupWorkflowCommand] Backup set is calculated:  Root (Composite)")) << all;
  EXPECT_NE(all.find("ArchivePassword (Common::String) = ***\n"), std::string::npos) << all;
}

TEST_F(BackupTypeCalculation, FailuresOfTheScriptAndOfTheAnswer) {
  struct Case {
    const char* name;
    std::function<void(Calculation&)> change;
    uint32_t code;          // of the thrown error, or of its reason when `in_reason`
    bool in_reason;
    bool answer_logged;     // "Backup set is calculated" was reached
  };
  const std::vector<Case> cases = {
      {"the script fails",
       [](Calculation& f) { f.script->SetError(WorkflowTest::Failure(0x00770031u)); }, 0x00770031, true,
       false},
      {"a type of another kind",
       [](Calculation& f) {
         f.script->SetResult(Shared(Composite(Prop("BackupType", Str(u"7")), Prop("BackupSet", DWord(1)))));
         f.SetRunMode(u"Scheduled");
       },
       0xfa000a, false, true},
      {"the answer without BackupSet, after the rewrite",
       [](Calculation& f) {
         f.script->SetResult(Answer(7, std::nullopt, u"c"));
         f.SetRunMode(u"Scheduled");
       },
       0xfa0020, false, true},
      {"a failed report",
       [](Calculation& f) {
         f.script->SetResult(Answer(7, 4, u"c"));
         f.host.post_office.FailNextReport(WorkflowTest::Failure(0x00770032u));
       },
       0x00770032, false, true},
      {"a version that is no number",
       [](Calculation& f) {
         f.script->SetResult(Answer(7, 4, u"c"));
         f.host.post_office.Put(Shared(WithTrait(
             Composite(Prop("TaskObject", Composite(Prop("CreatorID", Guid(Id(kPlanId))),
                                                    Prop("Options", Composite(Prop("CommandOptions", WithTrait(
                                                                                   Composite(), "Version",
                                                                                   Str(u"5")))))))),
             "Is", Str(u"TaskManagement::DeployedTask"))));
       },
       0xfa000a, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Calculation fixture;
    TestSupport::LogCapture capture(1);
    c.change(fixture);
    const Common::Error error = fixture.Calculate();
    const Common::Error checked = c.in_reason ? error.GetReason() : error;
    EXPECT_THAT(checked, HasCode(c.code)) << Common::Error::GetDescriptionUtf8(error);
    bool answer_logged = false;
    bool failure_logged = false;
    for (const std::string& text : Texts(capture)) {
      if (text.rfind("[BackupWorkflowCommand] Backup set is calculated: ", 0) == 0) answer_logged = true;
      if (text.rfind("[BackupWorkflowCommand] CalculateBackupType failed to calculate Backup Type from the result ",
                     0) == 0) {
        failure_logged = true;
      }
    }
    EXPECT_EQ(answer_logged, c.answer_logged);
    EXPECT_EQ(failure_logged, c.answer_logged);
    if (c.code == 0xfa0020 && c.answer_logged) {
      EXPECT_EQ(fixture.plan.Type, 7u);  // the rewrite stays
    }
    EXPECT_EQ(fixture.plan.SetLevel, 9u);
  }
}

// The run calculates for schemes 5 and 20 to 23 while the machine flag is clear.
TEST_F(BackupTypeCalculation, TheRunCalculatesForItsSchemes) {
  struct Case {
    uint32_t scheme;
    bool flag;
    bool calculated;
  };
  const std::vector<Case> cases = {{5, false, true},  {20, false, true}, {23, false, true},
                                   {19, false, false}, {24, false, false}, {5, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scheme);
    Calculation fixture;
    fixture.script->SetResult(Answer(7, 4, u"c"));
    fixture.host.machine.SetFlag(c.flag);
    fixture.plan.Scheme.Type = c.scheme;
    fixture.plan.Route.Stages.push_back(WorkflowTest::StageAt(u"omvx:/tape"));
    BackupWorkflowCommand workflow(fixture.plan, fixture.host.holder);
    (void)workflow.Execute(fixture.host.context);
    EXPECT_EQ(fixture.script->Runs().size(), c.calculated ? 1u : 0u);
    EXPECT_EQ(workflow.GetPlan().SetLevel, c.calculated ? 4u : 9u);
  }
}

}  // namespace
