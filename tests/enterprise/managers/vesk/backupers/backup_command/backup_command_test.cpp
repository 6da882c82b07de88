// Tests of the backup command over stand-in backupers: the split of the plan's items, the
// processes built once for the details and the run, the run's failures, the result's events and
// stream path, the session and the end of the run's companions, the description and details.
#include "enterprise/managers/vesk/backupers/backup_command/backup_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/common/log.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/managers/vesk/qeb/common/item.h"
#include "enterprise/nrv/common/operation_result.h"
#include "platform/addon.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/backup_command_host.h"
#include "tests/enterprise/nrv/common/recording_event_handler.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"

namespace {

using BackupHost::Factory;
using BackupHost::Id;
using BackupHost::UnitPointer;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using Kind = PlatformStandin::ActivityContextStandin::UnitKind;

Common::Error Failure(uint32_t code) { return Common::Error(code, u"stand-in failure", COMMON_ERROR_LOCATION()); }

// One line per call of every stand-in, in call order: "create NAME TYPE:ID ...", "types NAME",
// "run NAME", "details NAME", "process gone NAME".
struct Journal {
  void Add(std::string line) {
    std::lock_guard<std::mutex> hold(lock);
    lines.push_back(std::move(line));
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> hold(lock);
    return lines;
  }
  std::vector<std::string> Without(const std::string& prefix) {
    std::vector<std::string> kept;
    for (const std::string& line : Lines()) {
      if (line.rfind(prefix, 0) != 0) kept.push_back(line);
    }
    return kept;
  }
  std::mutex lock;
  std::vector<std::string> lines;
};

struct Event {
  std::string operation;
  NRV::ArchiveEventInfo info;
};

class StubProcess final : public Vesk::Backup::BackupProcess {
 public:
  StubProcess(std::string name, Journal& journal, std::vector<Event> events, Common::Error result,
              UnitPointer details)
      : name_(std::move(name)), journal_(journal), events_(std::move(events)), result_(std::move(result)),
        details_(std::move(details)) {}
  ~StubProcess() override { journal_.Add("process gone " + name_); }
  Common::Error Run(NRV::EventHandler& handler) override {
    journal_.Add("run " + name_);
    for (const Event& event : events_) TestSupport::Deliver(handler, event.operation, event.info);
    return result_;
  }
  void CollectDetails(Vesk::Backup::BackupDetails& details) override {
    journal_.Add("details " + name_);
    if (details_ != nullptr) details.AddDetails(*details_);
  }

 private:
  std::string name_;
  Journal& journal_;
  std::vector<Event> events_;
  Common::Error result_;
  UnitPointer details_;
};

class StubBackuper final : public Vesk::Backup::Backuper {
 public:
  StubBackuper(std::string name, std::vector<std::string> types, Journal& journal)
      : name(std::move(name)), types(std::move(types)), journal_(journal) {}

  Common::Error CreateProcess(const Vesk::Dto::BackupPlan& plan, Vum::ActivityContext&,
                              Vesk::Backup::ProgressCallback& progress,
                              std::unique_ptr<Vesk::Backup::BackupProcess>& process) override {
    std::string line = "create " + name;
    for (const Vesk::Dto::BackupSource& source : plan.Target.Inclusions) {
      line += " " + source.Item->GetKey().GetItemType() + ":" + ConvertToUtf8(source.Item->GetKey().GetLocalID());
    }
    journal_.Add(line);
    plans.push_back(plan);
    callbacks.push_back(&progress);
    process = std::make_unique<StubProcess>(name, journal_, events, run_result, details);
    return create_result;
  }
  std::vector<std::string> GetItemTypes() const override {
    journal_.Add("types " + name);
    return types;
  }

  std::string name;
  std::vector<Event> events;
  Common::Error run_result;
  Common::Error create_result;
  UnitPointer details;
  std::vector<Vesk::Dto::BackupPlan> plans;
  std::vector<Vesk::Backup::ProgressCallback*> callbacks;
  std::vector<std::string> types;

 private:
  Journal& journal_;
};

// Hands out the same backuper on every request; notes "backuper NAME" and "shutdown NAME".
class StubAddon final : public Core::Addon, public Vesk::Backup::BackuperAddon {
 public:
  StubAddon(std::shared_ptr<StubBackuper> backuper, Journal& journal)
      : backuper_(std::move(backuper)), journal_(journal) {}
  void* DynamicCast(const char* type_name) override {
    if (std::string(type_name) == "PN4Vesk6Backup13BackuperAddonE") return static_cast<Vesk::Backup::BackuperAddon*>(this);
    return nullptr;
  }
  std::string GetName() const override { return "stub " + backuper_->name; }
  uint32_t GetVersion() const override { return 1; }
  void Initialize(const Core::AddonInitContext&) override {}
  std::shared_ptr<Vesk::Backup::Backuper> CreateBackuper(const Lyx::Construction::UnitFactory&,
                                                         Runtime::ServiceProvider&) override {
    journal_.Add("backuper " + backuper_->name);
    return backuper_;
  }
  void Shutdown() override { journal_.Add("shutdown " + backuper_->name); }

 private:
  std::shared_ptr<StubBackuper> backuper_;
  Journal& journal_;
};

std::shared_ptr<const Vesk::Qeb::Item> Item(const char* type, const char16_t* local_id) {
  return std::make_shared<Vesk::Qeb::ReadOnlyItem>(Vesk::Qeb::ItemKey(local_id, type), u"element",
                                                   std::vector<Vesk::Qeb::ItemKey>{},
                                                   Common::String(u"shown ") + local_id, nullptr);
}

Vesk::Dto::BackupPlan Plan() {
  Vesk::Dto::BackupPlan plan;
  plan.ID = Id(BackupHost::kPlanId);
  plan.Name = u"Weekly";
  plan.Frame = u"frame-7";
  Vesk::Dto::Stage& stage = plan.Route.Stages.emplace_back();
  stage.LocationUri = u"ftp://user:secret@host/backups";
  stage.ArchiveName = u"weekly";
  stage.ArchiveComments = u"archive comment";
  stage.Configuration.CleanUpIfNoSpace = true;
  return plan;
}

NRV::ArchiveEventInfo EventInfo(const char16_t* uri, const char16_t* stream_path) {
  NRV::ArchiveEventInfo info;
  info.Uri = uri;
  if (stream_path != nullptr) info.Attributes["StreamPath"] = stream_path;
  return info;
}

// The result unit the context was given, as a backup operation result.
std::unique_ptr<NRV::BackupOperationResult> Result(const PlatformStandin::ActivityContextStandin& context) {
  const std::vector<UnitPointer> results = context.Units(Kind::kResult);
  if (results.size() != 1) return nullptr;
  return std::make_unique<NRV::BackupOperationResult>(Lyx::PlainObjectData(*results[0], Factory()));
}

std::vector<std::string> EventLines(const NRV::ArchiveEvents& events) {
  std::vector<std::string> lines;
  for (const auto& [name, info] : events) {
    std::string line = ConvertToUtf8(name) + " " + ConvertToUtf8(info.Uri);
    for (const auto& [key, value] : info.Attributes) line += " " + key + "=" + ConvertToUtf8(value);
    lines.push_back(line);
  }
  return lines;
}

// "level text" of the lines whose text begins with one of `texts`.
std::vector<std::string> LinesStartingWith(const TestSupport::LogCapture& capture,
                                           const std::vector<std::string>& texts) {
  std::vector<std::string> found;
  for (const std::string& line : capture.Lines()) {
    const size_t bar = line.find(" | ");
    if (bar == std::string::npos) continue;
    const std::string text = line.substr(bar + 3);
    for (const std::string& wanted : texts) {
      if (text.rfind(wanted, 0) == 0) found.push_back(line.substr(0, 1) + " " + text);
    }
  }
  return found;
}

class BackupCommandTest : public ::testing::Test {
 protected:
  ~BackupCommandTest() override {
    for (const auto& addon : addons_) PlatformStandin::RemoveLoadedAddon(addon.get());
  }

  std::shared_ptr<StubBackuper> Load(const char* name, std::vector<std::string> types) {
    auto backuper = std::make_shared<StubBackuper>(name, std::move(types), journal_);
    addons_.push_back(std::make_unique<StubAddon>(backuper, journal_));
    PlatformStandin::AddLoadedAddon(addons_.back().get());
    return backuper;
  }

  // Two backupers ("a" visited first) in map order, ascending address, with those types.
  std::pair<std::shared_ptr<StubBackuper>, std::shared_ptr<StubBackuper>> LoadTwo(
      std::vector<std::string> first_types, std::vector<std::string> second_types) {
    std::shared_ptr<StubBackuper> first = Load("a", {});
    std::shared_ptr<StubBackuper> second = Load("b", {});
    if (std::less<StubBackuper*>()(second.get(), first.get())) std::swap(first, second);
    first->types = std::move(first_types);
    second->types = std::move(second_types);
    return {first, second};
  }

  // The details the last run published.
  UnitPointer PublishedDetails() const {
    const std::vector<UnitPointer> details = host_.context.Units(Kind::kDetails);
    return details.empty() ? nullptr : details.back();
  }

  Common::Error Execute(Vesk::Backup::BackupCommand& command) { return command.Execute(host_.context); }

  BackupHost::Host host_;
  Journal journal_;
  std::vector<std::unique_ptr<StubAddon>> addons_;
};

TEST_F(BackupCommandTest, EachItemGoesToTheFirstBackuperInAddressOrderThatListsItsTypeExactly) {
  const auto [first, second] = LoadTwo({"Folder", "Disk"}, {"Folder", "folder"});
  Vesk::Dto::BackupPlan plan = Plan();
  for (const auto& [type, id] : std::vector<std::pair<const char*, const char16_t*>>{
           {"Folder", u"/a"}, {"folder", u"/b"}, {"Unknown", u"/c"}, {"Disk", u"/d"}, {"FOLDER", u"/e"}}) {
    plan.Target.Inclusions.push_back({Item(type, id), nullptr});
  }
  std::unique_ptr<Vesk::Backup::BackupCommand> command = BackupHost::MakeCommand(plan);
  ASSERT_THAT(Execute(*command), IsSuccess());

  const std::string f = first->name;
  const std::string s = second->name;
  // The types are asked anew for each item, only until one backuper lists it.
  EXPECT_THAT(journal_.Without("backuper"),
              testing::ElementsAre("types " + f, "types " + f, "types " + s, "types " + f, "types " + s, "types " + f,
                                   "types " + f, "types " + s, "create " + f + " Folder:/a Disk:/d",
                                   "create " + s + " folder:/b", "details " + f, "details " + s, "run " + f,
                                   "run " + s));
  // Each backuper sees the command's plan but for its own items, no exclusions, the cleaning of
  // old slices from the first stage and its slice comment filled from the archive comment.
  for (const StubBackuper* backuper : {first.get(), second.get()}) {
    SCOPED_TRACE(backuper->name);
    ASSERT_EQ(backuper->plans.size(), 1u);
    const Vesk::Dto::BackupPlan& seen = backuper->plans[0];
    EXPECT_TRUE(seen.Target.Exclusions.empty());
    EXPECT_TRUE(seen.Options.BackupOptions.Additional.DeleteOldSlicesDuringBackup);
    EXPECT_EQ(seen.Route.Stages.front().SliceComments, u"archive comment");
    EXPECT_EQ(seen.Name, u"Weekly");
  }
  // Both got the same progress callback, the reader of the run's item progress.
  EXPECT_EQ(first->callbacks[0], second->callbacks[0]);
  host_.store.WaitIdle();
  EXPECT_EQ(host_.store.LiveSubscriptions(), 1u);
}

TEST_F(BackupCommandTest, AnItemTwoBackupersListGoesToTheLowerAddressAndTheOtherGetsNoProcess) {
  const auto [first, second] = LoadTwo({"Folder"}, {"Folder"});
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  ASSERT_THAT(Execute(*BackupHost::MakeCommand(plan)), IsSuccess());
  EXPECT_EQ(first->plans.size(), 1u);
  EXPECT_TRUE(second->plans.empty());
}

TEST_F(BackupCommandTest, TheProcessesAreBuiltOnceForTheDetailsAndEveryLaterRun) {
  const auto [first, second] = LoadTwo({"Folder"}, {"Disk"});
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  std::unique_ptr<Vesk::Backup::BackupCommand> command = BackupHost::MakeCommand(plan);
  ASSERT_THAT(Execute(*command), IsSuccess());
  ASSERT_THAT(Execute(*command), IsSuccess());
  // Each run publishes its details before its body; the first details build the one process,
  // with one visit of the addons, and both runs use it.
  const std::string f = first->name;
  EXPECT_THAT(journal_.Lines(), testing::ElementsAre("backuper a", "backuper b", "types " + f, "create " + f + " Folder:/a",
                                                     "details " + f, "run " + f, "details " + f, "run " + f));
  // Destroying the command ends the process before the addons shut down.
  command.reset();
  const std::vector<std::string> lines = journal_.Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_THAT(std::vector<std::string>(lines.end() - 3, lines.end()),
              testing::ElementsAre("process gone " + f, "shutdown a", "shutdown b"));
}

TEST_F(BackupCommandTest, ARefusedProcessFailsTheRunAndTheNextRunBuildsAgain) {
  const std::shared_ptr<StubBackuper> backuper = Load("a", {"Folder"});
  backuper->create_result = Failure(0x00A20001);
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  std::unique_ptr<Vesk::Backup::BackupCommand> command = BackupHost::MakeCommand(plan);
  const Common::Error refused = Execute(*command);
  EXPECT_THAT(refused, HasCode(0x01350016u));
  EXPECT_THAT(refused.GetReason(), HasCode(0x00A20001u));
  // The process left in the slot went at once; nothing ran.
  EXPECT_THAT(journal_.Without("backuper"),
              testing::ElementsAre("types a", "create a Folder:/a", "process gone a"));

  backuper->create_result = Common::Error();
  ASSERT_THAT(Execute(*command), IsSuccess());
  // The reader made by the first build serves the second; it is the only subscription.
  ASSERT_EQ(backuper->callbacks.size(), 2u);
  EXPECT_EQ(backuper->callbacks[0], backuper->callbacks[1]);
  host_.store.WaitIdle();
  EXPECT_EQ(host_.store.LiveSubscriptions(), 1u);
}

TEST_F(BackupCommandTest, ASecondProcessThatFailsEndsTheRunWithItsErrorAndNoResult) {
  const auto [first, second] = LoadTwo({"Folder"}, {"Disk"});
  first->events = {{"SliceCreated", EventInfo(u"file:///b", u"/b/1")}};
  second->run_result = Failure(0x00A20002);
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  plan.Target.Inclusions.push_back({Item("Disk", u"/d"), nullptr});
  const Common::Error result = Execute(*BackupHost::MakeCommand(plan));
  EXPECT_THAT(result, HasCode(0x01350016u));
  EXPECT_THAT(result.GetReason(), HasCode(0x00A20002u));
  EXPECT_TRUE(host_.context.Units(Kind::kResult).empty());
  EXPECT_THAT(journal_.Without("details"), testing::IsSupersetOf({"run " + first->name, "run " + second->name}));
}

TEST_F(BackupCommandTest, TheFirstCreatedSliceWithAStreamPathGivesTheResultsStreamPath) {
  const std::shared_ptr<StubBackuper> backuper = Load("a", {"Folder"});
  backuper->events = {{"ArchiveCreated", EventInfo(u"file:///b", u"/b/archive")},
                      {"SliceDeleted", EventInfo(u"file:///b", u"/b/deleted")},
                      {"SliceCreated", EventInfo(u"file:///b/no-path", nullptr)},
                      {"SliceCreated", EventInfo(u"file:///b", u"/b/first")},
                      {"SliceCreated", EventInfo(u"file:///b", u"/b/second")}};
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  ASSERT_THAT(Execute(*BackupHost::MakeCommand(plan)), IsSuccess());
  const std::unique_ptr<NRV::BackupOperationResult> result = Result(host_.context);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->GetStreamPath(), u"/b/first");
  // Every event is kept in order, each stamped with the plan's identity.
  const std::string stamp = " BackupPlanID=11111111-2222-3333-4444-555555555555"
                            " EffectiveProfileID=00000000-0000-0000-0000-000000000000";
  EXPECT_THAT(EventLines(result->GetOperationResult()),
              testing::ElementsAre("ArchiveCreated file:///b" + stamp + " StreamPath=/b/archive",
                                   "SliceDeleted file:///b" + stamp + " StreamPath=/b/deleted",
                                   "SliceCreated file:///b/no-path" + stamp,
                                   "SliceCreated file:///b" + stamp + " StreamPath=/b/first",
                                   "SliceCreated file:///b" + stamp + " StreamPath=/b/second"));
}

TEST_F(BackupCommandTest, APlanWhoseItemsNoBackuperTakesRunsNoProcessAndHasNoStreamPath) {
  Load("a", {"Disk"});
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  const std::unique_ptr<Vesk::Backup::BackupCommand> command = BackupHost::MakeCommand(plan);
  ASSERT_THAT(Execute(*command), IsSuccess());
  // The details and the run each ask again: a build that made no process cached none.
  EXPECT_THAT(journal_.Without("backuper"), testing::ElementsAre("types a", "types a"));
  const std::unique_ptr<NRV::BackupOperationResult> result = Result(host_.context);
  ASSERT_NE(result, nullptr);
  EXPECT_TRUE(result->HasOperationResult());
  EXPECT_TRUE(result->GetOperationResult().empty());
  EXPECT_FALSE(Lyx::Util::HasProperty(result->Branch(), "StreamPath"));
}

TEST_F(BackupCommandTest, APlanWithoutStagesFailsBeforeAnythingStarts) {
  Load("a", {"Folder"});
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Route.Stages.clear();
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  const std::unique_ptr<Vesk::Backup::BackupCommand> command = BackupHost::MakeCommand(plan);
  TestSupport::LogCapture capture(1);
  const Common::Error result = Execute(*command);
  EXPECT_THAT(result, HasCode(0x01350016u));
  EXPECT_THAT(result.GetReason(), HasCode(0x01490004u));
  EXPECT_THAT(result.GetReason(), TestSupport::TextIs("The backup plan has no stages to back up to."));
  EXPECT_THAT(LinesStartingWith(capture, {"Backup plan", "Configuration value not found"}),
              testing::ElementsAre("4 Backup plan 11111111-2222-3333-4444-555555555555 stages are empty"));
  // No process, no subscription, no session.
  EXPECT_THAT(journal_.Lines(), testing::ElementsAre());
  EXPECT_EQ(host_.store.SubscribeCount(), 0u);
  EXPECT_TRUE(host_.sessions.Opens().empty());
}

TEST_F(BackupCommandTest, TheSessionIsOpenedForTheRunAndReleasedBeforeTheMonitorEnds) {
  Load("a", {"Folder"});
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  std::unique_ptr<Vesk::Backup::BackupCommand> command = BackupHost::MakeCommand(plan);
  host_.sessions.SetReleaseObserver([] { COMMON_LOG(Common::kLogInformation, "session released"); });
  // On a virtual appliance the monitor runs and logs its peaks when it ends.
  ASSERT_EQ(setenv("virtual_appliance", "1", 1), 0);
  TestSupport::LogCapture capture(1);
  const Common::Error result = Execute(*command);
  unsetenv("virtual_appliance");
  ASSERT_THAT(result, IsSuccess());
  EXPECT_THAT(LinesStartingWith(capture, {"session released", "Maximum swap usage"}),
              testing::ElementsAre("2 session released", testing::StartsWith("2 Maximum swap usage during the activity")));

  const std::vector<PlatformStandin::SessionManagerStandin::Open> opens = host_.sessions.Opens();
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].function, "RunLogic");
  EXPECT_EQ(opens[0].line, 263u);
  EXPECT_EQ(opens[0].location_id, Common::Detail::SourceFileConstant("backup_command") + 263);
  EXPECT_EQ(opens[0].reserved, (std::array<uint8_t, 16>{}));
  EXPECT_EQ(host_.sessions.Releases(), 1u);
  // The follower's observation ended with the run; the progress reader's lasts.
  host_.store.WaitIdle();
  EXPECT_EQ(host_.store.LiveSubscriptions(), 1u);
}

TEST_F(BackupCommandTest, ASessionManagerThatIsMissingOrFailsEndsTheRunBeforeAnyProcessRuns) {
  Load("a", {"Folder"});
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  host_.sessions.FailWith(Failure(0x00A20003));
  Common::Error result = Execute(*BackupHost::MakeCommand(plan));
  EXPECT_THAT(result.GetReason(), HasCode(0x00A20003u));

  host_.services.Register(Core::Sessions::kSessionManagerServiceId, nullptr);
  result = Execute(*BackupHost::MakeCommand(plan));
  EXPECT_THAT(result.GetReason(), HasCode(Runtime::MakeNotFoundError(344).GetCode()));
  PlatformStandin::ComponentStandin other;
  host_.services.Register(Core::Sessions::kSessionManagerServiceId, &other);
  result = Execute(*BackupHost::MakeCommand(plan));
  EXPECT_THAT(result.GetReason(),
              HasCode(Runtime::MakeBadCastError(344, "N4Core8Sessions14SessionManagerE").GetCode()));
  EXPECT_THAT(journal_.Lines(), testing::Not(testing::Contains("run a")));
}

TEST_F(BackupCommandTest, ARunWithoutAProcessRootFailsWithTheObjectModelsError) {
  Load("a", {"Folder"});
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  host_.context.SetEnvironment(UnitPointer(Factory().CreateComposite()));
  const Common::Error result = Execute(*BackupHost::MakeCommand(plan));
  EXPECT_THAT(result, HasCode(0x01350016u));
  EXPECT_TRUE(result.GetReason().IsFailure());
  EXPECT_TRUE(host_.sessions.Opens().empty());
  EXPECT_THAT(journal_.Lines(), testing::Not(testing::Contains("run a")));
}

TEST_F(BackupCommandTest, ExclusionsAreReportedAsAFailedAssertionAndTheRunGoesOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([this] {
                Load("a", {"Folder"});
                Vesk::Dto::BackupPlan plan = Plan();
                plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
                plan.Target.Exclusions.push_back(Item("Folder", u"/a/tmp"));
                return Execute(*BackupHost::MakeCommand(plan)).IsSuccess() &&
                       journal_.Without("backuper") ==
                           std::vector<std::string>{"types a", "create a Folder:/a", "details a", "run a"};
              }),
              testing::ExitedWithCode(0),
              testing::HasSubstr("Assertion failed: specificBackupPlan.Target.Exclusions.empty() && "
                                 "\"Exclusions are not supported yet!\", file backup_command, line 177"));
}

TEST_F(BackupCommandTest, TheParametersAreTracedWithoutTheLocationsPassword) {
  Load("a", {"Folder"});
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  plan.Target.Inclusions.push_back({Item("Folder", u"/b"), nullptr});
  plan.Route.Stages.push_back(plan.Route.Stages.front());
  plan.Route.Stages.back().LocationUri = u"file:///second";
  TestSupport::LogCapture capture(1);
  ASSERT_THAT(Execute(*BackupHost::MakeCommand(plan)), IsSuccess());
  EXPECT_THAT(LinesStartingWith(capture, {"Backup Inclusions", "shown", "Archive:"}),
              testing::ElementsAre("2 Backup Inclusions list:", "2 shown /a", "2 shown /b",
                                   "2 Archive: ftp://user@host/backups\\weekly", "2 Archive: file:///second\\weekly"));
  for (const std::string& line : capture.Lines()) EXPECT_THAT(line, testing::Not(testing::HasSubstr("secret")));
}

TEST_F(BackupCommandTest, TheDescriptionObjectHoldsOnlyThePlansIdentity) {
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  for (const char16_t* frame : {u"frame-7", u""}) {
    plan.Frame = frame;
    const Vum::CommandInfo info = BackupHost::MakeCommand(plan)->GetInfo();
    ASSERT_NE(info.Details, nullptr);
    std::vector<std::string> names;
    for (const char* name : {"BackupPlanID", "BackupPlanName", "BackupFrameID", "Sources", "ArchiveName",
                             "ArchiveLocation", "Comments", "BackupType", "Specific"}) {
      if (Lyx::Util::HasProperty(*info.Details, Lyx::StaticName::Borrowing(name))) names.push_back(name);
    }
    EXPECT_THAT(names, testing::ElementsAre("BackupPlanID", "BackupPlanName", "BackupFrameID", "Specific"));
    const Vesk::Backup::BackupCommandDescription description(Lyx::PlainObjectData(*info.Details, Factory()));
    EXPECT_EQ(description.GetBackupPlanID(), Id(BackupHost::kPlanId));
    EXPECT_EQ(description.GetBackupPlanName(), u"Weekly");
    EXPECT_EQ(description.GetBackupFrameID(), Common::String(frame));
    EXPECT_EQ(info.Name, u"Backup");
    EXPECT_EQ(info.Description, u"The Backup command backs up the items of a backup plan.");
  }
}

TEST_F(BackupCommandTest, TheDetailsDescribeThePlanAndCarryWhatTheProcessesAdd) {
  const auto [first, second] = LoadTwo({"Folder"}, {"Disk"});
  auto details = [](const char16_t* value, bool own) {
    std::unique_ptr<Lyx::Construction::Unit> unit = Factory().CreateComposite();
    Lyx::Util::AddProperty(*unit, "Shared", Factory().CreateString(value), Factory());
    if (own) Lyx::Util::AddProperty(*unit, "Own", Factory().CreateString(value), Factory());
    return UnitPointer(std::move(unit));
  };
  first->details = details(u"first", true);
  second->details = details(u"second", false);
  Vesk::Dto::BackupPlan plan = Plan();
  plan.BackupComment = u"comment";
  plan.Type = 3;
  plan.Options.BackupOptions.ArchiveProtection.CentralizedPasswordID = {u"link-user", u"link-password"};
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  plan.Target.Inclusions.push_back({Item("Disk", u"/d"), nullptr});
  ASSERT_THAT(Execute(*BackupHost::MakeCommand(plan)), IsSuccess());
  const UnitPointer unit = PublishedDetails();
  ASSERT_NE(unit, nullptr);

  const Vesk::Backup::BackupCommandDescription description(Lyx::PlainObjectData(*unit, Factory()));
  EXPECT_EQ(description.GetArchiveName(), u"weekly");
  EXPECT_EQ(description.GetArchiveLocation(), u"ftp://user:secret@host/backups");
  EXPECT_EQ(description.GetComments(), u"comment");
  EXPECT_EQ(description.GetBackupType(), 3u);
  const std::vector<Vesk::Backup::ItemInfo> sources = description.GetSources();
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0].GetItemPath(), u"shown /a");
  EXPECT_TRUE(sources[0].GetItemKey() == Vesk::Qeb::ItemKey(u"/a", "Folder"));
  EXPECT_EQ(sources[1].GetItemPath(), u"shown /d");
  // Without specific protection parameters the backup type is the empty text.
  EXPECT_EQ(sources[0].GetBackupType(), u"");
  // The location manager does not know the location: its URI stands for it.
  EXPECT_EQ(*Lyx::Util::GetValue<Common::String>(Lyx::Util::GetProperty(*unit, "Location").GetValue()),
            u"ftp://user:secret@host/backups");
  const Lyx::View::Unit& link = Lyx::Util::GetProperty(*unit, "CentralizedPasswordID").GetValue();
  EXPECT_EQ(*Lyx::Util::GetValue<Common::String>(Lyx::Util::GetProperty(link, "UserName").GetValue()), u"link-user");
  EXPECT_EQ(*Lyx::Util::GetValue<Common::String>(Lyx::Util::GetProperty(link, "Password").GetValue()),
            u"link-password");
  // The processes' details in process order, the later one winning.
  EXPECT_EQ(*Lyx::Util::GetValue<Common::String>(Lyx::Util::GetProperty(*unit, "Shared").GetValue()), u"second");
  EXPECT_EQ(*Lyx::Util::GetValue<Common::String>(Lyx::Util::GetProperty(*unit, "Own").GetValue()), u"first");
}

TEST_F(BackupCommandTest, SpecificParametersGiveEachItemTheirBackupType) {
  Vesk::Dto::BackupPlan plan = Plan();
  std::unique_ptr<Lyx::Construction::Unit> specific = Factory().CreateComposite();
  Lyx::Util::AddProperty(*specific, "BackupType", Factory().CreateString(u"files"), Factory());
  plan.Options.SpecificParameters = UnitPointer(std::move(specific));
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  ASSERT_THAT(Execute(*BackupHost::MakeCommand(plan)), IsSuccess());
  const UnitPointer unit = PublishedDetails();
  ASSERT_NE(unit, nullptr);
  const Vesk::Backup::BackupCommandDescription description(Lyx::PlainObjectData(*unit, Factory()));
  const std::vector<Vesk::Backup::ItemInfo> sources = description.GetSources();
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources[0].GetBackupType(), u"files");
}

TEST_F(BackupCommandTest, EachArgumentReplacesTheWholePlan) {
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  std::unique_ptr<Vesk::Backup::BackupCommand> command = BackupHost::MakeCommand(plan);
  EXPECT_TRUE(command->GetPlan() == plan);
  // Fields the new argument lacks take their defaults, not the old plan's values.
  Vesk::Dto::BackupPlan other;
  other.Name = u"Other";
  std::unique_ptr<Lyx::Construction::Unit> argument = Lyx::Serialization::SerializeToUnit(other, Factory());
  command->SetArgument(argument, Factory());
  EXPECT_TRUE(command->GetPlan() == other);
  EXPECT_TRUE(command->GetPlan().Route.Stages.empty());
}

}  // namespace
