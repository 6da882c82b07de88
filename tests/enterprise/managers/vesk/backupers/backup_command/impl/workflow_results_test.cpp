// The last steps of the backup workflow: the archive validation of the first stage or of an
// initial seeding's copy, the media ejection of the slices a run wrote and the manual-start
// notice to the scheduler, each run in the command's own context with recording sub-commands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "enterprise/common/lyx/const_unit.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/workflow_results.h"
#include "enterprise/common/lyx/serialize/lyx_serializer.h"
#include "enterprise/common/lyx/unit_handle.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/serialize/scopes.h"
#include "enterprise/serialize/serializer.h"
#include "platform/recording_command.h"
#include "platform/task_manager_standin.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/impl/workflow_test_support.h"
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
using WorkflowTest::WorkflowHost;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

constexpr const char* kValidationId = "E0D08CFE-0C57-11E0-9424-0D4CE0D72085";
constexpr const char* kEjectionId = "1D5F0726-C13D-4B48-B7E5-58EB313CEEE2";
constexpr const char* kPlanId = "5B0C3A6E-1D2F-4A8B-9C7D-0E1F2A3B4C5D";
constexpr const char* kOwnerId = "0A000000-0000-0000-0000-0000000000B0";
constexpr const char16_t kOnlineUri[] = u"omvx:/online?provider=Brimtel";

Vesk::Dto::Stage StageOf(const char16_t* uri, const char16_t* archive, const char16_t* user, uint32_t kind = 0) {
  Vesk::Dto::Stage stage;
  stage.LocationUri = uri;
  stage.ArchiveName = archive;
  stage.LocationCredentials = {user, Common::String(user) + u"-secret"};
  stage.DestinationKind = kind;
  return stage;
}

Vesk::Dto::BackupPlan PlanOf(std::list<Vesk::Dto::Stage> stages) {
  Vesk::Dto::BackupPlan plan;
  plan.ID = Id(kPlanId);
  plan.OwnerID = Id(kOwnerId);
  plan.Options.BackupOptions.ArchiveProtection.PasswordUrl = {u"link-user", u"link-id"};
  plan.Route.Stages = std::move(stages);
  return plan;
}

Vesk::Dto::Stage WithScope(Vesk::Dto::Stage stage, uint32_t scope) {
  stage.ValidationOptions.IsNull = false;
  stage.ValidationOptions.Value.ValidationScope = scope;
  return stage;
}

// The two stages of an initial seeding: the online archive, then its local copy.
std::list<Vesk::Dto::Stage> SeedingStages() {
  return {StageOf(kOnlineUri, u"Seed", u"online-user", 10), StageOf(u"file:///seed", u"Copy", u"copy-user")};
}

// The plain reading of one field of a recorded argument.
Lyx::ConstUnit FieldOf(const std::shared_ptr<const Lyx::View::Unit>& unit, const char* path) {
  return Lyx::ConstUnit(unit)[path];
}
std::string TextAt(const std::shared_ptr<const Lyx::View::Unit>& unit, const char* path) {
  return ConvertToUtf8(FieldOf(unit, path).GetString());
}
bool BoolAt(const std::shared_ptr<const Lyx::View::Unit>& unit, const char* path) {
  return Lyx::Util::GetValue<bool>(FieldOf(unit, path).GetUnit());
}
bool IsNil(const std::shared_ptr<const Lyx::View::Unit>& unit, const char* path) {
  return FieldOf(unit, path).GetTrait(Lyx::StaticName("Nil")).Exists();
}

struct Fixture : ::testing::Test {
  Fixture() {
    host.archive_component.Offer<ArchiveManagement::PostOperations>(&host.archives);
    task_component.Offer<TaskManagement::TaskManager>(&tasks);
    host.services.Register(144, &task_component);
    host.factories.Add(std::make_shared<PlatformStandin::RecordingCommandFactory>(Id(kValidationId), validation));
    host.factories.Add(std::make_shared<PlatformStandin::RecordingCommandFactory>(Id(kEjectionId), ejection));
  }

  // Runs `body` as the workflow's run for `plan`, in the command's own context.
  Common::Error Run(const Vesk::Dto::BackupPlan& plan, std::function<Common::Error(BackupWorkflowCommand&)> body) {
    InContextWorkflow workflow(plan, host.holder);
    workflow.body = [&body](BackupWorkflowCommand& self, Vum::ActivityContext&) { return body(self); };
    return workflow.Execute(host.context);
  }

  WorkflowHost host;
  PlatformStandin::TaskManagerStandin tasks;
  PlatformStandin::ComponentStandin task_component;
  std::shared_ptr<PlatformStandin::RecordingScript> validation = std::make_shared<PlatformStandin::RecordingScript>();
  std::shared_ptr<PlatformStandin::RecordingScript> ejection = std::make_shared<PlatformStandin::RecordingScript>();
};

// ---------------------------------------------------------------------------------------------
// Archive validation

using WorkflowArchiveValidation = Fixture;

TEST_F(WorkflowArchiveValidation, TheArgumentAndThePostOperationOfEachCase) {
  struct Finished {
    std::string location;
    std::string file_name;
    std::string user;
  };
  struct Case {
    const char* name;
    std::list<Vesk::Dto::Stage> stages;
    const char16_t* stream_path;
    bool verified;        // the online first stage's archive reads as verified
    Common::Error outcome;  // of the validation command
    // The argument.
    const char* location;
    const char* archive;
    const char* user;
    bool last_slice_only;
    std::vector<Finished> finished;
  };
  const Case cases[] = {
      {"one stage without options", {StageOf(u"file:///backups", u"Archive", u"alice")}, u"", false, {},
       "file:///backups", "Archive", "alice", true, {}},
      {"scope 1", {WithScope(StageOf(u"file:///backups", u"Archive", u"alice"), 1)}, u"", false, {},
       "file:///backups", "Archive", "alice", true, {}},
      {"scope 0", {WithScope(StageOf(u"file:///backups", u"Archive", u"alice"), 0)}, u"", false, {},
       "file:///backups", "Archive", "alice", false, {}},
      {"scope 2", {WithScope(StageOf(u"file:///backups", u"Archive", u"alice"), 2)}, u"", false, {},
       "file:///backups", "Archive", "alice", false, {}},
      {"one online stage", {StageOf(kOnlineUri, u"Seed", u"online-user", 10)}, u"file:///seed/Seed2.jvx", false, {},
       "omvx:/online?provider=Brimtel", "Seed", "online-user", true, {}},
      {"seeding not verified", SeedingStages(), u"file:///seed/Seed2.jvx", false, {},
       "file:///seed", "Seed", "copy-user", false,
       {{"omvx:/online?provider=Brimtel", "Seed2.jvx", "online-user"}}},
      {"seeding with an omvx stream path", SeedingStages(), u"omvx:/online?file:///seed/dir/Inner3.jvx", false, {},
       "file:///seed", "Inner", "copy-user", false,
       {{"omvx:/online?provider=Brimtel", "Inner3.jvx", "online-user"}}},
      {"seeding, a path without separator", SeedingStages(), u"omvx:/online?Bare4.jvx", false, {},
       "file:///seed", "", "copy-user", false, {{"omvx:/online?provider=Brimtel", "", "online-user"}}},
      {"seeding verified", SeedingStages(), u"file:///seed/Seed2.jvx", true, {},
       "omvx:/online?provider=Brimtel", "Seed", "online-user", true, {}},
      {"first stage failing", {StageOf(u"file:///backups", u"Archive", u"alice")}, u"", false,
       Failure(0x00A10020u), "file:///backups", "Archive", "alice", true, {}},
      {"seeding failing", SeedingStages(), u"file:///seed/Seed2.jvx", false, Failure(0x00A10020u),
       "file:///seed", "Seed", "copy-user", false, {}},
  };
  ArchiveManagement::ArchiveInfo verified;
  verified.Attributes[u"initial-seeding-verified"] = u"1";
  size_t runs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.archives.SetArchiveInfo(kOnlineUri, u"Seed", c.verified ? verified : ArchiveManagement::ArchiveInfo());
    validation->SetError(c.outcome);
    const size_t finished_before = host.archives.Finished().size();
    Common::Error step;
    ASSERT_THAT(Run(PlanOf(c.stages),
                    [&](BackupWorkflowCommand& self) {
                      self.GetBackupResult().SetStreamPath(c.stream_path);
                      step = self.ProcessArchiveValidation();
                      return Common::Error();
                    }),
                IsSuccess());
    if (c.outcome.IsFailure()) {
      // The recording command's failure, wrapped as every command's is.
      EXPECT_THAT(step, HasCode(0x01350016u));
      EXPECT_THAT(step.GetReason(), HasCode(0x00A10020u));
    } else {
      EXPECT_THAT(step, IsSuccess());
    }

    const auto recorded = validation->Runs();
    ASSERT_EQ(recorded.size(), ++runs);
    const auto argument = recorded.back().argument;
    EXPECT_EQ(FieldOf(argument, "PlanID").GetGuid(), Id(kPlanId));
    EXPECT_EQ(FieldOf(argument, "OwnerID").GetGuid(), Id(kOwnerId));
    EXPECT_EQ(TextAt(argument, "LocationUri"), c.location);
    EXPECT_EQ(TextAt(argument, "ArchiveName"), c.archive);
    EXPECT_EQ(TextAt(argument, ".LocationCredentials.UserName"), c.user);
    EXPECT_EQ(TextAt(argument, ".LocationCredentials.Password"), std::string(c.user) + "-secret");
    EXPECT_EQ(TextAt(argument, ".ArchiveCredentialsId.UserName"), "link-user");
    EXPECT_EQ(TextAt(argument, ".ArchiveCredentialsId.Password"), "link-id");
    EXPECT_EQ(BoolAt(argument, "ValidateLastSliceOnly"), c.last_slice_only);
    for (const char* unset : {"ArchivePassword", "SpeedLimit"}) EXPECT_TRUE(IsNil(argument, unset)) << unset;
    for (const char* set : {"PlanID", "OwnerID", "LocationUri", "ArchiveName", "LocationCredentials",
                            "ArchiveCredentialsId", "ValidateLastSliceOnly"}) {
      EXPECT_FALSE(IsNil(argument, set)) << set;
    }

    const auto finished = host.archives.Finished();
    ASSERT_EQ(finished.size() - finished_before, c.finished.size());
    for (size_t i = 0; i < c.finished.size(); ++i) {
      const auto& call = finished[finished_before + i];
      EXPECT_EQ(ConvertToUtf8(call.location_uri), c.finished[i].location);
      EXPECT_EQ(ConvertToUtf8(call.archive_name), c.finished[i].file_name);
      EXPECT_EQ(ConvertToUtf8(call.credentials.UserName), c.finished[i].user);
      EXPECT_EQ(ConvertToUtf8(call.credentials.Password), c.finished[i].user + "-secret");
    }
  }
}

// The step's lines name the validated location without the password its URI holds, and no line
// of the run shows that password.
TEST_F(WorkflowArchiveValidation, TheLogNamesTheLocationWithoutItsPassword) {
  struct Case {
    const char* name;
    std::list<Vesk::Dto::Stage> stages;
    const char* line;
  };
  const Case cases[] = {
      {"first stage",
       {StageOf(u"smb://alice:canary-pw@server/share/backups", u"Archive", u"alice")},
       "[BackupWorkflowCommand] Run first stage validation smb://alice@server/share/backups"},
      {"seeding copy",
       {StageOf(kOnlineUri, u"Seed", u"online-user", 10), StageOf(u"ftp://copy:canary-pw@nas/seed", u"Copy", u"copy")},
       "[BackupWorkflowCommand] Run last stage initial seeding validation ftp://copy@nas/seed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSupport::LogCapture capture(1);
    Common::Error step;
    ASSERT_THAT(Run(PlanOf(c.stages),
                    [&](BackupWorkflowCommand& self) {
                      self.GetBackupResult().SetStreamPath(u"file:///seed/Seed2.jvx");
                      step = self.ProcessArchiveValidation();
                      return Common::Error();
                    }),
                IsSuccess());
    EXPECT_THAT(step, IsSuccess());
    const std::string wanted(c.line);
    bool found = false;
    for (const std::string& line : capture.Lines()) {
      EXPECT_EQ(line.find("canary-pw"), std::string::npos) << line;
      if (line.size() >= wanted.size() && line.compare(line.size() - wanted.size(), wanted.size(), wanted) == 0) {
        found = true;
      }
    }
    EXPECT_TRUE(found) << wanted;
  }
}

// After a validated seeding copy the post operations are looked up: missing or of another type
// is the step's error, and what the call returns is not examined.
TEST_F(WorkflowArchiveValidation, ThePostOperationsOfTheArchiveManagerAfterASeedingValidation) {
  class Throwing final : public ArchiveManagement::PostOperations {
   public:
    Common::Error FinishValidatedArchive(const Common::String&, const Common::String&,
                                         const Common::Credentials&) override {
      throw std::runtime_error("finish");
    }
  } throwing;
  struct Case {
    const char* name;
    std::function<void()> arrange;
    uint32_t code;  // 0: success
  };
  const Case cases[] = {
      {"the post operations failing", [&] { host.archives.FailFinish(Failure(0x00A10061u)); }, 0},
      {"throwing another exception",
       [&] { host.archive_component.Offer<ArchiveManagement::PostOperations>(&throwing); }, 0x00F90007u},
      {"of another type", [&] { host.archive_component.Withdraw<ArchiveManagement::PostOperations>(); }, 0x17e0019u},
      // The seeding check cannot ask either, so the copy is validated.
      {"365 missing", [&] { host.services.Remove(365); }, 0xac0002u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    const size_t runs_before = validation->Runs().size();
    Common::Error step;
    ASSERT_THAT(Run(PlanOf(SeedingStages()),
                    [&](BackupWorkflowCommand& self) {
                      self.GetBackupResult().SetStreamPath(u"file:///seed/Seed2.jvx");
                      step = self.ProcessArchiveValidation();
                      return Common::Error();
                    }),
                IsSuccess());
    if (c.code == 0) {
      EXPECT_THAT(step, IsSuccess());
    } else {
      EXPECT_THAT(step, HasCode(c.code));
    }
    const auto runs = validation->Runs();
    ASSERT_EQ(runs.size(), runs_before + 1);
    EXPECT_EQ(TextAt(runs.back().argument, "LocationUri"), "file:///seed");
  }
}

// A backup result without a stream path in the seeding case: the empty text is no URI, and the
// error leaves the step before any validation.
TEST_F(WorkflowArchiveValidation, AResultWithoutStreamPathThrowsBeforeTheValidation) {
  Common::Error thrown;
  ASSERT_THAT(Run(PlanOf(SeedingStages()),
                  [&](BackupWorkflowCommand& self) {
                    Lyx::Util::RemoveProperty(self.GetBackupResult().Branch(), Lyx::StaticName("StreamPath"));
                    try {
                      (void)self.ProcessArchiveValidation();
                    } catch (const Common::Error& error) {
                      thrown = error;
                    }
                    return Common::Error();
                  }),
              IsSuccess());
  EXPECT_THAT(thrown, HasCode(0x260001u));
  EXPECT_TRUE(validation->Runs().empty());
  EXPECT_TRUE(host.archives.Finished().empty());
}

// ---------------------------------------------------------------------------------------------
// Media ejection

// One staging response's entries: a slice URI and its operation codes.
using Entries = std::vector<std::pair<std::u16string, std::vector<uint32_t>>>;

std::unique_ptr<Lyx::Construction::Unit> ResponsesUnit(const std::vector<Entries>& maps) {
  using Serialization::Key;
  using Serialization::ObjectScope;
  std::unique_ptr<Lyx::Construction::Unit> unit;
  {
    std::unique_ptr<Serialization::Serializer> s = Lyx::Serialization::CreateSerializer(Factory(), unit);
    ObjectScope root(*s, Key("Root", false));
    ObjectScope list(*s, Key("list", false));
    for (const Entries& map : maps) {
      ObjectScope item(*s, Key("item", false));
      ObjectScope node(*s, Key("map", false));
      for (const auto& [uri, operations] : map) {
        ObjectScope element(*s, Key("item", false));
        s->Write(Key("first", false), uri);
        ObjectScope second(*s, Key("second", false));
        ObjectScope set(*s, Key("set", false));
        for (uint32_t operation : operations) s->Write(Key("item", false), operation);
      }
    }
  }
  return unit;
}

void SetResponses(Staging::Response& response, const std::vector<Entries>& maps) {
  Lyx::Util::AddProperty(response.Branch(), Lyx::StaticName("StageResponses"), ResponsesUnit(maps), Factory());
}

NRV::ArchiveEvent Event(const char16_t* name, const char16_t* uri) {
  NRV::ArchiveEventInfo info;
  info.Uri = uri;
  return {name, info};
}

// The printed "SlicesUri" list of `slices`.
std::string PrintedSlices(const std::vector<std::string>& slices) {
  std::string printed = " Root (Array)\n   [IsContainer (Common::String) = vector]\n";
  for (size_t i = 0; i < slices.size(); ++i) {
    printed += "   " + std::to_string(i) + " (Common::String) = " + slices[i] + "\n";
  }
  return printed;
}

using WorkflowMediaEjection = Fixture;

TEST_F(WorkflowMediaEjection, TheSlicesOfTheRunAndTheLastStagesCredentials) {
  struct Case {
    const char* name;
    std::list<Vesk::Dto::Stage> stages;
    std::function<void(BackupWorkflowCommand&)> answers;
    std::vector<std::string> slices;  // none: no ejection
    std::string user;
  };
  const Vesk::Dto::Stage disk = StageOf(u"file:///backups", u"Archive", u"alice");
  const Vesk::Dto::Stage tape = StageOf(u"ujep:///tape/changer1", u"Archive", u"tape-user");
  const Case cases[] = {
      {"one stage, one slice twice",
       {tape},
       [](BackupWorkflowCommand& self) {
         self.GetBackupResult().SetOperationResult({Event(u"ArchiveCreated", u"tape://a"),
                                                    Event(u"SliceCreated", u"tape://a/s1"),
                                                    Event(u"SliceCreated", u""),
                                                    Event(u"SliceCreated", u"tape://a/s1")});
       },
       {"tape://a/s1"},
       "tape-user"},
      {"one stage without result", {tape}, [](BackupWorkflowCommand&) {}, {}, ""},
      {"one stage, the staging responses not read",
       {tape},
       [](BackupWorkflowCommand& self) { SetResponses(self.GetAfterBackupStagingResponse(), {{{u"x", {3}}}}); },
       {},
       ""},
      {"several stages without operation 3",
       {disk, tape},
       [](BackupWorkflowCommand& self) {
         SetResponses(self.GetBeforeBackupStagingResponse(), {{{u"b", {1, 2}}}});
         SetResponses(self.GetAfterBackupStagingResponse(), {{}, {{u"a", {4}}}});
         self.GetBackupResult().SetOperationResult({Event(u"SliceCreated", u"tape://a/s1")});
       },
       {},
       ""},
      {"several stages, operation 3 from both responses",
       {disk, tape},
       [](BackupWorkflowCommand& self) {
         SetResponses(self.GetBeforeBackupStagingResponse(), {{{u"b", {3}}, {u"", {3}}, {u"c", {1}}}});
         SetResponses(self.GetAfterBackupStagingResponse(), {{{u"ab", {2, 3}}}, {{u"a", {3}}, {u"b", {3}}}});
         self.GetBackupResult().SetOperationResult({Event(u"SliceCreated", u"tape://a/s1")});
       },
       {"a", "ab", "b"},
       "tape-user"},
      {"several stages, only the after-backup response",
       {tape, disk},
       [](BackupWorkflowCommand& self) { SetResponses(self.GetAfterBackupStagingResponse(), {{{u"z", {3}}}}); },
       {"z"},
       "alice"},
      {"no stage: empty credentials",
       {},
       [](BackupWorkflowCommand& self) {
         self.GetBackupResult().SetOperationResult({Event(u"SliceCreated", u"tape://b/s1")});
       },
       {"tape://b/s1"},
       ""},
  };
  size_t runs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Common::Error step = Failure(1);
    ASSERT_THAT(Run(PlanOf(c.stages),
                    [&](BackupWorkflowCommand& self) {
                      c.answers(self);
                      step = self.ProcessMediaEjection();
                      return Common::Error();
                    }),
                IsSuccess());
    EXPECT_THAT(step, IsSuccess());
    const auto recorded = ejection->Runs();
    if (c.slices.empty()) {
      EXPECT_EQ(recorded.size(), runs);
      continue;
    }
    ASSERT_EQ(recorded.size(), ++runs);
    const auto argument = recorded.back().argument;
    EXPECT_EQ(ConvertToUtf8(Lyx::Util::ToString(FieldOf(argument, "SlicesUri").GetUnit())), PrintedSlices(c.slices));
    EXPECT_EQ(TextAt(argument, ".Credentials.UserName"), c.user);
    EXPECT_EQ(TextAt(argument, ".Credentials.Password"), c.user.empty() ? "" : c.user + "-secret");
  }
}

// A failed ejection, and a response that does not read, only show in the trace at level 3.
TEST_F(WorkflowMediaEjection, FailuresAreTracedAndTheStepSucceeds) {
  const Vesk::Dto::Stage disk = StageOf(u"file:///backups", u"Archive", u"alice");
  const Vesk::Dto::Stage tape = StageOf(u"ujep:///tape/changer1", u"Archive", u"tape-user");
  {
    WorkflowTest::TraceEvents traces;
    ejection->SetError(Failure(0x00A50033u));
    Common::Error step = Failure(1);
    ASSERT_THAT(Run(PlanOf({tape}),
                    [&](BackupWorkflowCommand& self) {
                      self.GetBackupResult().SetOperationResult({Event(u"SliceCreated", u"tape://a/s1")});
                      step = self.ProcessMediaEjection();
                      return Common::Error();
                    }),
                IsSuccess());
    EXPECT_THAT(step, IsSuccess());
    EXPECT_EQ(ejection->Runs().size(), 1u);
    const auto errors = traces.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].level, 3u);
    EXPECT_THAT(errors[0].error, HasCode(0x01350016u));
    EXPECT_THAT(errors[0].error.GetReason(), HasCode(0x00A50033u));
  }
  {
    WorkflowTest::TraceEvents traces;
    Common::Error step = Failure(1);
    ASSERT_THAT(Run(PlanOf({disk, tape}),
                    [&](BackupWorkflowCommand& self) {
                      Lyx::Util::AddProperty(self.GetBeforeBackupStagingResponse().Branch(),
                                             Lyx::StaticName("StageResponses"), Factory().CreateString(u"x"),
                                             Factory());
                      step = self.ProcessMediaEjection();
                      return Common::Error();
                    }),
                IsSuccess());
    EXPECT_THAT(step, IsSuccess());
    EXPECT_EQ(ejection->Runs().size(), 1u);
    const auto errors = traces.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].level, 3u);
    EXPECT_THAT(errors[0].error, HasCode(0xfa0001u));
  }
}

TEST(WorkflowSlices, CollectEjectableSlicesAddsToTheSetInCodeUnitOrder) {
  Staging::Response response(Factory());
  Vesk::Backup::SliceSet slices{u"b"};
  Vesk::Backup::CollectEjectableSlices(response, slices);  // no responses yet
  EXPECT_EQ(slices, (Vesk::Backup::SliceSet{u"b"}));
  SetResponses(response, {{{u"ab", {3}}, {u"B", {3}}, {u"a", {3, 7}}, {u"\u00e9", {3}}, {u"c", {}}}});
  Vesk::Backup::CollectEjectableSlices(response, slices);
  const std::vector<Common::String> ordered(slices.begin(), slices.end());
  EXPECT_EQ(ordered, (std::vector<Common::String>{u"B", u"a", u"ab", u"b", u"\u00e9"}));
}

// ---------------------------------------------------------------------------------------------
// Scheduler notification

std::shared_ptr<const Lyx::View::Unit> EnvironmentWithTask(std::unique_ptr<Lyx::Construction::Unit> task) {
  Lyx::Unit environment(Lyx::kNewCompositeRoot);
  environment["TaskName"].Set(Factory().CreateString(u"Nightly"));
  if (task != nullptr) environment["TaskId"].Set(std::move(task));
  return environment.GetShared();
}

using WorkflowSchedulerNotice = Fixture;

TEST_F(WorkflowSchedulerNotice, TheTaskOfTheActivityIsNotified) {
  const Common::Guid task = Id("9E1D2C3B-4A59-4687-A5B4-C3D2E1F00918");
  struct Case {
    const char* name;
    std::shared_ptr<const Lyx::View::Unit> environment;
    std::vector<Common::Guid> notified;
  };
  const Case cases[] = {
      {"no environment", nullptr, {}},
      {"no TaskId", EnvironmentWithTask(nullptr), {}},
      {"the zero GUID", EnvironmentWithTask(Factory().CreateGuid(Common::Guid())), {}},
      {"a task", EnvironmentWithTask(Factory().CreateGuid(task)), {task}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.context.SetEnvironment(c.environment);
    const size_t before = tasks.Notified().size();
    const auto lookups_before = host.services.Lookups();
    Common::Error step = Failure(1);
    ASSERT_THAT(Run(PlanOf({}),
                    [&](BackupWorkflowCommand& self) {
                      step = self.NotifySchedulerManualStartCommand();
                      return Common::Error();
                    }),
                IsSuccess());
    EXPECT_THAT(step, IsSuccess());
    const auto notified = tasks.Notified();
    EXPECT_EQ(std::vector<Common::Guid>(notified.begin() + static_cast<std::ptrdiff_t>(before), notified.end()),
              c.notified);
    // Without a task the task manager is not even looked up.
    const auto lookups = host.services.Lookups();
    const auto asked = std::count(lookups.begin() + static_cast<std::ptrdiff_t>(lookups_before.size()), lookups.end(), 144u);
    EXPECT_EQ(asked, c.notified.empty() ? 0 : 1);
  }
}

TEST_F(WorkflowSchedulerNotice, AFailingTaskManagerIsTracedAtLevelTwo) {
  TestSupport::LogCapture capture;
  const Common::Guid task = Id("9E1D2C3B-4A59-4687-A5B4-C3D2E1F00918");
  host.context.SetEnvironment(EnvironmentWithTask(Factory().CreateGuid(task)));
  tasks.FailWith(Failure(0x00E40007u, u"scheduler busy"));
  Common::Error step = Failure(1);
  ASSERT_THAT(Run(PlanOf({}),
                  [&](BackupWorkflowCommand& self) {
                    step = self.NotifySchedulerManualStartCommand();
                    return Common::Error();
                  }),
              IsSuccess());
  EXPECT_THAT(step, IsSuccess());
  EXPECT_EQ(tasks.Notified(), (std::vector<Common::Guid>{task}));
  EXPECT_THAT(capture.Lines(),
              ::testing::Contains(::testing::AllOf(::testing::StartsWith("2 "),
                                                   ::testing::HasSubstr("[error ctx 0] 0x00e40007 scheduler busy"))));
}

// A task manager that throws something else is a failed notice too.
TEST_F(WorkflowSchedulerNotice, ATaskManagerThatThrowsIsTracedAsAFailure) {
  class Throwing final : public TaskManagement::TaskManager {
   public:
    Common::Error NotifyManualStart(const Common::Guid&) override { throw std::runtime_error("boom"); }
  } throwing;
  TestSupport::LogCapture capture;
  task_component.Offer<TaskManagement::TaskManager>(&throwing);
  host.context.SetEnvironment(EnvironmentWithTask(Factory().CreateGuid(Id("9E1D2C3B-4A59-4687-A5B4-C3D2E1F00918"))));
  Common::Error step = Failure(1);
  ASSERT_THAT(Run(PlanOf({}),
                  [&](BackupWorkflowCommand& self) {
                    step = self.NotifySchedulerManualStartCommand();
                    return Common::Error();
                  }),
              IsSuccess());
  EXPECT_THAT(step, IsSuccess());
  EXPECT_THAT(capture.Lines(),
              ::testing::Contains(::testing::AllOf(
                  ::testing::StartsWith("2 "),
                  ::testing::HasSubstr("[error ctx 0] 0x00f90007 The task manager failed with the exception \"boom\"."))));
}

// A missing or mistyped task manager, and a TaskId that is no GUID, throw out of the step.
TEST_F(WorkflowSchedulerNotice, AMissingTaskManagerOrAForeignTaskIdThrows) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::unique_ptr<Lyx::Construction::Unit> (*task)();
    uint32_t code;
  };
  const Case cases[] = {
      {"144 missing", [&] { host.services.Remove(144); },
       [] { return Factory().CreateGuid(Id("9E1D2C3B-4A59-4687-A5B4-C3D2E1F00918")); }, 0xac0002u},
      {"144 of another type", [&] { task_component.Withdraw<TaskManagement::TaskManager>(); },
       [] { return Factory().CreateGuid(Id("9E1D2C3B-4A59-4687-A5B4-C3D2E1F00918")); }, 0x17e0019u},
      {"a TaskId that is text", [] {}, [] { return Factory().CreateString(u"task-1"); }, 0xfa0018u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    host.context.SetEnvironment(EnvironmentWithTask(c.task()));
    Common::Error thrown;
    ASSERT_THAT(Run(PlanOf({}),
                    [&](BackupWorkflowCommand& self) {
                      try {
                        (void)self.NotifySchedulerManualStartCommand();
                      } catch (const Common::Error& error) {
                        thrown = error;
                      }
                      return Common::Error();
                    }),
                IsSuccess());
    EXPECT_THAT(thrown, HasCode(c.code));
    host.services.Register(144, &task_component);
    task_component.Offer<TaskManagement::TaskManager>(&tasks);
  }
  EXPECT_TRUE(tasks.Notified().empty());
}

// ---------------------------------------------------------------------------------------------
// Names of the stream path

TEST(WorkflowStreamPathNames, TheFileNameFollowsTheLastSeparatorOfThePath) {
  struct Case {
    const char16_t* stream_path;
    const char* file_name;
  };
  const Case cases[] = {
      {u"file:///seed/dir/Seed2.jvx", "Seed2.jvx"},
      {u"/seed/dir\\Win1.jvx", "Win1.jvx"},
      {u"omvx:/online?file:///seed/dir/Inner3.jvx", "Inner3.jvx"},
      {u"file:///seed/dir/", ""},
      {u"omvx:/online?Bare4.jvx", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.stream_path));
    EXPECT_EQ(ConvertToUtf8(Vesk::Backup::ArchiveFileNameFromStreamPath(c.stream_path)), c.file_name);
  }
}

TEST(WorkflowStreamPathNames, TheArchiveNameByTheParserOfTheLocationKind) {
  struct Case {
    const char16_t* location;
    const char16_t* file_name;
    const char* archive;
  };
  const Case cases[] = {
      {u"file:///seed", u"Seed2.jvx", "Seed"},
      {u"file:///seed", u"", ""},
      {kOnlineUri, u"ArchiveF.jvx", "Archive"},
      {u"file:///seed", u"ArchiveF.jvx", "ArchiveF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.location) + " " + ConvertToUtf8(c.file_name));
    EXPECT_EQ(ConvertToUtf8(Vesk::Backup::ArchiveNameFromFileName(c.location, c.file_name)), c.archive);
  }
}

}  // namespace
