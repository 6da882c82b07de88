// Tests of the per-item progress fork over an item store stand-in.
#include "enterprise/managers/vesk/backupers/backup_command/fork_progress_callback.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/progress_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using ProgressTest::Factory;
using ProgressTest::Failure;
using ProgressTest::ForkHost;
using ProgressTest::Id;
using ProgressTest::ItemUnit;
using ProgressTest::UnitPointer;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using Vesk::Qeb::ItemKey;

// Drives the fork callback through starts, progress reports and results, and checks which child
// activities it makes and what each is told. A test puts items into the host's store; StartItem
// looks the key up there, compares the item's instance with the one in the run's environment and
// forks a child if they call for it. Later reports for that key go to the child. The host records
// every fork with its environment, description and notes, and it also holds the context and
// services that tests alter to provoke failures.
std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

const Common::Guid kInstance = Id("0A0B0C0D-0000-4000-8000-000000000001");
// Differs from kInstance in the last byte only, so the two count as different instances only if
// the whole GUID is compared.
const Common::Guid kRunInstance = Id("0A0B0C0D-0000-4000-8000-0000000000FF");

// Builds a new key on each call. Tests start, report and finish an item with separate key objects,
// so the callback has to match keys by content.
ItemKey Folder(const char16_t* local_id) { return ItemKey(local_id, "folder"); }

struct ForkProgressCallback : ::testing::Test {
  ForkProgressCallback() { callback = host.MakeCallback(); }

  // Stores an item of instance kInstance for the folder `local_id`.
  void PutItem(const char16_t* local_id, const char16_t* name = u"Documents") {
    host.items.Put(ItemUnit(Folder(local_id), name, &kInstance));
    host.items.WaitIdle();
  }

  // Declared before the callback made from it, so it is destroyed after it.
  ForkHost host;
  std::unique_ptr<Vesk::Backup::ForkProgressCallback> callback;
};

TEST_F(ForkProgressCallback, AStartedItemIsForkedWithItsInstanceAndItsItemInfo) {
  ItemKey key = Folder(u"/srv/data");
  // The tag is there to be lost: the key is stored and started with it, while the description
  // expected below has only the type and the local ID.
  key.AddKeyTagEntry(Vesk::Qeb::ItemKeyTagEntry(Id("0C0FFEE0-0000-0000-0000-000000000001"), "7"));
  host.items.Put(ItemUnit(key, u"Documents", &kInstance));
  callback->StartItem(key);
  const std::vector<ForkHost::Made> made = host.MadeForks();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_THAT(made[0].fork->Notes(), ::testing::ElementsAre("begin"));
  // The instance and its displayed name.
  EXPECT_EQ(Printed(*made[0].environment),
            " Root (Composite)\n"
            "   InstanceID (Common::Guid) = 0A0B0C0D-0000-4000-8000-000000000001\n"
            "   InstanceName (Common::String) = Documents\n");
  // One item info, twice: the displayed name as its path, no backup type, the key without its tag.
  EXPECT_EQ(Printed(*made[0].description),
            " Root (Composite)\n"
            "   Persistent (Composite)\n"
            "     [Is (Common::String) = Vesk::Backup::PersistentData]\n"
            "     Sources (Array)\n"
            "       [IsContainer (Common::String) = vector]\n"
            "       0 (Composite)\n"
            "         [Is (Common::String) = Vesk::Backup::ItemInfo]\n"
            "         BackupType (Common::String) = \n"
            "         ItemKey (Composite)\n"
            "           [Is (Common::String) = Vesk::Qeb::ItemKey]\n"
            "           [PrimaryKey (NIL)]\n"
            "           [Version (y) = 1]\n"
            "           ItemType (Common::String) = folder\n"
            "           LocalID (Common::String) = /srv/data\n"
            "         ItemPath (Common::String) = Documents\n"
            "   Sources (Array)\n"
            "     [IsContainer (Common::String) = vector]\n"
            "     0 (Composite)\n"
            "       [Is (Common::String) = Vesk::Backup::ItemInfo]\n"
            "       BackupType (Common::String) = \n"
            "       ItemKey (Composite)\n"
            "         [Is (Common::String) = Vesk::Qeb::ItemKey]\n"
            "         [PrimaryKey (NIL)]\n"
            "         [Version (y) = 1]\n"
            "         ItemType (Common::String) = folder\n"
            "         LocalID (Common::String) = /srv/data\n"
            "       ItemPath (Common::String) = Documents\n");
}

TEST_F(ForkProgressCallback, PercentagesBecomeProgressOfAHundredAndTheResultFinishesTheChild) {
  PutItem(u"/a");
  callback->StartItem(Folder(u"/a"));
  callback->StartItem(Folder(u"/a"));
  callback->ReportItemProgress(Folder(u"/a"), 0);
  callback->ReportItemProgress(Folder(u"/a"), 40);
  callback->ReportItemProgress(Folder(u"/a"), 150);
  callback->FinishItem(Folder(u"/a"), Failure(0x00770003u));
  const std::vector<ForkHost::Made> made = host.MadeForks();
  ASSERT_EQ(made.size(), 1u);
  // A second start does nothing, 0 is not sent, above 100 passes unchanged.
  EXPECT_THAT(made[0].fork->Notes(),
              ::testing::ElementsAre("begin", "progress 40/100", "progress 150/100", "finish 770003"));
  ASSERT_EQ(made[0].fork->Results().size(), 1u);
  // The note carries only the code, so the error's text is checked on the recorded result.
  EXPECT_EQ(ConvertToUtf8(made[0].fork->Results()[0].GetText()), "failed");
  // The child stays: a later result reaches it as well.
  callback->FinishItem(Folder(u"/a"), Common::Error());
  EXPECT_EQ(made[0].fork->Notes().back(), "finish 0");
}

TEST_F(ForkProgressCallback, AnItemWithoutAChildHasItsProgressAndResultDropped) {
  callback->ReportItemProgress(Folder(u"/a"), 30);
  callback->FinishItem(Folder(u"/a"), Failure(0x00770003u));
  callback->StartItem(Folder(u"/a"));  // not in the store: no child
  callback->ReportItemProgress(Folder(u"/a"), 30);
  callback->FinishItem(Folder(u"/a"), Failure(0x00770003u));
  EXPECT_TRUE(host.MadeForks().empty());
  // One start, two progress reports and two results make a single lookup: only StartItem goes to
  // the store.
  EXPECT_EQ(host.items.ReportCount(), 1u);
  // A later start resolves again and forks; only what follows it reaches the child.
  PutItem(u"/a");
  callback->StartItem(Folder(u"/a"));
  callback->ReportItemProgress(Folder(u"/a"), 60);
  EXPECT_EQ(host.items.ReportCount(), 2u);
  const std::vector<ForkHost::Made> made = host.MadeForks();
  ASSERT_EQ(made.size(), 1u);
  // The earlier reports of 30 and the earlier failure are not replayed to the new child.
  EXPECT_THAT(made[0].fork->Notes(), ::testing::ElementsAre("begin", "progress 60/100"));
}

// A child is made when the item has an instance and the run has either none or a different one.
TEST_F(ForkProgressCallback, OnlyAnotherInstanceThanTheRunsGetsAChild) {
  struct InstanceCase {
    const char* name;
    bool item_has_instance;
    const Common::Guid* run_instance;  // null: the run's environment has no "InstanceID"
    bool forked;
  };
  const InstanceCase cases[] = {
      {"the run's own instance", true, &kInstance, false},
      {"another instance", true, &kRunInstance, true},
      {"a run without an instance", true, nullptr, true},
      {"an item without an instance", false, &kRunInstance, false},
  };
  for (const InstanceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new host for each case keeps the children and the environment of one case out of the next.
    ForkHost local;
    if (c.run_instance != nullptr) {
      std::unique_ptr<Lyx::Construction::Unit> environment = Factory().CreateComposite();
      // Added only when the case names a run instance; otherwise the host's context keeps the
      // environment it came with.
      Lyx::Util::AddProperty(*environment, "InstanceID", Factory().CreateGuid(*c.run_instance), Factory());
      local.context.SetEnvironment(UnitPointer(std::move(environment)));
    }
    local.items.Put(ItemUnit(Folder(u"/a"), u"Documents", c.item_has_instance ? &kInstance : nullptr));
    // The callback is a temporary that is gone after this statement. The forks are counted on the
    // host, which outlives it.
    local.MakeCallback()->StartItem(Folder(u"/a"));
    EXPECT_EQ(local.MadeForks().size(), c.forked ? 1u : 0u);
  }
}

TEST_F(ForkProgressCallback, AnEmptyKeyIsNeverResolved) {
  callback->StartItem(ItemKey());
  // Lets the store finish any pending work first, so that a lookup made by mistake would be
  // counted below.
  host.items.WaitIdle();
  EXPECT_EQ(host.items.ReportCount(), 0u);
  EXPECT_TRUE(host.MadeForks().empty());
}

TEST_F(ForkProgressCallback, FailuresOfAStartLeaveAndALaterStartTriesAgain) {
  PutItem(u"/a");
  // The item is in the store, so the lookup succeeds and the start fails only when the child is to
  // be made.
  host.fork_failure = Failure(0x00770004u);
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { callback->StartItem(Folder(u"/a")); }), HasCode(0x00770004u));
  // fork_failure is still set, yet the code expected next is the store's: the lookup comes before
  // the fork, so its error wins.
  host.items.FailNextReport(Failure(0x00770005u));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { callback->StartItem(Folder(u"/a")); }), HasCode(0x00770005u));
  host.fork_failure = Common::Error();
  callback->StartItem(Folder(u"/a"));
  // Two failed starts and one good one leave one child with one "begin", so a failed start keeps
  // nothing that would block or double the next.
  ASSERT_EQ(host.MadeForks().size(), 1u);
  EXPECT_THAT(host.MadeForks()[0].fork->Notes(), ::testing::ElementsAre("begin"));

  // An "InstanceID" that is no GUID, in the item or in the run's environment.
  host.items.Put(ItemUnit(Folder(u"/b"), u"B", &kInstance));
  std::unique_ptr<Lyx::Construction::Unit> environment = Factory().CreateComposite();
  // A string property under the name where a GUID is expected. The item's own instance is a proper
  // GUID, so the error comes from the run's side.
  Lyx::Util::AddProperty(*environment, "InstanceID", Factory().CreateString(u"not a guid"), Factory());
  host.context.SetEnvironment(UnitPointer(std::move(environment)));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { callback->StartItem(Folder(u"/b")); }), HasCode(0xfa0018u));

  // No post office in the run's services.
  host.services.Remove(272);
  // "/c" was never stored. With a store at hand that would quietly make no child; without one the
  // start throws.
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { callback->StartItem(Folder(u"/c")); }), HasCode(0x17e000bu));
  // Still only the child of "/a": the failed starts of "/b" and "/c" added none.
  EXPECT_EQ(host.MadeForks().size(), 1u);
}

TEST_F(ForkProgressCallback, AnEmptyCallableThrowsBadFunctionCall) {
  // The item must be in the store, because a start that finds no item ends without a child and
  // would never reach the callable that makes one.
  PutItem(u"/a");
  // Each nullptr becomes an empty std::function. Construction accepts them, and the exception
  // comes only when StartItem calls one.
  Vesk::Backup::ForkProgressCallback without_context(nullptr, nullptr, nullptr);
  EXPECT_THROW(without_context.StartItem(Folder(u"/a")), std::bad_function_call);
  // This callback has a working context, so the start gets past the point where the previous one
  // threw and fails at a later empty callable.
  std::unique_ptr<Vesk::Backup::ProgressCallback> without_maker = Vesk::Backup::MakeForkProgressCallback(
      [this]() -> Vum::ActivityContext& { return host.context; }, nullptr, nullptr);
  EXPECT_THROW(without_maker->StartItem(Folder(u"/a")), std::bad_function_call);
}

}  // namespace
