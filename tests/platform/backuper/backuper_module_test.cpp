// The backuper module loaded beside the module code, as the host loads it: its backuper backs a
// folder up into a stream file that restores as the same tree, reports the archive and the
// slice, writes the folder's progress, publishes the folder, adds details, fails by its
// switches and stops when cancelled.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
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

}  // namespace
