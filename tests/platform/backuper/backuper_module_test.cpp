// The backuper module loaded beside the module code, as the host loads it: its backuper backs a
// folder up into a stream file that restores as the same tree, reports the archive and the
// slice, writes the folder's progress, publishes the folder, adds details, fails by its
// switches and stops when cancelled.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/common/guid.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/managers/vesk/backupers/backup_command/backuper.h"
#include "enterprise/managers/vesk/backupers/backup_command/item_progress.h"
#include "enterprise/managers/vesk/qeb/common/item.h"
#include "enterprise/nrv/common/event_handler.h"
#include "platform/activity_context_standin.h"
#include "platform/backuper/folder_stream.h"
#include "platform/backuper_control.h"
#include "platform/post_office_standin.h"
#include "platform/service_provider_standin.h"
#include "tests/platform/backuper/folder_tree.h"
#include "tests/support/error_matchers.h"
#include "tests/support/peer_module.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tree_compare.h"

namespace {

using TestSupport::HasCode;
using TestSupport::IsSuccess;
using UnitPointer = std::shared_ptr<const Lyx::View::Unit>;

constexpr char kActivity[] = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
constexpr char kInstance[] = "A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90";

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

Common::Guid Id(const char* text) {
  Common::Guid id;
  id.Parse(text);
  return id;
}

std::string Hex(uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", code);
  return text;
}

// Records the events as "Name Uri StreamPath".
class EventRecorder final : public NRV::EventHandler {
 public:
  void ArchiveCreated(const NRV::ArchiveEventInfo& event) override { On("ArchiveCreated", event); }
  void ArchiveDeleted(const NRV::ArchiveEventInfo& event) override { On("ArchiveDeleted", event); }
  void SliceCreated(const NRV::ArchiveEventInfo& event) override { On("SliceCreated", event); }
  void SliceDeleted(const NRV::ArchiveEventInfo& event) override { On("SliceDeleted", event); }
  void SliceMetaUpdated(const NRV::ArchiveEventInfo& event) override { On("SliceMetaUpdated", event); }
  void Finalize(AppBackup::SelfCanceller&) override { lines.push_back("Finalize"); }

  std::vector<std::string> lines;
  std::optional<Common::Error> failure;

 private:
  void On(const char* name, const NRV::ArchiveEventInfo& event) {
    std::string line = std::string(name) + " " + ConvertToUtf8(event.Uri);
    for (const auto& [key, value] : event.Attributes) line += " " + key + "=" + ConvertToUtf8(value);
    lines.push_back(line);
    if (failure) throw *failure;
  }
};

// Records the direct calls as "Start <local ID>", "Progress <local ID> <percent>", "Finish
// <local ID> <code>".
class ProgressRecorder final : public Vesk::Backup::ProgressCallback {
 public:
  void StartItem(const Vesk::Qeb::ItemKey& item) override { Add("Start " + Name(item)); }
  void ReportItemProgress(const Vesk::Qeb::ItemKey& item, uint32_t percent) override {
    Add("Progress " + Name(item) + " " + std::to_string(percent));
  }
  void FinishItem(const Vesk::Qeb::ItemKey& item, Common::Error result) override {
    Add("Finish " + Name(item) + " " + Hex(result.GetCode()));
  }
  std::vector<std::string> Lines() const {
    std::lock_guard<std::mutex> hold(lock_);
    return lines_;
  }

 private:
  static std::string Name(const Vesk::Qeb::ItemKey& item) {
    return item.GetItemType() + ":" + ConvertToUtf8(item.GetLocalID());
  }
  void Add(std::string line) {
    std::lock_guard<std::mutex> hold(lock_);
    lines_.push_back(std::move(line));
  }
  mutable std::mutex lock_;
  std::vector<std::string> lines_;
};

class DetailsRecorder final : public Vesk::Backup::BackupDetails {
 public:
  void AddDetails(const Lyx::View::Unit& details) override { units.push_back(Lyx::Util::Copy(details, Factory())); }
  std::vector<UnitPointer> units;
};

bool IsItemProgress(const Lyx::View::Unit& unit) {
  return Lyx::Util::HasTraitWithValue(unit, "Is", u"Vesk::Dto::ItemProgress");
}

// "start", "<percent>", "done <code>" for each state of an item-progress object the store holds.
std::string ProgressState(const Lyx::View::Unit& unit) {
  const Vesk::Dto::ItemProgress record(Lyx::PlainObjectData(unit, Factory()));
  if (record.HasCompletionResult()) return "done " + Hex(record.GetCompletionResult().GetCode());
  if (record.HasProgress()) return std::to_string(record.GetProgress());
  return "start";
}

class BackuperModuleTest : public ::testing::Test {
 protected:
  BackuperModuleTest() : peer_(BACKUPER_MODULE_PATH) {
    addon_ = static_cast<Vesk::Backup::BackuperAddon*>(peer_.Find("PN4Vesk6Backup13BackuperAddonE"));
    control_ = static_cast<PlatformStandin::BackuperControl*>(peer_.Find("PN15PlatformStandin15BackuperControlE"));
    post_office_.SetMatcher(
        [](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) { return Lyx::MatchUnit(object, pattern); });
    post_office_.SetMerger([this](const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
      UnitPointer merged(Lyx::Util::Merge(object, change, Factory()));
      if (IsItemProgress(*merged)) {
        std::lock_guard<std::mutex> hold(states_lock_);
        states_.push_back(ProgressState(*merged));
      }
      return merged;
    });
    store_.Offer<Zud::PostOffice>(&post_office_);
    store_.Offer<Zud::ObjectRegistry>(&post_office_);
    services_.Register(272, &store_);
    services_.Register(273, &store_);
    context_.SetServices(&services_);
    context_.SetIds(Common::Guid(), Id(kActivity));
    std::unique_ptr<Lyx::Construction::Unit> environment = Factory().CreateComposite();
    Lyx::Util::AddProperty(*environment, "InstanceID", Factory().CreateGuid(Id(kInstance)), Factory());
    context_.SetEnvironment(UnitPointer(std::move(environment)));
  }

  void SetUp() override {
    ASSERT_NE(addon_, nullptr);
    ASSERT_NE(control_, nullptr);
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    source_ = TestSupport::FreshScratchFolder("backuper_source_" + name);
    location_ = TestSupport::FreshScratchFolder("backuper_location_" + name);
    restored_ = TestSupport::FreshScratchFolder("backuper_restored_" + name);
    ASSERT_FALSE(source_.empty() || location_.empty() || restored_.empty());
  }

  Vesk::Dto::BackupPlan Plan(const Common::String& location) const {
    Vesk::Dto::BackupPlan plan;
    Vesk::Dto::Stage& stage = plan.Route.Stages.emplace_back();
    stage.LocationUri = location;
    stage.ArchiveName = u"weekly";
    Vesk::Dto::BackupSource& source = plan.Target.Inclusions.emplace_back();
    source.Item = std::make_shared<Vesk::Qeb::ReadOnlyItem>(Key(), u"", std::vector<Vesk::Qeb::ItemKey>{},
                                                            Common::MakeU16String(source_.c_str()), nullptr);
    return plan;
  }
  Vesk::Dto::BackupPlan Plan() const { return Plan(Common::MakeU16String(("file://" + location_).c_str())); }
  Vesk::Qeb::ItemKey Key() const { return {Common::MakeU16String(source_.c_str()), PlatformStandin::kFolderItemType}; }
  std::string KeyName() const { return std::string(PlatformStandin::kFolderItemType) + ":" + source_; }

  Common::Error Create(const Vesk::Dto::BackupPlan& plan) {
    backuper_ = addon_->CreateBackuper(Factory(), services_);
    if (backuper_ == nullptr) return Common::Error(1, "no backuper", COMMON_ERROR_LOCATION());
    return backuper_->CreateProcess(plan, context_, progress_, process_);
  }
  // Creates the process for the plan and runs it.
  Common::Error Run(const Vesk::Dto::BackupPlan& plan) {
    const Common::Error created = Create(plan);
    if (created.IsFailure() || process_ == nullptr) return created;
    return process_->Run(events_);
  }

  // Creates the process for the plan in `context` (given the fixture's services) and runs it.
  Common::Error RunIn(PlatformStandin::ActivityContextStandin& context, const Vesk::Dto::BackupPlan& plan) {
    context.SetServices(&services_);
    context.SetIds(Common::Guid(), Id(kActivity));
    backuper_ = addon_->CreateBackuper(Factory(), services_);
    process_.reset();
    const Common::Error created = backuper_->CreateProcess(plan, context, progress_, process_);
    if (created.IsFailure() || process_ == nullptr) return created;
    return process_->Run(events_);
  }

  std::vector<std::string> ProgressStates() {
    post_office_.WaitIdle();
    std::vector<std::string> states;
    for (const UnitPointer& unit : post_office_.Registered()) {
      if (IsItemProgress(*unit)) states.push_back(ProgressState(*unit));
    }
    std::lock_guard<std::mutex> hold(states_lock_);
    states.insert(states.end(), states_.begin(), states_.end());
    return states;
  }

  std::string StreamPath() const { return location_ + "/weekly-1.chunks"; }

  TestSupport::PeerModule peer_;
  Vesk::Backup::BackuperAddon* addon_ = nullptr;
  PlatformStandin::BackuperControl* control_ = nullptr;
  PlatformStandin::PostOfficeStandin post_office_;
  PlatformStandin::ComponentStandin store_;
  PlatformStandin::ServiceProviderStandin services_;
  PlatformStandin::ActivityContextStandin context_;
  ProgressRecorder progress_;
  EventRecorder events_;
  std::shared_ptr<Vesk::Backup::Backuper> backuper_;
  std::unique_ptr<Vesk::Backup::BackupProcess> process_;
  std::string source_;
  std::string location_;
  std::string restored_;
  std::mutex states_lock_;
  std::vector<std::string> states_;
};

TEST_F(BackuperModuleTest, TheAddonOffersABackuperOfFolders) {
  const std::shared_ptr<Vesk::Backup::Backuper> backuper = addon_->CreateBackuper(Factory(), services_);
  ASSERT_NE(backuper, nullptr);
  EXPECT_THAT(backuper->GetItemTypes(), testing::ElementsAre("Folder"));
  addon_->Shutdown();
  EXPECT_EQ(control_->ShutdownCalls(), 1u);
}

TEST_F(BackuperModuleTest, AFolderIsBackedUpAndRestoresAsTheSameTree) {
  BackuperTest::Tree tree;
  ASSERT_TRUE(BackuperTest::MakeTree(source_, tree));
  ASSERT_THAT(Run(Plan()), IsSuccess());

  const std::string location_uri = "file://" + location_;
  EXPECT_THAT(events_.lines, testing::ElementsAre("ArchiveCreated " + location_uri + " StreamPath=" + StreamPath(),
                                                  "SliceCreated " + location_uri + " StreamPath=" + StreamPath()));
  // The finished file alone: no partial file is left beside it.
  EXPECT_THAT(BackuperTest::Names(location_), testing::ElementsAre("weekly-1.chunks"));
  ASSERT_THAT(FolderStream::RestoreFolderStream(StreamPath(), restored_), IsSuccess());
  const std::vector<std::string> original = BackuperTest::Lines(source_);
  EXPECT_EQ(original.size(), 9u);
  EXPECT_EQ(BackuperTest::Lines(restored_), original);
  if (!tree.attribute) GTEST_SKIP() << "no user attributes here; the rest of the tree was compared";
  EXPECT_THAT(original, testing::Contains(testing::HasSubstr(" user.note=kept")));
}

TEST_F(BackuperModuleTest, AnEmptyFolderGivesAStreamOfNoEntries) {
  ASSERT_THAT(Run(Plan()), IsSuccess());
  ASSERT_THAT(FolderStream::RestoreFolderStream(StreamPath(), restored_), IsSuccess());
  EXPECT_TRUE(BackuperTest::Names(restored_).empty());
  // Nothing to count by bytes: the item is complete at once.
  EXPECT_THAT(ProgressStates(), testing::ElementsAre("start", "100", "done 0x00000000"));
}

TEST_F(BackuperModuleTest, ProgressByBytesIsStoredAsItemProgressObjectsOfTheActivity) {
  BackuperTest::Tree tree;
  ASSERT_TRUE(BackuperTest::MakeTree(source_, tree));
  ASSERT_THAT(Run(Plan()), IsSuccess());
  const std::vector<std::string> states = ProgressStates();
  ASSERT_GE(states.size(), 4u);
  EXPECT_EQ(states.front(), "start");
  EXPECT_EQ(states[states.size() - 2], "100");
  EXPECT_EQ(states.back(), "done 0x00000000");
  // Percentages rise strictly between the start and 100; the 1 MiB sparse file is most of the
  // bytes, so its blocks give several of them.
  int last = 0;
  for (size_t i = 1; i + 1 < states.size(); ++i) {
    const int percent = std::stoi(states[i]);
    EXPECT_GT(percent, last) << i;
    last = percent;
  }
  EXPECT_GT(states.size(), 6u);
  EXPECT_TRUE(progress_.Lines().empty());

  // The one object the store keeps is the item's of this activity.
  std::vector<UnitPointer> stored;
  for (const UnitPointer& unit : post_office_.Objects()) {
    if (IsItemProgress(*unit)) stored.push_back(unit);
  }
  ASSERT_EQ(stored.size(), 1u);
  const Vesk::Dto::ItemProgress record(Lyx::PlainObjectData(*stored[0], Factory()));
  EXPECT_EQ(record.GetKey().GetActivityID(), Id(kActivity));
  EXPECT_TRUE(record.GetKey().GetItemKey() == Key());
  EXPECT_EQ(record.GetProgress(), 100u);
}

TEST_F(BackuperModuleTest, UnderTheSwitchProgressGoesToTheCallback) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(source_ + "/data", std::string(BackuperTest::kDataSize, 'd')));
  control_->SetDirectProgress(true);
  ASSERT_THAT(Run(Plan()), IsSuccess());
  // 40000 bytes in blocks of 16384: 40, 81, then 99 for the whole content, and 100 only once
  // the slice is made.
  EXPECT_THAT(progress_.Lines(),
              testing::ElementsAre("Start " + KeyName(), "Progress " + KeyName() + " 40",
                                   "Progress " + KeyName() + " 81", "Progress " + KeyName() + " 99",
                                   "Progress " + KeyName() + " 100", "Finish " + KeyName() + " 0x00000000"));
  EXPECT_TRUE(ProgressStates().empty());
}

TEST_F(BackuperModuleTest, TheFolderIsPublishedAsAnItemWithTheEnvironmentsInstance) {
  ASSERT_THAT(Run(Plan()), IsSuccess());
  std::vector<std::unique_ptr<Vesk::Qeb::Item>> items;
  for (const UnitPointer& unit : post_office_.Objects()) {
    if (Lyx::Util::HasTraitWithValue(*unit, "Is", u"Vesk::Qeb::Item"))
      items.push_back(Vesk::Qeb::Unit2Item(*unit, Factory()));
  }
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(items[0]->GetKey() == Key());
  EXPECT_EQ(ConvertToUtf8(items[0]->GetDisplayedName()), source_);
  EXPECT_EQ(ConvertToUtf8(items[0]->GetPathElement()),
            "backuper_source_TheFolderIsPublishedAsAnItemWithTheEnvironmentsInstance");
  ASSERT_NE(items[0]->GetAttributes(), nullptr);
  const Lyx::View::Property& instance = Lyx::Util::GetProperty(*items[0]->GetAttributes(), "InstanceID");
  EXPECT_EQ(*Lyx::Util::GetValue<Common::Guid>(instance.GetValue()), Id(kInstance));
}

TEST_F(BackuperModuleTest, AChosenInstanceReplacesTheEnvironmentsOnThePublishedFolder) {
  constexpr char kChosen[] = "C0FFEE00-1234-5678-9ABC-DEF012345678";
  for (const bool with_environment : {true, false}) {
    SCOPED_TRACE(with_environment);
    if (!with_environment) context_.SetEnvironment(nullptr);
    control_->SetItemInstance(Id(kChosen));
    const Common::Error result = Run(Plan());
    control_->SetItemInstance(Common::Guid());
    ASSERT_THAT(result, IsSuccess());
    size_t items = 0;
    for (const UnitPointer& unit : post_office_.Objects()) {
      if (!Lyx::Util::HasTraitWithValue(*unit, "Is", u"Vesk::Qeb::Item")) continue;
      ++items;
      const std::unique_ptr<Vesk::Qeb::Item> item = Vesk::Qeb::Unit2Item(*unit, Factory());
      ASSERT_NE(item->GetAttributes(), nullptr);
      const Lyx::View::Property& instance = Lyx::Util::GetProperty(*item->GetAttributes(), "InstanceID");
      EXPECT_EQ(*Lyx::Util::GetValue<Common::Guid>(instance.GetValue()), Id(kChosen));
    }
    EXPECT_EQ(items, 1u);
  }
}

TEST_F(BackuperModuleTest, WithoutAnInstanceInTheEnvironmentTheItemHasNoAttributes) {
  context_.SetEnvironment(nullptr);
  ASSERT_THAT(Run(Plan()), IsSuccess());
  size_t items = 0;
  for (const UnitPointer& unit : post_office_.Objects()) {
    if (!Lyx::Util::HasTraitWithValue(*unit, "Is", u"Vesk::Qeb::Item")) continue;
    ++items;
    EXPECT_EQ(Vesk::Qeb::Unit2Item(*unit, Factory())->GetAttributes(), nullptr);
  }
  EXPECT_EQ(items, 1u);
}

TEST_F(BackuperModuleTest, DetailsNameTheLocationAndTheItemCount) {
  ASSERT_THAT(Create(Plan()), IsSuccess());
  DetailsRecorder details;
  process_->CollectDetails(details);
  ASSERT_EQ(details.units.size(), 1u);
  const Lyx::View::Unit& backup = Lyx::Util::GetProperty(*details.units[0], "FolderBackup").GetValue();
  EXPECT_EQ(*Lyx::Util::GetValue<Common::String>(Lyx::Util::GetProperty(backup, "Location").GetValue()),
            Common::MakeU16String(("file://" + location_).c_str()));
  EXPECT_EQ(Lyx::Util::GetValue<unsigned int>(Lyx::Util::GetProperty(backup, "Items").GetValue()), 1u);
}

TEST_F(BackuperModuleTest, EachSwitchFailsItsStepAndLeavesNothingAtTheLocation) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(source_ + "/a", "first"));
  ASSERT_TRUE(TestSupport::WriteWholeFile(source_ + "/b", "second"));
  ASSERT_TRUE(TestSupport::WriteWholeFile(source_ + "/c", "third"));
  struct Case {
    const char* name;
    void (*set)(PlatformStandin::BackuperControl&, uint32_t);
    bool process_made;
    std::vector<std::string> records;
    std::vector<std::string> progress;  // after "Start": the direct calls (16 bytes, "a" is 5)
  };
  const Case cases[] = {
      {"CreateProcess",
       [](PlatformStandin::BackuperControl& c, uint32_t code) { c.FailCreateProcess(code); },
       false,
       {"CreateProcess"},
       {}},
      {"Run",
       [](PlatformStandin::BackuperControl& c, uint32_t code) { c.FailRun(code); },
       true,
       {"CreateProcess", "Run"},
       {}},
      {"second entry",
       [](PlatformStandin::BackuperControl& c, uint32_t code) { c.FailEntry(2, code); },
       true,
       {"CreateProcess", "Run", "Item " + source_, "Entry a", "Entry b"},
       {"Progress " + KeyName() + " 31", "Finish " + KeyName() + " 0x00A10061"}},
  };
  control_->SetDirectProgress(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    control_->ClearRecords();
    ProgressRecorder progress;
    c.set(*control_, 0x00A10061);
    backuper_ = addon_->CreateBackuper(Factory(), services_);
    process_.reset();
    Common::Error result = backuper_->CreateProcess(Plan(), context_, progress, process_);
    EXPECT_EQ(process_ != nullptr, c.process_made);
    if (process_ != nullptr) result = process_->Run(events_);
    EXPECT_THAT(result, HasCode(0x00A10061u));
    EXPECT_EQ(control_->Records(), c.records);
    std::vector<std::string> expected;
    if (!c.progress.empty()) expected.push_back("Start " + KeyName());
    expected.insert(expected.end(), c.progress.begin(), c.progress.end());
    EXPECT_EQ(progress.Lines(), expected);
    EXPECT_TRUE(events_.lines.empty());
    EXPECT_TRUE(BackuperTest::Names(location_).empty());
    c.set(*control_, 0);
  }
  // With every switch off the same backuper runs through.
  ASSERT_THAT(Run(Plan()), IsSuccess());
  EXPECT_THAT(BackuperTest::Names(location_), testing::ElementsAre("weekly-1.chunks"));
}

TEST_F(BackuperModuleTest, ACancelStopsTheRunWithTheCancelError) {
  for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(TestSupport::WriteWholeFile(source_ + "/" + name, name));
  control_->SetDirectProgress(true);
  control_->SetEntryObserver([this](const std::string& path) {
    if (path == "b") context_.Cancel(u"operator");
  });
  const Common::Error result = Run(Plan());
  control_->SetEntryObserver(nullptr);
  EXPECT_THAT(result, HasCode(0x4000fu));
  EXPECT_EQ(control_->Records(),
            (std::vector<std::string>{"CreateProcess", "Run", "Item " + source_, "Entry a", "Entry b", "Cancel"}));
  // One byte of three when "b" was cancelled.
  EXPECT_THAT(progress_.Lines(), testing::ElementsAre("Start " + KeyName(), "Progress " + KeyName() + " 33",
                                                      "Finish " + KeyName() + " 0x0004000F"));
  EXPECT_TRUE(events_.lines.empty());
  EXPECT_TRUE(BackuperTest::Names(location_).empty());
  // Its cancel handler was pushed and popped once.
  EXPECT_EQ(context_.PushCount(), 1u);
  EXPECT_EQ(context_.PopCount(), 1u);
  EXPECT_EQ(context_.HandlerCount(), 0u);
}

TEST_F(BackuperModuleTest, ARefusedCancelHandlerEndsTheRunBeforeAnyItemAndPopsNothing) {
  context_.SetPushError(Common::Error(0x00A10063, "no handlers", COMMON_ERROR_LOCATION()));
  control_->SetDirectProgress(true);
  EXPECT_THAT(Run(Plan()), HasCode(0x00A10063u));
  EXPECT_EQ(control_->Records(), (std::vector<std::string>{"CreateProcess", "Run"}));
  EXPECT_TRUE(progress_.Lines().empty());
  EXPECT_EQ(context_.PopCount(), 0u);
  EXPECT_TRUE(BackuperTest::Names(location_).empty());
}

TEST_F(BackuperModuleTest, AThrowingHandlerFailsTheItemButKeepsTheSlice) {
  events_.failure = Common::Error(0x00A10062, "handler refused", COMMON_ERROR_LOCATION());
  control_->SetDirectProgress(true);
  EXPECT_THAT(Run(Plan()), HasCode(0x00A10062u));
  EXPECT_THAT(progress_.Lines(), testing::ElementsAre("Start " + KeyName(), "Finish " + KeyName() + " 0x00A10062"));
  EXPECT_THAT(BackuperTest::Names(location_), testing::ElementsAre("weekly-1.chunks"));
}

TEST_F(BackuperModuleTest, AnEntryAtTheSliceNameIsNeverReplaced) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(StreamPath(), "old"));
  ASSERT_TRUE(TestSupport::WriteWholeFile(location_ + "/.weekly.1.partial", "stale"));
  ASSERT_THAT(Run(Plan()), IsSuccess());
  EXPECT_EQ(TestSupport::ReadWholeFile(StreamPath()), "old");
  EXPECT_EQ(TestSupport::ReadWholeFile(location_ + "/.weekly.1.partial"), "stale");
  EXPECT_THAT(BackuperTest::Names(location_),
              testing::ElementsAre(".weekly.1.partial", "weekly-1.chunks", "weekly-2.chunks"));
  EXPECT_THAT(events_.lines, testing::Contains(testing::HasSubstr("StreamPath=" + location_ + "/weekly-2.chunks")));
}

TEST_F(BackuperModuleTest, OnlyLocalLocationsAndSingleArchiveNamesAreTaken) {
  struct Case {
    std::string location;
    std::u16string archive;
    uint32_t code;  // 0: taken
  };
  const Case cases[] = {
      {location_, u"weekly", 0},
      {"file://" + location_, u"weekly", 0},
      {"file:" + location_, u"weekly", 0},
      {"file://localhost" + location_, u"weekly", 0},
      {"smb://server/share", u"weekly", 0x0fff0201},
      {"file://server/share", u"weekly", 0x0fff0201},
      {"relative/folder", u"weekly", 0x0fff0201},
      {"", u"weekly", 0x0fff0201},
      {"file:%zz", u"weekly", 0x0fff0201},
      {location_, u"", 0x0fff0202},
      {location_, u"..", 0x0fff0202},
      {location_, u"a/b", 0x0fff0202},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location + " " + ConvertToUtf8(c.archive));
    Vesk::Dto::BackupPlan plan = Plan(Common::MakeU16String(c.location.c_str()));
    plan.Route.Stages.front().ArchiveName = c.archive;
    process_.reset();
    const Common::Error result = Create(plan);
    if (c.code == 0) {
      EXPECT_THAT(result, IsSuccess());
      EXPECT_NE(process_, nullptr);
      continue;
    }
    EXPECT_THAT(result, HasCode(c.code));
    EXPECT_EQ(process_, nullptr);
  }
  Vesk::Dto::BackupPlan no_stage = Plan();
  no_stage.Route.Stages.clear();
  EXPECT_THAT(Create(no_stage), HasCode(0x0fff0202u));
}

// A source that changes while it is read: the entry observer changes the tree just before an
// entry's turn, after the walk saw it.
TEST_F(BackuperModuleTest, AnEntryChangedAfterTheWalkFailsTheRunByNameAndNothingOutsideIsRead) {
  const std::string outside = TestSupport::FreshScratchFolder("backuper_outside_changed");
  ASSERT_TRUE(TestSupport::WriteWholeFile(outside + "/canary", "canary text"));
  struct Case {
    const char* name;
    const char* at;  // the entry whose turn it is
    std::function<bool(const std::string& source)> change;
  };
  const Case cases[] = {
      {"a folder swapped for a link", "sub",
       [&](const std::string& source) {
         return rename((source + "/sub").c_str(), (source + "/.sub").c_str()) == 0 &&
                symlink(outside.c_str(), (source + "/sub").c_str()) == 0;
       }},
      {"a file swapped for a link", "sub/f",
       [&](const std::string& source) {
         return unlink((source + "/sub/f").c_str()) == 0 &&
                symlink((outside + "/canary").c_str(), (source + "/sub/f").c_str()) == 0;
       }},
      {"a file swapped for a FIFO", "sub/f",
       [](const std::string& source) {
         return unlink((source + "/sub/f").c_str()) == 0 && mkfifo((source + "/sub/f").c_str(), 0600) == 0;
       }},
      {"a file that grows", "sub/f",
       [](const std::string& source) {
         return TestSupport::WriteWholeFile(source + "/sub/f", std::string(5000, 'g'));
       }},
      {"a file that shrinks", "sub/f",
       [](const std::string& source) { return truncate((source + "/sub/f").c_str(), 10) == 0; }},
      {"an entry that vanishes", "sub/f", [](const std::string& source) { return unlink((source + "/sub/f").c_str()) == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    source_ = TestSupport::FreshScratchFolder("backuper_source_changed");
    ASSERT_TRUE(TestSupport::WriteWholeFile(source_ + "/a", "first"));
    ASSERT_EQ(mkdir((source_ + "/sub").c_str(), 0755), 0);
    ASSERT_TRUE(TestSupport::WriteWholeFile(source_ + "/sub/f", std::string(4096, 'f')));
    ASSERT_TRUE(TestSupport::WriteWholeFile(source_ + "/sub/g", "last"));
    bool changed = false;
    control_->SetEntryObserver([&](const std::string& path) {
      if (path == c.at) changed = c.change(source_);
    });
    const Common::Error result = Run(Plan());
    control_->SetEntryObserver(nullptr);
    ASSERT_TRUE(changed);
    EXPECT_THAT(result, HasCode(0x0fff0205u));
    EXPECT_THAT(result, TestSupport::TextContains("\"" + std::string(c.at) + "\""));
    EXPECT_TRUE(events_.lines.empty());
    EXPECT_TRUE(BackuperTest::Names(location_).empty());
  }
}

TEST_F(BackuperModuleTest, TheSourceFolderItselfIsNeverALink) {
  const std::string real = TestSupport::FreshScratchFolder("backuper_real_folder");
  ASSERT_TRUE(TestSupport::WriteWholeFile(real + "/a", "a"));
  ASSERT_EQ(rmdir(source_.c_str()), 0);
  ASSERT_EQ(symlink(real.c_str(), source_.c_str()), 0);
  EXPECT_THAT(Run(Plan()), HasCode(0x0fff0202u));
  EXPECT_TRUE(BackuperTest::Names(location_).empty());
}

TEST_F(BackuperModuleTest, TheLocationInAnErrorTextHasNoPassword) {
  const Common::Error result = Create(Plan(u"smb://user:secretpw@server/share"));
  EXPECT_THAT(result, HasCode(0x0fff0201u));
  EXPECT_THAT(result, TestSupport::TextIs("The location \"smb://user@server/share\" is no local folder: give an "
                                          "absolute path or a file URI of one."));
}

// Two folders in one plan: the second's source and key.
class BackuperTwoFoldersTest : public BackuperModuleTest {
 protected:
  void SetUp() override {
    BackuperModuleTest::SetUp();
    second_ = TestSupport::FreshScratchFolder("backuper_second_" + std::string(::testing::UnitTest::GetInstance()
                                                                                     ->current_test_info()
                                                                                     ->name()));
    ASSERT_FALSE(second_.empty());
    ASSERT_TRUE(TestSupport::WriteWholeFile(source_ + "/a", "first"));
    ASSERT_TRUE(TestSupport::WriteWholeFile(second_ + "/b", "second"));
    ASSERT_TRUE(TestSupport::WriteWholeFile(second_ + "/c", "third"));
  }
  Vesk::Dto::BackupPlan TwoFolders() const {
    Vesk::Dto::BackupPlan plan = Plan();
    Vesk::Dto::BackupSource& source = plan.Target.Inclusions.emplace_back();
    const Vesk::Qeb::ItemKey key(Common::MakeU16String(second_.c_str()), PlatformStandin::kFolderItemType);
    source.Item = std::make_shared<Vesk::Qeb::ReadOnlyItem>(key, u"", std::vector<Vesk::Qeb::ItemKey>{},
                                                            Common::MakeU16String(second_.c_str()), nullptr);
    return plan;
  }
  std::string second_;
};

TEST_F(BackuperTwoFoldersTest, AFailedOrCancelledRunLeavesNoSliceAndReportsNoEvent) {
  struct Case {
    const char* name;
    std::function<void(PlatformStandin::ActivityContextStandin& context)> arm;
    uint32_t code;
  };
  const Case cases[] = {
      {"the second folder fails", [this](PlatformStandin::ActivityContextStandin&) { control_->FailEntry(2, 0x00A10061); },
       0x00A10061},
      {"a cancel in the second folder",
       [this](PlatformStandin::ActivityContextStandin& context) {
         control_->SetEntryObserver([&context](const std::string& path) {
           if (path == "c") context.Cancel(u"operator");
         });
       },
       0x4000f},
      {"a cancel while the second stream is flushed",
       [this](PlatformStandin::ActivityContextStandin& context) {
         auto flushes = std::make_shared<int>(0);
         control_->SetStepObserver([&context, flushes](const std::string& step) {
           if (step == "flush" && ++*flushes == 2) context.Cancel(u"operator");
         });
       },
       0x4000f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlatformStandin::ActivityContextStandin context;
    c.arm(context);
    const Common::Error result = RunIn(context, TwoFolders());
    control_->FailEntry(0, 0);
    control_->SetEntryObserver(nullptr);
    control_->SetStepObserver(nullptr);
    EXPECT_THAT(result, HasCode(c.code));
    EXPECT_TRUE(events_.lines.empty());
    EXPECT_TRUE(BackuperTest::Names(location_).empty());
  }
  ASSERT_THAT(Run(TwoFolders()), IsSuccess());
  EXPECT_THAT(BackuperTest::Names(location_), testing::ElementsAre("weekly-1.chunks", "weekly-2.chunks"));
  EXPECT_EQ(events_.lines.size(), 3u);
}

// All that a restore must keep: hard links, holes, nanosecond times of files, folders and
// links, names of odd bytes.
TEST_F(BackuperModuleTest, ATreeOfLinksHolesTimesAndOddNamesRestoresAsItIs) {
  ASSERT_EQ(mkdir((source_ + "/sub").c_str(), 0750), 0);
  ASSERT_EQ(mkdir((source_ + "/sub/deeper").c_str(), 0700), 0);
  ASSERT_TRUE(TestSupport::WriteWholeFile(source_ + "/shared", "one inode, three names"));
  ASSERT_EQ(link((source_ + "/shared").c_str(), (source_ + "/sub/again").c_str()), 0);
  ASSERT_EQ(link((source_ + "/shared").c_str(), (source_ + "/sub/deeper/third").c_str()), 0);
  ASSERT_TRUE(TestSupport::WriteWholeFile(source_ + "/pair", "two names"));
  ASSERT_EQ(link((source_ + "/pair").c_str(), (source_ + "/pair2").c_str()), 0);
  const int sparse = open((source_ + "/sparse").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(sparse, 0);
  ASSERT_EQ(ftruncate(sparse, 3 << 20), 0);
  ASSERT_EQ(pwrite(sparse, "middle", 6, 1 << 20), 6);
  ASSERT_EQ(pwrite(sparse, "start", 5, 0), 5);
  close(sparse);
  for (const char* name : {"odd \xff\xfe bytes", "tab\tand\nnewline", "\xc3\xbc" "ber", "\xef\xa2\x80 escape"}) {
    ASSERT_TRUE(TestSupport::WriteWholeFile(source_ + "/sub/" + name, name));
  }
  ASSERT_EQ(symlink("../shared", (source_ + "/sub/link").c_str()), 0);
  const timespec times[][2] = {{{1600000000, 111111111}, {1700000000, 123456789}},
                               {{1600000000, 222222222}, {1500000000, 987654321}},
                               {{1600000000, 333333333}, {1400000000, 1}}};
  ASSERT_EQ(utimensat(AT_FDCWD, (source_ + "/shared").c_str(), times[0], AT_SYMLINK_NOFOLLOW), 0);
  ASSERT_EQ(utimensat(AT_FDCWD, (source_ + "/sub/link").c_str(), times[1], AT_SYMLINK_NOFOLLOW), 0);
  ASSERT_EQ(utimensat(AT_FDCWD, (source_ + "/sub/deeper").c_str(), times[2], AT_SYMLINK_NOFOLLOW), 0);
  ASSERT_EQ(utimensat(AT_FDCWD, (source_ + "/sub").c_str(), times[1], AT_SYMLINK_NOFOLLOW), 0);

  const std::vector<std::string> original = TestSupport::DescribeTree(source_);
  ASSERT_THAT(Run(Plan()), IsSuccess());
  ASSERT_THAT(FolderStream::RestoreFolderStream(StreamPath(), restored_), IsSuccess());
  EXPECT_THAT(FolderStream::VerifyFolderStream(StreamPath()), IsSuccess());
  EXPECT_EQ(TestSupport::DescribeTree(restored_), original);
  EXPECT_THAT(original, testing::Contains(testing::HasSubstr("links=shared,sub/again,sub/deeper/third,")));
  EXPECT_THAT(original, testing::Contains(testing::HasSubstr("sub/link type=10 owner=")));
  EXPECT_THAT(original, testing::Contains(testing::HasSubstr(" mtime=1500000000.987654321")));
  EXPECT_THAT(original, testing::Contains(testing::HasSubstr(" mtime=1400000000.000000001")));
  // The sparse file's holes: between "start" and "middle", and after "middle".
  struct stat status;
  ASSERT_EQ(stat((restored_ + "/sparse").c_str(), &status), 0);
  EXPECT_LT(status.st_blocks * 512, 64 * 1024);
}

// The changer races the backup: it swaps an entry back and forth while runs repeat, until a
// run saw the change or a bound of runs passed. No run reads outside the source or hangs, a
// run that succeeds restores without the canary, a changed entry is named, a cancel ends a run.
class BackuperModuleConcurrency : public BackuperModuleTest {};

TEST_F(BackuperModuleConcurrency, ARacingChangerIsReportedAndNeverLeadsOutside) {
  const std::string outside = TestSupport::FreshScratchFolder("backuper_outside_race");
  const std::string canary = "canary text from outside";
  ASSERT_TRUE(TestSupport::WriteWholeFile(outside + "/canary", canary));
  ASSERT_EQ(mkdir((outside + "/folder").c_str(), 0755), 0);
  ASSERT_TRUE(TestSupport::WriteWholeFile(outside + "/folder/inside", canary));
  constexpr int kRuns = 200;
  struct Case {
    const char* name;
    const char* entry;
    // One change and its undoing.
    std::function<void(const std::string& source)> change;
    std::function<void(const std::string& source)> undo;
  };
  const std::string file_text(8192, 'f');
  const Case cases[] = {
      {"a folder swapped for a link", "sub",
       [&](const std::string& s) {
         rename((s + "/sub").c_str(), (outside + "/sub.aside").c_str());
         symlink((outside + "/folder").c_str(), (s + "/sub").c_str());
       },
       [&](const std::string& s) {
         unlink((s + "/sub").c_str());
         rename((outside + "/sub.aside").c_str(), (s + "/sub").c_str());
       }},
      {"a file swapped for a link", "f",
       [&](const std::string& s) {
         rename((s + "/f").c_str(), (outside + "/f.aside").c_str());
         symlink((outside + "/canary").c_str(), (s + "/f").c_str());
       },
       [&](const std::string& s) {
         unlink((s + "/f").c_str());
         rename((outside + "/f.aside").c_str(), (s + "/f").c_str());
       }},
      {"a file swapped for a FIFO", "f",
       [&](const std::string& s) {
         rename((s + "/f").c_str(), (outside + "/f.aside").c_str());
         mkfifo((s + "/f").c_str(), 0600);
       },
       [&](const std::string& s) {
         unlink((s + "/f").c_str());
         rename((outside + "/f.aside").c_str(), (s + "/f").c_str());
       }},
      {"a file that grows", "f",
       [](const std::string& s) {
         const int fd = open((s + "/f").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
         if (fd >= 0 && write(fd, "more", 4) < 0) ADD_FAILURE();
         if (fd >= 0) close(fd);
       },
       [&](const std::string& s) { truncate((s + "/f").c_str(), static_cast<off_t>(file_text.size())); }},
      {"a file that shrinks", "f", [](const std::string& s) { truncate((s + "/f").c_str(), 100); },
       [&](const std::string& s) { TestSupport::WriteWholeFile(s + "/f", file_text); }},
      {"an entry that vanishes", "f",
       [&](const std::string& s) { rename((s + "/f").c_str(), (outside + "/f.aside").c_str()); },
       [&](const std::string& s) { rename((outside + "/f.aside").c_str(), (s + "/f").c_str()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    source_ = TestSupport::FreshScratchFolder("backuper_source_race");
    ASSERT_EQ(mkdir((source_ + "/sub").c_str(), 0755), 0);
    for (int i = 0; i < 20; ++i) {
      ASSERT_TRUE(TestSupport::WriteWholeFile(source_ + "/sub/" + std::to_string(i), std::string(1000, 's')));
    }
    ASSERT_TRUE(TestSupport::WriteWholeFile(source_ + "/f", file_text));
    std::atomic<bool> stop{false};
    std::thread changer([&] {
      while (!stop.load()) {
        c.change(source_);
        std::this_thread::yield();
        c.undo(source_);
        std::this_thread::yield();
      }
    });
    int changed = 0;
    for (int run = 0; run < kRuns && changed == 0; ++run) {
      location_ = TestSupport::FreshScratchFolder("backuper_location_race");
      events_.lines.clear();
      const Common::Error result = Run(Plan());
      if (result.IsSuccess()) {
        restored_ = TestSupport::FreshScratchFolder("backuper_restored_race");
        ASSERT_THAT(FolderStream::RestoreFolderStream(StreamPath(), restored_), IsSuccess());
        for (const auto& entry : std::filesystem::recursive_directory_iterator(restored_)) {
          if (entry.symlink_status().type() == std::filesystem::file_type::regular) {
            EXPECT_NE(TestSupport::ReadWholeFile(entry.path().string()), canary) << entry.path();
          }
        }
        continue;
      }
      ASSERT_THAT(result, HasCode(0x0fff0205u));
      EXPECT_THAT(result, TestSupport::TextContains("\"" + std::string(c.entry) + "\""));
      EXPECT_TRUE(events_.lines.empty());
      EXPECT_TRUE(BackuperTest::Names(location_).empty());
      ++changed;
    }
    // A cancel ends a run the changer races.
    location_ = TestSupport::FreshScratchFolder("backuper_location_race");
    PlatformStandin::ActivityContextStandin context;
    control_->SetEntryObserver([&](const std::string&) { context.Cancel(u"operator"); });
    const Common::Error cancelled = RunIn(context, Plan());
    control_->SetEntryObserver(nullptr);
    stop.store(true);
    changer.join();
    EXPECT_THAT(cancelled, HasCode(0x4000fu));
    EXPECT_TRUE(BackuperTest::Names(location_).empty());
  }
}

}  // namespace
