// Tests of the backup workflow's step list: the order, names, types and flags of the listed steps
// under every part of a run, the enabling rules, the stage tests and the progress scale.
#include "enterprise/managers/vesk/backupers/backup_command/impl/backup_workflow_steps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_handle.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/backup_workflow_command.h"
#include "platform/activity_context_standin.h"
#include "platform/archive_manager_standin.h"
#include "platform/location_manager_standin.h"
#include "platform/service_provider_standin.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"

namespace {

using Vesk::Backup::BackupWorkflowCommand;
using Vesk::Backup::WorkflowStepsType;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;

constexpr int kM = Vesk::Backup::Mandatory;
constexpr int kF = Vesk::Backup::Failover;
constexpr int kS = Vesk::Backup::SkipIfNoError;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

constexpr const char16_t kOnlineUri[] = u"omvx:/online?provider=Brimtel";
constexpr const char16_t kTapeUri[] = u"ujep:///tape/changer1";

// What a plan of the table holds besides one stage at "file:///backups".
enum Feature : uint32_t {
  kForensic = 1 << 0,
  kCdp = 1 << 1,
  kPre = 1 << 2,
  kPost = 1 << 3,
  kOneClick = 1 << 4,
  kRuleBefore = 1 << 5,     // a second rule of the stage, before the backup
  kRuleAfter = 1 << 6,      // a rule after the backup on a second stage
  kEsx = 1 << 7,            // the first stage at "esx://vc1/dc"
  kEsxUpper = 1 << 8,       // the first stage at "ESX://vc1/dc"
  kValidateFull = 1 << 9,   // validation after full backups
  kSeeding = 1 << 10,       // an online first stage, then the file stage
  kEject = 1 << 11,         // eject on success
  kTapeSecond = 1 << 12,    // a second stage on tape
  kNoStages = 1 << 13,
};

Vesk::Dto::Stage FileStage() {
  Vesk::Dto::Stage stage;
  stage.LocationUri = u"file:///backups";
  stage.ArchiveName = u"Archive";
  return stage;
}

Vesk::Dto::BackupPlan MakePlan(uint32_t features) {
  Vesk::Dto::BackupPlan plan;
  auto& options = plan.Options.BackupOptions;
  if (features & kForensic) options.DiskBackup.ForensicData.IsNull = false;
  if (features & kCdp) options.Cdp.IsNull = false;
  options.PrePostCommands.UsePreCommands = (features & kPre) != 0;
  options.PrePostCommands.UsePostCommands = (features & kPost) != 0;
  options.DiskBackup.OneClickRecovery.Enabled = (features & kOneClick) != 0;
  if (features & kEject) {
    options.Additional.MediaEjectingRules.IsNull = false;
    options.Additional.MediaEjectingRules.Value.EjectMediaIfSuccessfull = true;
  }
  if (features & kNoStages) return plan;
  Vesk::Dto::Stage first = FileStage();
  if (features & kEsx) first.LocationUri = u"esx://vc1/dc";
  if (features & kEsxUpper) first.LocationUri = u"ESX://vc1/dc";
  first.Configuration.StagingRulesSet.emplace_back();  // a rule for neither run
  if (features & kRuleBefore) first.Configuration.StagingRulesSet.emplace_back().BeforeBackup = true;
  if (features & kValidateFull) {
    first.ValidationOptions.IsNull = false;
    first.ValidationOptions.Value.AfterFullBackup = true;
  }
  if (features & kSeeding) {
    Vesk::Dto::Stage online;
    online.LocationUri = kOnlineUri;
    online.ArchiveName = u"Seed";
    online.DestinationKind = 10;
    online.LocationCredentials = {u"seeder", u"seed-secret"};
    plan.Route.Stages.push_back(online);
  }
  plan.Route.Stages.push_back(first);
  if (features & (kRuleAfter | kTapeSecond)) {
    Vesk::Dto::Stage second = FileStage();
    second.LocationUri = (features & kTapeSecond) ? kTapeUri : u"file:///second";
    if (features & kRuleAfter) second.Configuration.StagingRulesSet.emplace_back().AfterBackup = true;
    plan.Route.Stages.push_back(second);
  }
  return plan;
}

std::shared_ptr<const Lyx::View::Unit> Environment(const char16_t* to_be_continued, const char16_t* run_mode) {
  Lyx::Unit environment(Lyx::kNewCompositeRoot);
  environment["TaskId"].Set(Factory().CreateString(u"task-1"));
  if (to_be_continued != nullptr) environment["ToBeContinued"].Set(Factory().CreateString(to_be_continued));
  if (run_mode != nullptr) {
    environment["{80CB43C6-941D-48D8-B3D8-F464D3C069CD}"].Set(Factory().CreateString(run_mode));
  }
  return environment.GetShared();
}

// The command's services (the archive manager) and its activity context's (the location
// manager).
struct StepHost {
  StepHost() {
    archive_component.Offer<ArchiveManagement::ArchiveManagerInternal>(&archives);
    archive_component.Offer<ArchiveManagement::CacheManager>(&archives);
    command_services.Register(365, &archive_component);
    location_component.Offer<LocationManagement::LocationManager>(&locations);
    context_services.Register(154, &location_component);
    context.SetServices(&context_services);
    locations.SetKind(kTapeUri, LocationManagement::LocationKind::TAPE_LOCATION);
    locations.SetKind(u"file:///backups", LocationManagement::LocationKind::LOCAL_FOLDER_LOCATION);
  }

  PlatformStandin::ArchiveManagerStandin archives;
  PlatformStandin::ComponentStandin archive_component;
  PlatformStandin::ServiceProviderStandin command_services;
  Runtime::ServiceHolder holder{&command_services};
  PlatformStandin::LocationManagerStandin locations;
  PlatformStandin::ComponentStandin location_component;
  PlatformStandin::ServiceProviderStandin context_services;
  PlatformStandin::ActivityContextStandin context;
};

struct Listed {
  std::string name;
  uint32_t type;
  int flags;
  bool operator==(const Listed&) const = default;
};

void PrintTo(const Listed& step, std::ostream* out) {
  *out << "{\"" << step.name << "\", " << step.type << ", " << step.flags << "}";
}

std::vector<Listed> ListOf(BackupWorkflowCommand& command) {
  std::vector<Listed> listed;
  for (const BackupWorkflowCommand::WorkflowStep& step : command.GetSteps()) {
    EXPECT_NE(step.handler, nullptr) << ConvertToUtf8(step.name);
    listed.push_back(Listed{ConvertToUtf8(step.name), step.type, step.flags});
  }
  return listed;
}

struct ListCase {
  const char* title;
  uint32_t features;
  const char16_t* to_be_continued;  // null: absent
  const char16_t* run_mode;         // null: absent
  std::vector<Listed> steps;
  double scale;
};

const Listed kBackup{"Backup", 2, kM};
const Listed kNotify{"Scheduler notification", 10, kM};

TEST(WorkflowStepList, ListsTheStepsOfEachPartInOrder) {
  const ListCase cases[] = {
      {"a plain plan: the backup and the notification", 0, nullptr, nullptr, {kBackup, kNotify}, 100.0 / 45},
      {"no forensic data: the whole run whatever ToBeContinued says", kCdp, u"InBootMedia", nullptr,
       {{"Pausing Continuous Data Protection", 13, 0}, kBackup, {"Resume Continuous Data Protection", 14, kF}, kNotify},
       100.0 / 45},
      {"every option of the whole run", kCdp | kPre | kPost | kOneClick | kValidateFull | kEject | kTapeSecond, u"",
       u"Manual",
       {{"Pre-backup command", 1, kM},
        {"Pausing Continuous Data Protection", 13, 0},
        kBackup,
        {"Activate One Click Recovery", 15, kM},
        {"Resume Continuous Data Protection", 14, kF},
        {"Post-backup command", 3, kM},
        {"Archive validation", 7, kM},
        {"Media ejection", 8, kM},
        kNotify},
       100.0 / 60},
      {"forensic data, no ToBeContinued: the first part", kForensic | kCdp | kPre | kPost, nullptr, nullptr,
       {{"Pre-backup command", 1, kM},
        {"Collect Forensic data", 11, kM},
        {"Cleanup Forensic Data", 12, kF | kS},
        {"Resuming Continuous Data Protection", 14, kF | kS}},
       0.0},
      {"forensic data, empty ToBeContinued: the first part with its staging", kForensic | kRuleBefore, u"", nullptr,
       {{"Staging before backup", 0, kM}, {"Collect Forensic data", 11, kM}, {"Cleanup Forensic Data", 12, kF | kS}},
       10.0},
      {"forensic data in the boot medium: the backup alone", kForensic | kCdp | kPre | kPost, u"InBootMedia", nullptr,
       {kBackup}, 100.0 / 45},
      {"forensic data back in the running system: from the backup on", kForensic | kCdp | kPre | kPost,
       u"InLiveOS", nullptr,
       {kBackup,
        {"Cleanup Forensic Data", 12, kF},
        {"Resume Continuous Data Protection", 14, kF},
        {"Post-backup command", 3, kM},
        kNotify},
       100.0 / 45},
      {"forensic data and an unknown part: nothing", kForensic | kPre, u"inliveos", nullptr, {}, 0.0},
      {"a rule before the backup: staging, no pausing", kCdp | kRuleBefore, nullptr, nullptr,
       {{"Staging before backup", 0, kM}, kBackup, {"Resume Continuous Data Protection", 14, kF}, kNotify},
       100.0 / 55},
      {"a rule after the backup: staging after, no resuming", kCdp | kRuleAfter, nullptr, nullptr,
       {{"Pausing Continuous Data Protection", 13, 0}, kBackup, {"Staging after backup", 6, kM}, kNotify},
       100.0 / 45},
      {"an esx location: the replication in place of the backup", kEsx, nullptr, nullptr,
       {{"VM replication", 9, kM}, kNotify}, 1.0},
      {"the scheme ESX is no esx location", kEsxUpper, nullptr, nullptr, {kBackup, kNotify}, 100.0 / 45},
      {"staging, backup and validation weigh 68", kRuleBefore | kValidateFull, nullptr, nullptr,
       {{"Staging before backup", 0, kM}, kBackup, {"Archive validation", 7, kM}, kNotify}, 100.0 / 68},
      {"an initial-seeding plan not yet verified", kSeeding, nullptr, nullptr,
       {kBackup, {"Convert PDS archive to append-only mode", 16, kM}, {"Archive validation", 7, kM}, kNotify},
       100.0 / 58},
      {"ejection over disk locations only", kEject | kRuleAfter, nullptr, nullptr,
       {kBackup, {"Staging after backup", 6, kM}, kNotify}, 100.0 / 45},
      {"a scheduled run: no notification", 0, nullptr, u"Scheduled", {kBackup}, 100.0 / 45},
      {"the run mode compares exactly", 0, nullptr, u"scheduled", {kBackup, kNotify}, 100.0 / 45},
      {"the run mode is longer", 0, nullptr, u"Scheduled ", {kBackup, kNotify}, 100.0 / 45},
      {"a plan without stages", kNoStages | kValidateFull | kEject, nullptr, nullptr, {kBackup, kNotify}, 100.0 / 45},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.title);
    StepHost host;
    host.context.SetEnvironment(Environment(c.to_be_continued, c.run_mode));
    BackupWorkflowCommand command(MakePlan(c.features), host.holder);
    command.BuildWorkflowSteps(host.context);
    EXPECT_EQ(ListOf(command), c.steps);
    EXPECT_DOUBLE_EQ(command.GetProgressScale(), c.scale);
  }
}

TEST(WorkflowStepList, WithoutEnvironmentRunsTheFirstPartOfAForensicPlan) {
  StepHost host;
  host.context.SetEnvironment(nullptr);
  BackupWorkflowCommand command(MakePlan(kForensic), host.holder);
  command.BuildWorkflowSteps(host.context);
  const std::vector<Listed> expected = {{"Collect Forensic data", 11, kM}, {"Cleanup Forensic Data", 12, kF | kS}};
  EXPECT_EQ(ListOf(command), expected);
  EXPECT_EQ(command.GetProgressScale(), 0.0);
}

TEST(WorkflowStepList, LogsEachStepAsAddedOrSkipped) {
  TestSupport::LogCapture capture(1);
  StepHost host;
  host.context.SetEnvironment(Environment(u"InBootMedia", nullptr));
  BackupWorkflowCommand command(MakePlan(kForensic | kCdp), host.holder);
  command.BuildWorkflowSteps(host.context);
  std::vector<std::string> step_lines;
  for (const std::string& line : capture.Lines()) {
    for (const char* text : {"Backup step '", "Adding backup step '"}) {
      const size_t at = line.find(text);
      if (at != std::string::npos) step_lines.push_back(line.substr(at));
    }
  }
  const std::vector<std::string> expected = {"Backup step 'Pausing Continuous Data Protection' skipped",
                                             "Adding backup step 'Backup'"};
  EXPECT_EQ(step_lines, expected);
}

TEST(WorkflowStepList, LogsTheSkippedStepsOfAWholeRun) {
  TestSupport::LogCapture capture(1);
  StepHost host;
  BackupWorkflowCommand command(MakePlan(0), host.holder);
  command.BuildWorkflowSteps(host.context);
  std::vector<std::string> skipped;
  for (const std::string& line : capture.Lines()) {
    const size_t at = line.find("Backup step '");
    if (at != std::string::npos) skipped.push_back(line.substr(at));
  }
  const std::vector<std::string> expected = {
      "Backup step 'Staging before backup' skipped",
      "Backup step 'Pre-backup command' skipped",
      "Backup step 'Collect Forensic data' skipped",
      "Backup step 'Cleanup Forensic Data' skipped",
      "Backup step 'Resuming Continuous Data Protection' skipped",
      "Backup step 'Pausing Continuous Data Protection' skipped",
      "Backup step 'Activate One Click Recovery' skipped",
      "Backup step 'Cleanup Forensic Data' skipped",
      "Backup step 'Resume Continuous Data Protection' skipped",
      "Backup step 'VM replication' skipped",
      "Backup step 'Post-backup command' skipped",
      "Backup step 'Staging after backup' skipped",
      "Backup step 'Convert PDS archive to append-only mode' skipped",
      "Backup step 'Archive validation' skipped",
      "Backup step 'Media ejection' skipped",
  };
  EXPECT_EQ(skipped, expected);
}

TEST(WorkflowStepList, AsksTheLocationManagerStageByStageUntilATape) {
  {
    StepHost host;
    BackupWorkflowCommand command(MakePlan(kEject | kRuleAfter), host.holder);
    command.BuildWorkflowSteps(host.context);
    const auto queries = host.locations.Describes();
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(ConvertToUtf8(queries[0].uri), "file:///backups");
    EXPECT_EQ(ConvertToUtf8(queries[1].uri), "file:///second");
  }
  {
    // A tape first: no further stage is asked; the stage's credentials go with its URI.
    StepHost host;
    Vesk::Dto::BackupPlan plan = MakePlan(kEject | kTapeSecond);
    plan.Route.Stages.reverse();
    plan.Route.Stages.front().LocationCredentials = {u"tape-user", u"tape-secret"};
    BackupWorkflowCommand command(plan, host.holder);
    command.BuildWorkflowSteps(host.context);
    const auto queries = host.locations.Describes();
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(ConvertToUtf8(queries[0].credentials.UserName), "tape-user");
    EXPECT_EQ(ConvertToUtf8(queries[0].credentials.Password), "tape-secret");
    EXPECT_EQ(command.GetSteps().size(), 3u);
  }
  {
    // A failed answer moves on; without a tape the step is not listed.
    StepHost host;
    host.locations.FailDescribeWith(Common::Error(0x00A50001, u"down", COMMON_ERROR_LOCATION()));
    BackupWorkflowCommand command(MakePlan(kEject | kTapeSecond), host.holder);
    command.BuildWorkflowSteps(host.context);
    EXPECT_EQ(host.locations.Describes().size(), 2u);
    const std::vector<Listed> expected = {kBackup, kNotify};
    EXPECT_EQ(ListOf(command), expected);
  }
  {
    // Without ejection on success the location manager is not needed.
    StepHost host;
    host.context_services.Remove(154);
    BackupWorkflowCommand command(MakePlan(kTapeSecond), host.holder);
    command.BuildWorkflowSteps(host.context);
    EXPECT_TRUE(host.locations.Describes().empty());
  }
}

TEST(WorkflowStepList, InitialSeedingVerifiedDropsTheValidation) {
  StepHost host;
  ArchiveManagement::ArchiveInfo info;
  info.Attributes[u"initial-seeding-verified"] = u"1";
  host.archives.SetArchiveInfo(kOnlineUri, u"Seed", info);
  BackupWorkflowCommand command(MakePlan(kSeeding), host.holder);
  command.BuildWorkflowSteps(host.context);
  const std::vector<Listed> expected = {kBackup, {"Convert PDS archive to append-only mode", 16, kM}, kNotify};
  EXPECT_EQ(ListOf(command), expected);
  const auto calls = host.archives.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(ConvertToUtf8(calls[0].location_uri), "omvx:/online?provider=Brimtel");
  EXPECT_EQ(ConvertToUtf8(calls[0].archive_name), "Seed");
  EXPECT_EQ(ConvertToUtf8(calls[0].credentials.UserName), "seeder");
  EXPECT_EQ(ConvertToUtf8(calls[0].credentials.Password), "seed-secret");
}

TEST(WorkflowStepList, ThrowsWhatTheInputsThrow) {
  {
    SCOPED_TRACE("ToBeContinued that is no text");
    StepHost host;
    Lyx::Unit environment(Lyx::kNewCompositeRoot);
    environment["ToBeContinued"].Set(Factory().CreateDWord(1));
    host.context.SetEnvironment(environment.GetShared());
    BackupWorkflowCommand command(MakePlan(kForensic), host.holder);
    const Common::Error error = ExpectThrows<Common::Error>([&] { command.BuildWorkflowSteps(host.context); });
    EXPECT_THAT(error, HasCode(0xfa000a));
    EXPECT_TRUE(command.GetSteps().empty());
  }
  {
    SCOPED_TRACE("a run mode that is no text");
    StepHost host;
    Lyx::Unit environment(Lyx::kNewCompositeRoot);
    environment["{80CB43C6-941D-48D8-B3D8-F464D3C069CD}"].Set(Factory().CreateDWord(1));
    host.context.SetEnvironment(environment.GetShared());
    BackupWorkflowCommand command(MakePlan(0), host.holder);
    const Common::Error error = ExpectThrows<Common::Error>([&] { command.BuildWorkflowSteps(host.context); });
    EXPECT_THAT(error, HasCode(0xfa0018));
  }
  {
    SCOPED_TRACE("a missing location manager");
    StepHost host;
    host.context_services.Remove(154);
    BackupWorkflowCommand command(MakePlan(kEject), host.holder);
    const Common::Error error = ExpectThrows<Common::Error>([&] { command.BuildWorkflowSteps(host.context); });
    EXPECT_THAT(error, HasCode(0xac0002));
  }
  {
    SCOPED_TRACE("a location manager of another type");
    StepHost host;
    PlatformStandin::ComponentStandin other;
    host.context_services.Register(154, &other);
    BackupWorkflowCommand command(MakePlan(kEject), host.holder);
    const Common::Error error = ExpectThrows<Common::Error>([&] { command.BuildWorkflowSteps(host.context); });
    EXPECT_THAT(error, HasCode(0x17e0019));
  }
}

// Host services that throw from their operations.
class ThrowingLocations final : public LocationManagement::LocationManager {
 public:
  explicit ThrowingLocations(bool common_error) : common_error_(common_error) {}
  Common::Error FindLocationsByUri(const std::vector<Common::String>&, const LocationManagement::LocationLookupOptions&,
                                   std::vector<LocationManagement::LocationDescription>&) override {
    Throw();
  }
  Common::Error GetLocationByUri(const Common::String&, const Common::Credentials&, bool,
                                 LocationManagement::LocationDescription&) override {
    Throw();
  }
  Common::Error Describe(const Common::String&, const Common::Credentials&,
                         LocationManagement::LocationDescription&) override {
    Throw();
  }

 private:
  [[noreturn]] void Throw() {
    if (common_error_) throw Common::Error(0x00A50003, u"gone", COMMON_ERROR_LOCATION());
    throw std::runtime_error("gone");
  }
  bool common_error_;
};

class ThrowingArchives final : public ArchiveManagement::ArchiveManagerInternal {
 public:
  Common::Error GetArchiveInfo(const Common::String&, const Common::String&, const Common::Credentials&,
                               ArchiveManagement::ArchiveInfo&) override {
    throw std::runtime_error("gone");
  }
};

TEST(WorkflowStepList, HostServicesThatThrowEndAsCommonErrorsOrAsNo) {
  {
    SCOPED_TRACE("a location manager that throws another exception: no tape");
    StepHost host;
    ThrowingLocations locations(false);
    PlatformStandin::ComponentStandin component;
    component.Offer<LocationManagement::LocationManager>(&locations);
    host.context_services.Register(154, &component);
    BackupWorkflowCommand command(MakePlan(kEject | kTapeSecond), host.holder);
    command.BuildWorkflowSteps(host.context);
    const std::vector<Listed> expected = {kBackup, kNotify};
    EXPECT_EQ(ListOf(command), expected);
  }
  {
    SCOPED_TRACE("a location manager that throws a Common::Error: the build ends with it");
    StepHost host;
    ThrowingLocations locations(true);
    PlatformStandin::ComponentStandin component;
    component.Offer<LocationManagement::LocationManager>(&locations);
    host.context_services.Register(154, &component);
    BackupWorkflowCommand command(MakePlan(kEject | kTapeSecond), host.holder);
    EXPECT_THAT(ExpectThrows<Common::Error>([&] { command.BuildWorkflowSteps(host.context); }), HasCode(0x00A50003));
  }
  {
    SCOPED_TRACE("an archive manager that throws: not verified");
    StepHost host;
    ThrowingArchives archives;
    PlatformStandin::ComponentStandin component;
    component.Offer<ArchiveManagement::ArchiveManagerInternal>(&archives);
    host.command_services.Register(365, &component);
    EXPECT_FALSE(BackupWorkflowCommand::IsStageInitialSeedingVerified(host.holder, Vesk::Dto::Stage()));
    BackupWorkflowCommand command(MakePlan(kSeeding), host.holder);
    command.BuildWorkflowSteps(host.context);
    EXPECT_EQ(command.GetSteps().size(), 4u);  // the validation among them
  }
}

TEST(WorkflowStepList, ATypeAbove16IsInvalid) {
  StepHost host;
  BackupWorkflowCommand command(MakePlan(0), host.holder);
  std::vector<BackupWorkflowCommand::WorkflowStep> steps;
  steps.push_back({Vesk::Backup::Backup, u"Backup", nullptr, kM});
  steps.push_back({static_cast<WorkflowStepsType>(4), u"none", nullptr, 0});
  EXPECT_DOUBLE_EQ(BackupWorkflowCommand::ComputeProgressScale(steps), 100.0 / 45);
  steps.push_back({static_cast<WorkflowStepsType>(17), u"unknown", nullptr, 0});
  const Common::Error error =
      ExpectThrows<Common::Error>([&] { BackupWorkflowCommand::ComputeProgressScale(steps); });
  EXPECT_THAT(error, HasCode(0x0149000B));
  EXPECT_THAT(error, TestSupport::TextIs("The backup workflow met a step of an unknown type."));
  const Common::ErrorLocation location = error.GetLocation();
  EXPECT_EQ(location.id, 0x8EDC81EA38FABEC4u);
  EXPECT_EQ(location.line, 1720u);
  EXPECT_STREQ(location.function, "ThrowInvalidWorkflowStep");
  EXPECT_THAT(ExpectThrows<Common::Error>([] { BackupWorkflowCommand::GetStepWeight(static_cast<WorkflowStepsType>(0xFFFFFFFFu)); }),
              HasCode(0x0149000B));
}

TEST(WorkflowStepList, WeighsEachTypeByTheTable) {
  const uint32_t weights[17] = {10, 0, 45, 0, 0, 15, 0, 13, 2, 100, 0, 0, 0, 0, 0, 0, 0};
  for (uint32_t type = 0; type < 17; ++type) {
    SCOPED_TRACE(type);
    EXPECT_EQ(BackupWorkflowCommand::GetStepWeight(static_cast<WorkflowStepsType>(type)), weights[type]);
  }
}

TEST(WorkflowStepList, CdpStepsSucceedWithoutDoingAnything) {
  StepHost host;
  BackupWorkflowCommand command(MakePlan(kCdp), host.holder);
  command.BuildWorkflowSteps(host.context);
  for (const BackupWorkflowCommand::WorkflowStep& step : command.GetSteps()) {
    if (step.type != Vesk::Backup::PauseCdp && step.type != Vesk::Backup::ResumeCdp) continue;
    SCOPED_TRACE(ConvertToUtf8(step.name));
    EXPECT_TRUE(step.handler->Run().IsSuccess());
  }
  EXPECT_TRUE(command.PauseContinuousDataProtection().IsSuccess());
  EXPECT_TRUE(command.ResumeContinuousDataProtection().IsSuccess());
}

// The stage tests.

Vesk::Dto::Stage Stage(const char16_t* uri, uint32_t kind) {
  Vesk::Dto::Stage stage;
  stage.LocationUri = uri;
  stage.DestinationKind = kind;
  return stage;
}

struct StagesCase {
  const char* title;
  std::list<Vesk::Dto::Stage> stages;
  bool online_before_last;
  bool last_after_online_at_1;
};

TEST(WorkflowStageTests, FindAnOnlineStageRightBeforeAnOfflineLastOne) {
  const Vesk::Dto::Stage online = Stage(kOnlineUri, 10);
  const Vesk::Dto::Stage file = Stage(u"file:///b", 0);
  const StagesCase cases[] = {
      {"none", {}, false, false},
      {"one online stage", {online}, false, false},
      {"online then file", {online, file}, true, true},
      {"file then online", {file, online}, false, false},
      {"online twice", {online, online}, false, false},
      {"kind 10 on a storage that names its storage",
       {Stage(u"omvx:/online?provider=Brimtel&authProtoVersion=2&storage=s1", 10), file}, false, false},
      {"the online URI without kind 10", {Stage(kOnlineUri, 0), file}, false, false},
      {"file, online, file", {file, online, file}, true, false},
      {"online, file, file", {online, file, file}, false, false},
  };
  for (const StagesCase& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(BackupWorkflowCommand::HasOnlineStageBeforeLast(c.stages), c.online_before_last);
    EXPECT_EQ(BackupWorkflowCommand::IsLastStageAfterOnlineStage(c.stages, 1), c.last_after_online_at_1);
    EXPECT_EQ(BackupWorkflowCommand::IsLastStageAfterOnlineStage(c.stages, 2), c.stages.size() == 3 && c.online_before_last);
    EXPECT_FALSE(BackupWorkflowCommand::IsLastStageAfterOnlineStage(c.stages, 0));
    EXPECT_FALSE(BackupWorkflowCommand::IsLastStageAfterOnlineStage(c.stages, 3));
    Vesk::Dto::Stage got_online = Stage(u"file:///before", 7);
    Vesk::Dto::Stage got_last = Stage(u"file:///before", 7);
    EXPECT_EQ(BackupWorkflowCommand::GetOnlineThenOfflineLastStages(c.stages, got_online, got_last),
              c.online_before_last);
    if (c.online_before_last) {
      EXPECT_EQ(ConvertToUtf8(got_online.LocationUri), "omvx:/online?provider=Brimtel");
      EXPECT_EQ(ConvertToUtf8(got_last.LocationUri), ConvertToUtf8(c.stages.back().LocationUri));
    } else {
      EXPECT_EQ(ConvertToUtf8(got_online.LocationUri), "file:///before");
      EXPECT_EQ(ConvertToUtf8(got_last.LocationUri), "file:///before");
      EXPECT_EQ(got_online.DestinationKind, 7u);
    }
  }
}

TEST(WorkflowStageTests, InitialSeedingCountsAsNotVerifiedOnEveryFailure) {
  const Vesk::Dto::Stage stage = Stage(kOnlineUri, 10);
  {
    StepHost host;
    ArchiveManagement::ArchiveInfo info;
    info.Attributes[u"initial-seeding-verified"] = u"1";
    host.archives.SetArchiveInfo(kOnlineUri, u"", info);
    EXPECT_TRUE(BackupWorkflowCommand::IsStageInitialSeedingVerified(host.holder, stage));
    host.archives.SetArchiveError(kOnlineUri, u"", Common::Error(0x00A50002, u"refused", COMMON_ERROR_LOCATION()));
    EXPECT_FALSE(BackupWorkflowCommand::IsStageInitialSeedingVerified(host.holder, stage));
  }
  {
    StepHost host;
    host.command_services.Remove(365);
    EXPECT_FALSE(BackupWorkflowCommand::IsStageInitialSeedingVerified(host.holder, stage));
    PlatformStandin::ComponentStandin other;
    host.command_services.Register(365, &other);
    EXPECT_FALSE(BackupWorkflowCommand::IsStageInitialSeedingVerified(host.holder, stage));
  }
}

struct ValidationCase {
  const char* title;
  uint32_t plan_type;
  uint32_t data_type;
  bool full, incremental, differential, logs;
  std::vector<PolicyManagement::BackupKind> after_backups;
  bool enabled;
};

TEST(WorkflowStepRules, ValidationFollowsThePlanType) {
  const ValidationCase cases[] = {
      {"full after full", 0, 0, true, false, false, false, {}, true},
      {"full without the flag", 0, 0, false, true, true, true, {}, false},
      {"incremental", 1, 0, false, true, false, false, {}, true},
      {"transaction logs count for incremental", 1, 0, false, false, false, true, {}, true},
      {"incremental without either", 1, 0, true, false, true, false, {}, false},
      {"differential", 2, 0, false, false, true, false, {}, true},
      {"another type", 3, 0, true, true, true, true, {}, false},
      {"a listed kind", 1, 2, false, false, false, false, {{1, 2}}, true},
      {"a listed kind of another format", 1, 2, false, false, false, false, {{1, 3}, {2, 2}}, false},
      {"a listed kind for a type without flags", 5, 9, false, false, false, false, {{0, 0}, {5, 9}}, true},
  };
  for (const ValidationCase& c : cases) {
    SCOPED_TRACE(c.title);
    StepHost host;
    Vesk::Dto::BackupPlan plan = MakePlan(0);
    plan.Type = c.plan_type;
    plan.DataType = c.data_type;
    auto& validation = plan.Route.Stages.front().ValidationOptions;
    validation.IsNull = false;
    validation.Value.AfterFullBackup = c.full;
    validation.Value.AfterIncrementalBackup = c.incremental;
    validation.Value.AfterDifferentialBackup = c.differential;
    validation.Value.AfterTransactionLogsBackup = c.logs;
    validation.Value.AfterBackups = c.after_backups;
    BackupWorkflowCommand command(plan, host.holder);
    EXPECT_EQ(command.IsArchiveValidationEnabled(), c.enabled);
    validation.IsNull = true;
    BackupWorkflowCommand without(plan, host.holder);
    EXPECT_FALSE(without.IsArchiveValidationEnabled());
  }
}

TEST(WorkflowStepRules, StagingRulesAreSoughtOverEveryStage) {
  StepHost host;
  BackupWorkflowCommand none(MakePlan(0), host.holder);
  EXPECT_FALSE(none.HasStagingRule(STAGING_RUN_TYPE_BEFORE_BACKUP));
  EXPECT_FALSE(none.HasStagingRule(STAGING_RUN_TYPE_AFTER_BACKUP));
  BackupWorkflowCommand after(MakePlan(kRuleAfter), host.holder);
  EXPECT_FALSE(after.HasStagingRule(STAGING_RUN_TYPE_BEFORE_BACKUP));
  EXPECT_TRUE(after.HasStagingRule(STAGING_RUN_TYPE_AFTER_BACKUP));
  Vesk::Dto::BackupPlan scheduled = MakePlan(kRuleBefore | kRuleAfter);
  scheduled.Route.Stages.front().Configuration.StagingRulesSet.emplace_back().OnSchedule = true;
  BackupWorkflowCommand both(scheduled, host.holder);
  EXPECT_TRUE(both.HasStagingRule(STAGING_RUN_TYPE_BEFORE_BACKUP));
  EXPECT_TRUE(both.HasStagingRule(STAGING_RUN_TYPE_AFTER_BACKUP));
  EXPECT_FALSE(both.HasStagingRule(STAGING_RUN_TYPE_ON_SCHEDULE));
}

TEST(WorkflowStepRules, EsxLocationReadsTheFirstStagesScheme) {
  StepHost host;
  struct EsxCase {
    const char16_t* uri;
    bool esx;
  };
  const EsxCase cases[] = {{u"esx://vc1/dc", true}, {u"ESX://vc1/dc", false}, {u"esxi://vc1", false},
                           {u"file:///esx", false}, {u"/esx/local", false}, {u"eSx://vc1", false},
                           {u"esx:/vc1", true}};
  for (const EsxCase& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.uri));
    Vesk::Dto::BackupPlan plan = MakePlan(kRuleAfter);
    plan.Route.Stages.front().LocationUri = c.uri;
    plan.Route.Stages.back().LocationUri = u"esx://second";
    BackupWorkflowCommand command(plan, host.holder);
    EXPECT_EQ(command.IsEsxLocation(), c.esx);
  }
  BackupWorkflowCommand without_stages(MakePlan(kNoStages), host.holder);
  EXPECT_FALSE(without_stages.IsEsxLocation());
}

TEST(WorkflowStepRules, ThePartFollowsForensicDataAndToBeContinued) {
  using Vesk::Backup::ChooseWorkflowPart;
  using Vesk::Backup::WorkflowPart;
  EXPECT_EQ(ChooseWorkflowPart(false, ""), WorkflowPart::kWhole);
  EXPECT_EQ(ChooseWorkflowPart(false, "InLiveOS"), WorkflowPart::kWhole);
  EXPECT_EQ(ChooseWorkflowPart(false, "x"), WorkflowPart::kWhole);
  EXPECT_EQ(ChooseWorkflowPart(true, ""), WorkflowPart::kFirst);
  EXPECT_EQ(ChooseWorkflowPart(true, "InBootMedia"), WorkflowPart::kBootMedia);
  EXPECT_EQ(ChooseWorkflowPart(true, "InLiveOS"), WorkflowPart::kLiveOs);
  EXPECT_EQ(ChooseWorkflowPart(true, "InLiveOS "), WorkflowPart::kNone);
  EXPECT_EQ(ChooseWorkflowPart(true, std::string("InLiveOS\0", 9)), WorkflowPart::kNone);
  EXPECT_EQ(ChooseWorkflowPart(true, "INBOOTMEDIA"), WorkflowPart::kNone);
}

}  // namespace
