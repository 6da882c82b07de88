// The backup step of the workflow over the recording command under the backup command's ID: the
// backup command's environment, the stored result and the replay of its events into the loaded
// addons' handlers, the boot-medium continuation, the initial-seeding credentials, replay
// failures and the task execution window's publisher during the step.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/lyx/const_unit.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_command.h"
#include "enterprise/nrv/common/operation_result.h"
#include "platform/recording_command.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/impl/workflow_test_support.h"
#include "tests/enterprise/managers/vesk/backupers/task_execution_window/window_test_support.h"
#include "tests/enterprise/nrv/common/recording_event_handler.h"
#include "tests/enterprise/nrv/common/test_addons.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"

namespace {

using SubCommandTest::Id;
using SubCommandTest::Shared;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using Vesk::Backup::BackupWorkflowCommand;
using WorkflowTest::Failure;
using WorkflowTest::InContextWorkflow;
using WorkflowTest::StageAt;
using WorkflowTest::WorkflowHost;
using Open = PlatformStandin::ArchiveManagerStandin::Open;
using UnitPointer = std::shared_ptr<const Lyx::View::Unit>;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

constexpr char kProcessRoot[] = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";
constexpr char kParent[] = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
constexpr const char16_t kOnlineUri[] = u"omvx:/online?provider=Brimtel";

// The "ArchiveCreated" and "SliceCreated" events of an archive at file:/b/ with its stream.
UnitPointer BackupResultUnit() {
  NRV::BackupOperationResult result(Factory());
  NRV::ArchiveEventInfo event;
  event.Uri = u"file:/b/";
  event.LocationCredentials = {u"stored-lu", u"stored-lp"};
  event.Attributes = {{"StreamPath", u"/b/Archive-1.chunks"}};
  result.SetOperationResult({{u"ArchiveCreated", event}, {u"SliceCreated", event}});
  result.SetStreamPath(u"/b/Archive-1.chunks");
  return Shared(result.Copy());
}

// Tells when the result archive is opened while it holds the state.
class NotedHolder final : public ArchiveManagement::UpdatableStateHolder {
 public:
  explicit NotedHolder(int& notes) : notes_(notes) {}
  void OnResultArchiveOpening() override { ++notes_; }

 private:
  int& notes_;
};

struct BackupStepFixture : ::testing::Test {
  BackupStepFixture() {
    host.factories.Add(std::make_shared<PlatformStandin::RecordingCommandFactory>(Vesk::Backup::BackupCommandId(),
                                                                                   script));
    addons.Load(true, handler);
    SetEnvironment([](Lyx::Construction::Unit&) {});
    // The task execution window's publisher reaches the store as the object registry too.
    WindowTest::MakeMatchingStore(host.post_office);
    registry_component.Offer<Zud::ObjectRegistry>(&host.post_office);
    host.services.Register(273, &registry_component);
  }

  // The workflow activity's environment: "ProcessRoot" and what `more` adds.
  void SetEnvironment(const std::function<void(Lyx::Construction::Unit&)>& more) {
    std::unique_ptr<Lyx::Construction::Unit> environment = Factory().CreateComposite();
    Lyx::Util::AddProperty(*environment, "ProcessRoot", Factory().CreateGuid(Id(kProcessRoot)), Factory());
    more(*environment);
    host.context.SetEnvironment(Shared(std::move(environment)));
  }
  void SetEnvironmentText(const char* name, const char16_t* text) {
    SetEnvironment([&](Lyx::Construction::Unit& environment) {
      Lyx::Util::AddProperty(environment, SubCommandTest::Name(name), Factory().CreateString(text), Factory());
    });
  }

  static Vesk::Dto::BackupPlan Plan() {
    Vesk::Dto::BackupPlan plan;
    plan.ID = Id("11111111-2222-3333-4444-555555555555");
    plan.Route.Stages.push_back(StageAt(u"file:/b/"));
    return plan;
  }

  // A workflow over `plan` whose body is `body` (ProcessBackup by default).
  InContextWorkflow& Make(const Vesk::Dto::BackupPlan& plan) {
    workflow = std::make_unique<InContextWorkflow>(plan, host.holder);
    workflow->body = [this](BackupWorkflowCommand& self, Vum::ActivityContext&) {
      step_error = self.ProcessBackup();
      return Common::Error();
    };
    return *workflow;
  }
  // The step's own error (the workflow's run wraps a failure of its body).
  Common::Error Run(const Vesk::Dto::BackupPlan& plan) {
    step_error = Failure(0x00770099u, u"not run");
    const Common::Error run = Make(plan).Execute(host.context);
    EXPECT_THAT(run, IsSuccess());
    return step_error;
  }

  // The backup command's environment of its only run.
  UnitPointer BackupEnvironment() const {
    const auto runs = script->Runs();
    EXPECT_EQ(runs.size(), 1u);
    return runs.empty() ? nullptr : runs[0].environment;
  }

  std::vector<std::string> Replayed() const {
    std::vector<std::string> lines;
    for (const auto& call : handler->calls) {
      lines.push_back(call.operation + " " + ConvertToUtf8(call.event.LocationCredentials.UserName) + ":" +
                      ConvertToUtf8(call.event.LocationCredentials.Password) + " " +
                      ConvertToUtf8(call.event.ArchiveCredentials.UserName) + ":" +
                      ConvertToUtf8(call.event.ArchiveCredentials.Password));
    }
    return lines;
  }

  WorkflowHost host;
  PlatformStandin::ComponentStandin registry_component;
  std::shared_ptr<PlatformStandin::RecordingScript> script = std::make_shared<PlatformStandin::RecordingScript>();
  NrvTest::LoadedAddons addons;
  std::shared_ptr<TestSupport::RecordingEventHandler> handler = std::make_shared<TestSupport::RecordingEventHandler>();
  std::unique_ptr<InContextWorkflow> workflow;
  Common::Error step_error;
};

using WorkflowBackupStep = BackupStepFixture;

TEST_F(WorkflowBackupStep, TheBackupCommandsEnvironmentHasThePriorityAndTheMessageIdOnlyWithBoth) {
  struct Case {
    const char* name;
    uint32_t priority;
    const char* parent;  // null: no "ParentProtectActivityID"
    bool forensic;
    uint32_t process_priority;
    const char16_t* message_id;  // null: none
  };
  const Case cases[] = {
      {"priority 0, no parent", 0, nullptr, true, 2, nullptr},
      {"priority 3, no forensic data", 3, kParent, false, 2, nullptr},
      {"priority 1, the zero parent", 1, "00000000-0000-0000-0000-000000000000", true, 0, nullptr},
      {"priority 1, parent and forensic data", 1, kParent, true, 0, u"6F9619FF-8B86-D011-B42D-00C04FC964FF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script = std::make_shared<PlatformStandin::RecordingScript>();
    host.factories.Add(std::make_shared<PlatformStandin::RecordingCommandFactory>(Vesk::Backup::BackupCommandId(),
                                                                                   script));
    SetEnvironment([&](Lyx::Construction::Unit& environment) {
      if (c.parent != nullptr) {
        Lyx::Util::AddProperty(environment, "ParentProtectActivityID", Factory().CreateGuid(Id(c.parent)), Factory());
      }
    });
    Vesk::Dto::BackupPlan plan = Plan();
    plan.Options.BackupOptions.BackupPriority.Priority = c.priority;
    if (c.forensic) plan.Options.BackupOptions.DiskBackup.ForensicData.IsNull = false;
    TestSupport::LogCapture log;
    ASSERT_THAT(Run(plan), IsSuccess());

    const UnitPointer environment = BackupEnvironment();
    ASSERT_NE(environment, nullptr);
    const Lyx::ConstUnit root(environment);
    ASSERT_TRUE(root["ProcessPriority"].Exists());
    EXPECT_EQ(Lyx::Util::GetValue<unsigned int>(root["ProcessPriority"].GetUnit()), c.process_priority);
    bool logged = false;
    for (const std::string& line : log.Lines()) {
      logged = logged || line.find("[BackupWorkflowCommand] MessageID for backup command '") != std::string::npos;
    }
    if (c.message_id == nullptr) {
      EXPECT_FALSE(root["MessageID"].Exists());
      EXPECT_FALSE(logged);
    } else {
      ASSERT_TRUE(root["MessageID"].Exists());
      EXPECT_EQ(*Lyx::Util::GetValue<Common::String>(root["MessageID"].GetUnit()), c.message_id);
      bool exact = false;
      for (const std::string& line : log.Lines()) {
        exact = exact || line.find("[BackupWorkflowCommand] MessageID for backup command "
                                   "'6F9619FF-8B86-D011-B42D-00C04FC964FF'") != std::string::npos;
      }
      EXPECT_TRUE(exact);
    }
    // The whole plan is the argument.
    const auto runs = script->Runs();
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_NE(runs[0].argument, nullptr);
    EXPECT_NE(SubCommandTest::Text(*runs[0].argument).find("file:/b/"), std::string::npos);
  }
}

// The step's result and what the processing does after it, by "ToBeContinued": only
// "InBootMedia" leaves the result unset, replays nothing and ends the run after the step.
TEST_F(WorkflowBackupStep, InBootMediaSucceedsWithoutStoringOrReplayingAndSkipsTheLaterSteps) {
  struct Case {
    const char16_t* to_be_continued;  // null: absent
    bool stored;
  };
  for (const Case& c : {Case{nullptr, true}, Case{u"InLiveOS", true}, Case{u"InBootMedia", false},
                        Case{u"InBootMedium", true}}) {
    SCOPED_TRACE(c.to_be_continued == nullptr ? "absent" : ConvertToUtf8(c.to_be_continued));
    handler->calls.clear();
    script->SetResult(BackupResultUnit());
    if (c.to_be_continued == nullptr) {
      SetEnvironment([](Lyx::Construction::Unit&) {});
    } else {
      SetEnvironmentText("ToBeContinued", c.to_be_continued);
    }
    InContextWorkflow& command = Make(Plan());
    int later = 0;
    command.body = [&later](BackupWorkflowCommand& self, Vum::ActivityContext&) {
      self.AddWorkflowStep(true, &BackupWorkflowCommand::ProcessBackup, Vesk::Backup::Backup, u"Backup",
                           Vesk::Backup::Mandatory);
      self.AddWorkflowStep(true,
                           std::make_shared<WorkflowTest::FunctionHandler>([&later] {
                             ++later;
                             return Common::Error();
                           }),
                           Vesk::Backup::PostCommand, u"later", 0);
      self.SetProgressScale(BackupWorkflowCommand::ComputeProgressScale(self.GetSteps()));
      return self.ProcessWorkflowSteps();
    };
    ASSERT_THAT(command.Execute(host.context), IsSuccess());
    EXPECT_EQ(command.GetBackupResult().HasOperationResult(), c.stored);
    EXPECT_EQ(later, c.stored ? 1 : 0);
    if (c.stored) {
      EXPECT_EQ(command.GetBackupResult().GetStreamPath(), u"/b/Archive-1.chunks");
      EXPECT_THAT(Replayed(), ::testing::ElementsAre("ArchiveCreated location-user:location-secret :",
                                                     "SliceCreated location-user:location-secret :"));
    } else {
      EXPECT_TRUE(handler->calls.empty());
    }
  }
}

TEST_F(WorkflowBackupStep, AFailedBackupIsTheStepsErrorAndAResultlessOneStoresNothing) {
  script->SetError(Failure(0x00770005u));
  Common::Error error = Run(Plan());
  EXPECT_THAT(error, HasCode(0x01350016u));
  EXPECT_THAT(error.GetReason(), HasCode(0x00770005u));
  EXPECT_FALSE(workflow->GetBackupResult().HasOperationResult());

  script->SetError(Common::Error());
  EXPECT_THAT(Run(Plan()), IsSuccess());
  EXPECT_FALSE(workflow->GetBackupResult().HasOperationResult());
  EXPECT_TRUE(handler->calls.empty());
  EXPECT_TRUE(host.archives.Opens().empty());
}

// A result without events is stored, opens nothing and reaches no handler.
TEST_F(WorkflowBackupStep, AResultWithoutEventsIsStoredAndNothingIsReplayed) {
  script->SetResult(Shared(Factory().CreateComposite()));
  EXPECT_THAT(Run(Plan()), IsSuccess());
  EXPECT_FALSE(workflow->GetBackupResult().HasOperationResult());
  EXPECT_TRUE(handler->calls.empty());
  EXPECT_TRUE(handler->finalized_with.empty());
  EXPECT_TRUE(host.archives.Opens().empty());
}

// Two stages, online then local: until the online archive is verified for its seeding the events
// go with the last stage's credentials and the state holder is not told; afterwards with the
// first stage's, and the holder is told.
TEST_F(WorkflowBackupStep, AnUnverifiedSeedingReplaysWithTheLastStagesCredentialsAndNoHolder) {
  struct Case {
    const char* name;
    bool verified;
    const char* credentials;
    int notes;
  };
  for (const Case& c : {Case{"not verified", false, "last-user:last-secret", 0},
                        Case{"verified", true, "online-user:online-secret", 1}}) {
    SCOPED_TRACE(c.name);
    if (c.verified) {
      ArchiveManagement::ArchiveInfo info;
      info.Attributes[u"initial-seeding-verified"] = u"1";
      host.archives.SetArchiveInfo(kOnlineUri, u"Seed", info);
    }
    handler->calls.clear();
    script->SetResult(BackupResultUnit());
    Vesk::Dto::BackupPlan plan = Plan();
    plan.Route.Stages.clear();
    Vesk::Dto::Stage online = StageAt(kOnlineUri);
    online.DestinationKind = 10;
    online.ArchiveName = u"Seed";
    online.LocationCredentials = {u"online-user", u"online-secret"};
    Vesk::Dto::Stage last = StageAt(u"file:/b/");
    last.LocationCredentials = {u"last-user", u"last-secret"};
    plan.Route.Stages = {online, last};
    const size_t opens_before = host.archives.Opens().size();

    InContextWorkflow& command = Make(plan);
    int notes = 0;
    command.SetMetaInfoStateHolder(std::make_unique<NotedHolder>(notes));
    ASSERT_THAT(command.Execute(host.context), IsSuccess());
    ASSERT_THAT(step_error, IsSuccess());

    const std::string credentials = c.credentials;
    EXPECT_THAT(Replayed(), ::testing::ElementsAre("ArchiveCreated " + credentials + " :",
                                                   "SliceCreated " + credentials + " :"));
    EXPECT_EQ(notes, c.notes);
    const auto opens = host.archives.Opens();
    ASSERT_EQ(opens.size(), opens_before + 2);
    EXPECT_EQ(opens[opens_before].open, Open::kStream);
    EXPECT_EQ(opens[opens_before].uri, u"/b/Archive-1.chunks");
    EXPECT_EQ(opens[opens_before + 1].open, Open::kArchive);
    EXPECT_EQ(opens[opens_before + 1].uri, u"file:/b/");
    for (size_t i = opens_before; i < opens.size(); ++i) {
      EXPECT_EQ(ConvertToUtf8(opens[i].credentials.UserName) + ":" + ConvertToUtf8(opens[i].credentials.Password),
                credentials);
    }
    // Both objects are released before the step returns.
    EXPECT_EQ(host.archives.LiveObjects(), 0u);
  }
}

// The plan's archive password link goes with every event as its archive credentials.
TEST_F(WorkflowBackupStep, TheEventsCarryThePlansPasswordLink) {
  host.resolver.links[u"link-secret"] = {u"", u"archive-password"};
  script->SetResult(BackupResultUnit());
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Options.BackupOptions.ArchiveProtection.PasswordUrl = {u"link-user", u"link-secret"};
  ASSERT_THAT(Run(plan), IsSuccess());
  EXPECT_THAT(Replayed(), ::testing::ElementsAre("ArchiveCreated location-user:location-secret link-user:link-secret",
                                                 "SliceCreated location-user:location-secret link-user:link-secret"));
  EXPECT_EQ(host.resolver.calls, 1);
}

// What fails after a successful backup is the step's error; the result stays stored.
TEST_F(WorkflowBackupStep, AReplayFailureIsTheStepsErrorAndTheResultIsKept) {
  struct Case {
    const char* name;
    // Makes the failure; gives what undoes it.
    std::function<std::function<void()>(Vesk::Dto::BackupPlan&)> arrange;
    uint32_t code;  // 0: any failure
  };
  const Case cases[] = {
      {"the handler factory fails",
       [this](Vesk::Dto::BackupPlan&) {
         NrvTest::TestAddon& failing = addons.Load(true, handler);
         failing.failure = Failure(0x00A10021u);
         return std::function<void()>([&failing] { failing.failure.reset(); });
       },
       0x00A10021u},
      {"the stream cannot be opened",
       [this](Vesk::Dto::BackupPlan&) {
         host.archives.FailOpen(Open::kStream, Failure(0x00A10022u));
         return std::function<void()>([this] { host.archives.FailOpen(Open::kStream, Common::Error()); });
       },
       0x00A10022u},
      {"the password link does not resolve",
       [](Vesk::Dto::BackupPlan& plan) {
         plan.Options.BackupOptions.ArchiveProtection.PasswordUrl = {u"", u"unknown"};
         return std::function<void()>([] {});
       },
       0x00E10001u},
      {"the archive manager is missing",
       [this](Vesk::Dto::BackupPlan&) {
         host.services.Remove(365);
         return std::function<void()>([this] { host.services.Register(365, &host.archive_component); });
       },
       0u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    handler->calls.clear();
    script->SetResult(BackupResultUnit());
    Vesk::Dto::BackupPlan plan = Plan();
    const std::function<void()> undo = c.arrange(plan);
    const Common::Error error = Run(plan);
    undo();
    EXPECT_TRUE(error.IsFailure());
    if (c.code != 0) {
      EXPECT_THAT(error, HasCode(c.code));
    }
    EXPECT_TRUE(workflow->GetBackupResult().HasOperationResult());
    EXPECT_EQ(workflow->GetBackupResult().GetOperationResult().size(), 2u);
    EXPECT_EQ(host.archives.LiveObjects(), 0u);
  }
}

TEST_F(WorkflowBackupStep, AParentThatIsNoGuidThrowsOutOfTheStep) {
  SetEnvironmentText("ParentProtectActivityID", u"not a guid");
  InContextWorkflow& command = Make(Plan());
  bool thrown = false;
  command.body = [&thrown](BackupWorkflowCommand& self, Vum::ActivityContext&) {
    try {
      (void)self.ProcessBackup();
    } catch (const Common::Error&) {
      thrown = true;
    }
    return Common::Error();
  };
  ASSERT_THAT(command.Execute(host.context), IsSuccess());
  EXPECT_TRUE(thrown);
  EXPECT_TRUE(script->Runs().empty());
}

// The window's current preset is in the store while the backup runs and gone once the step has
// returned.
TEST_F(WorkflowBackupStep, ThePresetPublisherLivesOnlyDuringTheStep) {
  const auto is_preset = [](const UnitPointer& object) {
    return Lyx::Util::HasTraitWithValue(*object, "Is", u"TaskExecutionWindowCurrentPreset");
  };
  const auto presets = [&] {
    host.post_office.WaitIdle();
    size_t count = 0;
    for (const UnitPointer& object : host.post_office.Objects()) count += is_preset(object) ? 1 : 0;
    return count;
  };
  size_t during = 0;
  host.factories.Add(std::make_shared<SubCommandTest::TestFactory>(
      Vesk::Backup::BackupCommandId(), 0, u"Business", [&] {
        auto command = std::make_unique<CommandTest::ScriptedCommand>();
        command->body = [&](Vum::ActivityContext&) {
          during = presets();
          return Common::Error();
        };
        return std::unique_ptr<Vum::Command>(std::move(command));
      }));
  Vesk::Dto::BackupPlan plan = Plan();
  ConfigurationManagement::TaskExecutionWindowConfigurationEx& window =
      plan.Route.Stages.front().Configuration.TaskExecutionWindow;
  window.Enabled = true;
  window.Presets = {WindowTest::MakePreset("day", 4, 2, 80)};
  ConfigurationManagement::TaskExecutionWindowTimetableItem slot;
  slot.DayOfWeek = 0;
  slot.EndTime.Hour = 1;
  slot.PresetId = "day";
  window.Timetable = {slot};

  ASSERT_THAT(Run(plan), IsSuccess());
  EXPECT_EQ(during, 1u);
  EXPECT_EQ(presets(), 0u);
}

}  // namespace
