// A real run of the backup command: the backuper module, loaded beside the module code, backs a
// scratch folder up through the command; the result carries its archive and slice with the
// stream path, the stream restores the same tree, and the folder's child activity ends at 100.
// A switch's failure is the run's; a cancel ends it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/common/guid.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/common/vum/unit_to_core_progress.h"
#include "enterprise/core/workers/progresses/progress_common.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_command.h"
#include "enterprise/managers/vesk/qeb/common/item.h"
#include "enterprise/nrv/common/operation_result.h"
#include "platform/backuper/folder_stream.h"
#include "platform/backuper_control.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/backup_command_host.h"
#include "tests/platform/backuper/folder_tree.h"
#include "tests/support/error_matchers.h"
#include "tests/support/peer_module.h"
#include "tests/support/scratch_dir.h"

namespace {

using BackupHost::Factory;
using BackupHost::Id;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using Kind = PlatformStandin::ActivityContextStandin::UnitKind;

constexpr char kFolderInstance[] = "C0FFEE00-1234-5678-9ABC-DEF012345678";

class BackupCommandRunTest : public ::testing::Test {
 protected:
  BackupCommandRunTest() : peer_(BACKUPER_MODULE_PATH) {
    control_ = static_cast<PlatformStandin::BackuperControl*>(peer_.Find("PN15PlatformStandin15BackuperControlE"));
  }
  ~BackupCommandRunTest() override {
    if (control_ == nullptr) return;
    control_->SetItemInstance(Common::Guid());
    control_->SetDirectProgress(false);
    control_->SetEntryObserver(nullptr);
    control_->FailRun(0);
  }

  void SetUp() override {
    ASSERT_NE(control_, nullptr);
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    source_ = TestSupport::FreshScratchFolder("command_source_" + name);
    location_ = TestSupport::FreshScratchFolder("command_location_" + name);
    restored_ = TestSupport::FreshScratchFolder("command_restored_" + name);
    ASSERT_FALSE(source_.empty() || location_.empty() || restored_.empty());
    // The folder is an item of an instance of its own, so it gets a child activity. Its progress
    // takes the callback: the store stand-in serves one request at a time on its thread, so a
    // progress record's news could not wait there for the folder's resolution.
    control_->SetItemInstance(Id(kFolderInstance));
    control_->SetDirectProgress(true);
  }

  Vesk::Dto::BackupPlan Plan() const {
    Vesk::Dto::BackupPlan plan;
    plan.ID = Id(BackupHost::kPlanId);
    Vesk::Dto::Stage& stage = plan.Route.Stages.emplace_back();
    stage.LocationUri = Common::MakeU16String(("file://" + location_).c_str());
    stage.ArchiveName = u"weekly";
    const Vesk::Qeb::ItemKey key(Common::MakeU16String(source_.c_str()), PlatformStandin::kFolderItemType);
    plan.Target.Inclusions.push_back(
        {std::make_shared<Vesk::Qeb::ReadOnlyItem>(key, u"", std::vector<Vesk::Qeb::ItemKey>{},
                                                   Common::MakeU16String(source_.c_str()), nullptr),
         nullptr});
    return plan;
  }

  Common::Error Run() {
    command_ = BackupHost::MakeCommand(Plan());
    const Common::Error result = command_->Execute(host_.context);
    host_.store.WaitIdle();
    return result;
  }

  // "begin", "P/T" for each progress unit and "finish CODE" of the one child activity made.
  std::vector<std::string> ChildNotes() const {
    const std::vector<PlatformStandin::CloneRecorder::Child> children = host_.children->Children();
    if (children.size() != 1) return {"children: " + std::to_string(children.size())};
    std::vector<std::string> notes(static_cast<size_t>(children[0].begins), "begin");
    for (const auto& unit : children[0].progress) {
      Core::Progress progress;
      if (Vum::Unit2CoreProgress(*unit, progress, Factory()).IsFailure()) {
        notes.push_back("unreadable");
        continue;
      }
      notes.push_back(std::to_string(progress.GetCurrent()) + "/" + std::to_string(progress.GetTotal()));
    }
    for (const Common::Error& result : children[0].finishes) notes.push_back("finish " + std::to_string(result.GetCode()));
    return notes;
  }

  std::string StreamPath() const { return location_ + "/weekly-1.chunks"; }

  TestSupport::PeerModule peer_;
  PlatformStandin::BackuperControl* control_ = nullptr;
  BackupHost::Host host_;
  std::unique_ptr<Vesk::Backup::BackupCommand> command_;
  std::string source_;
  std::string location_;
  std::string restored_;
};

TEST_F(BackupCommandRunTest, AFolderIsBackedUpIntoAStreamThatRestoresTheSameTree) {
  BackuperTest::Tree tree;
  ASSERT_TRUE(BackuperTest::MakeTree(source_, tree));
  ASSERT_THAT(Run(), IsSuccess());

  const std::vector<std::shared_ptr<const Lyx::View::Unit>> results = host_.context.Units(Kind::kResult);
  ASSERT_EQ(results.size(), 1u);
  const NRV::BackupOperationResult result(Lyx::PlainObjectData(*results[0], Factory()));
  EXPECT_EQ(ConvertToUtf8(result.GetStreamPath()), StreamPath());
  const NRV::ArchiveEvents events = result.GetOperationResult();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].first, u"ArchiveCreated");
  EXPECT_EQ(events[1].first, u"SliceCreated");
  for (const NRV::ArchiveEvent& event : events) {
    EXPECT_EQ(ConvertToUtf8(event.second.Uri), "file://" + location_);
    ASSERT_EQ(event.second.Attributes.count("StreamPath"), 1u);
    EXPECT_EQ(ConvertToUtf8(event.second.Attributes.at("StreamPath")), StreamPath());
    EXPECT_EQ(ConvertToUtf8(event.second.Attributes.at("BackupPlanID")), BackupHost::kPlanId);
  }

  ASSERT_THAT(FolderStream::RestoreFolderStream(StreamPath(), restored_), IsSuccess());
  const std::vector<std::string> original = BackuperTest::Lines(source_);
  EXPECT_EQ(original.size(), 9u);
  EXPECT_EQ(BackuperTest::Lines(restored_), original);

  // The folder's child activity began once, rose to 100 and finished with success.
  const std::vector<std::string> notes = ChildNotes();
  ASSERT_GE(notes.size(), 3u);
  EXPECT_EQ(notes.front(), "begin");
  EXPECT_EQ(notes[notes.size() - 2], "100/100");
  EXPECT_EQ(notes.back(), "finish 0");
}

TEST_F(BackupCommandRunTest, TheRunsOwnInstanceGetsNoChildActivity) {
  control_->SetItemInstance(Common::Guid());
  ASSERT_THAT(Run(), IsSuccess());
  EXPECT_TRUE(host_.children->Children().empty());
}

TEST_F(BackupCommandRunTest, ASwitchsFailureIsTheRunsAndLeavesNoResult) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(source_ + "/a", "first"));
  control_->FailRun(0x00A10061);
  const Common::Error result = Run();
  EXPECT_THAT(result, HasCode(0x01350016u));
  EXPECT_THAT(result.GetReason(), HasCode(0x00A10061u));
  EXPECT_TRUE(host_.context.Units(Kind::kResult).empty());
  EXPECT_TRUE(BackuperTest::Names(location_).empty());
}

TEST_F(BackupCommandRunTest, ACancelEndsTheRunAndNamesTheUser) {
  for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(TestSupport::WriteWholeFile(source_ + "/" + name, name));
  control_->SetEntryObserver([this](const std::string& path) {
    if (path == "b") host_.context.Cancel(u"operator");
  });
  const Common::Error result = Run();
  EXPECT_THAT(result, HasCode(0x0135005Eu));
  ASSERT_NE(result.GetWideParameter("UserName"), nullptr);
  EXPECT_EQ(Common::String(result.GetWideParameter("UserName")), u"operator");
  EXPECT_TRUE(host_.context.Units(Kind::kResult).empty());
  EXPECT_TRUE(BackuperTest::Names(location_).empty());
  // The child activity ends with the cancel.
  const std::vector<std::string> notes = ChildNotes();
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back(), "finish " + std::to_string(0x4000fu));
}

}  // namespace
