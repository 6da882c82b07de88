#include "enterprise/common/vum/command/activity.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "tests/enterprise/common/vum/command/sub_command_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using CommandTest::Failure;
using CommandTest::ScriptedCommand;
using SubCommandTest::Factory;
using SubCommandTest::Id;
using SubCommandTest::Shared;
using SubCommandTest::SubHost;
using SubCommandTest::Text;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;

using UnitPtr = std::unique_ptr<Lyx::Construction::Unit>;

UnitPtr Number(unsigned int value) { return Factory().CreateDWord(value); }
UnitPtr Array(std::initializer_list<unsigned int> values) {
  UnitPtr array = Factory().CreateArray();
  for (unsigned int value : values) Lyx::AppendArrayElement(*array, Number(value));
  return array;
}
UnitPtr Object(std::vector<std::pair<const char*, UnitPtr>> properties) {
  UnitPtr unit = Factory().CreateComposite();
  for (auto& [name, value] : properties) Lyx::Util::AddProperty(*unit, SubCommandTest::Name(name), std::move(value), Factory());
  return unit;
}
std::vector<std::pair<const char*, UnitPtr>> Props() { return {}; }
template <typename... Rest>
std::vector<std::pair<const char*, UnitPtr>> Props(const char* name, UnitPtr value, Rest&&... rest) {
  std::vector<std::pair<const char*, UnitPtr>> list = Props(std::forward<Rest>(rest)...);
  list.insert(list.begin(), {name, std::move(value)});
  return list;
}

const Common::Guid kActivityId = Id("44444444-4444-4444-4444-444444444444");

struct ActivityFork : ::testing::Test {
  ActivityFork() {
    host.context.SetIds(Id("11111111-1111-1111-1111-111111111111"), kActivityId);
    host.storage.Put(current);
  }

  // Runs the command with `body` and returns what it threw, or success.
  Common::Error InRun(const std::function<void(ScriptedCommand&)>& body) {
    Common::Error thrown;
    command.body = [&](Vum::ActivityContext&) {
      try {
        body(command);
      } catch (const Common::Error& error) {
        thrown = error;
      }
      return Common::Error();
    };
    EXPECT_TRUE(command.Execute(host.context).IsSuccess());
    return thrown;
  }

  SubHost host;
  ScriptedCommand command;
  std::shared_ptr<PlatformStandin::ActivityStandin> current = std::make_shared<PlatformStandin::ActivityStandin>(
      kActivityId, Shared(Object(Props("a", Array({1, 2}), "b", Number(1)))));
};

TEST_F(ActivityFork, PlainCloneIsStoredForTheForksLifeAndTakesItsProgress) {
  const Common::Error thrown = InRun([&](ScriptedCommand& self) {
    std::shared_ptr<Vum::ActivityFork> fork = self.CreateFork(nullptr, nullptr);
    const std::vector<std::shared_ptr<Vum::Activity>> added = host.storage.Added();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_NE(added[0].get(), current.get());
    EXPECT_EQ(current->Clones(), 1);
    ASSERT_EQ(host.storage.AddingThreads().size(), 1u);
    EXPECT_NE(host.storage.AddingThreads()[0], std::this_thread::get_id());
    // The plain clone reports the current activity's record as it is.
    EXPECT_EQ(fork->GetActivityId(), kActivityId);
    EXPECT_EQ(fork->GetRecord().Unit, current->GetRecord().Unit);
    EXPECT_EQ(fork->GetUnit(), current->GetUnit());

    fork->SetProgress(*Number(40));
    fork->SetItemEnd(-7);
    auto* stored = dynamic_cast<PlatformStandin::ActivityStandin*>(added[0].get());
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->Progress().size(), 1u);
    EXPECT_EQ(Text(*stored->Progress()[0]), Text(*Number(40)));
    EXPECT_THAT(stored->ItemEnds(), ::testing::ElementsAre(-7));
    EXPECT_TRUE(current->Progress().empty());
    EXPECT_TRUE(host.storage.Removals().empty());

    fork.reset();
    EXPECT_TRUE(host.storage.Added().empty());
    EXPECT_THAT(host.storage.Removals(), ::testing::ElementsAre(kActivityId));
  });
  EXPECT_TRUE(thrown.IsSuccess());
}

TEST_F(ActivityFork, BeginProgressAndFinishReachTheStoredChild) {
  const Common::Error thrown = InRun([&](ScriptedCommand& self) {
    std::shared_ptr<Vum::ActivityFork> fork = self.CreateFork(nullptr, nullptr);
    const std::vector<std::shared_ptr<Vum::Activity>> added = host.storage.Added();
    ASSERT_EQ(added.size(), 1u);
    auto* stored = dynamic_cast<PlatformStandin::ActivityStandin*>(added[0].get());
    ASSERT_NE(stored, nullptr);
    fork->Begin();
    fork->ReportProgress(*Number(25));
    fork->Finish(Failure(0x00770007u));
    EXPECT_EQ(stored->Begins(), 1);
    ASSERT_EQ(stored->Progress().size(), 1u);
    EXPECT_EQ(Text(*stored->Progress()[0]), Text(*Number(25)));
    ASSERT_EQ(stored->Finishes().size(), 1u);
    EXPECT_THAT(stored->Finishes()[0], HasCode(0x00770007u));
    // The command's own activity sees none of it.
    EXPECT_EQ(current->Begins(), 0);
    EXPECT_TRUE(current->Finishes().empty());
  });
  EXPECT_TRUE(thrown.IsSuccess());
}

TEST_F(ActivityFork, FailuresAreThrownAndNothingStays) {
  struct FailCase {
    const char* name;
    std::function<void(SubHost&)> arrange;
    uint32_t code;
  };
  const FailCase cases[] = {
      {"storage missing", [](SubHost& h) { h.services.Remove(308); }, 0xac0002u},
      {"lookup fails", [](SubHost& h) { h.storage.SetGetError(Failure(0x00770004u)); }, 0x00770004u},
      {"addition fails", [](SubHost& h) { h.storage.SetAddError(Failure(0x00770005u)); }, 0x00770005u},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.name);
    SubHost local;
    local.context.SetIds(Common::Guid(), kActivityId);
    local.storage.Put(current);
    c.arrange(local);
    ScriptedCommand forking;
    Common::Error thrown;
    forking.body = [&](Vum::ActivityContext&) {
      thrown = ExpectThrows<Common::Error>([&] { (void)forking.CreateFork(nullptr, nullptr); });
      return Common::Error();
    };
    ASSERT_TRUE(forking.Execute(local.context).IsSuccess());
    EXPECT_THAT(thrown, HasCode(c.code));
    EXPECT_TRUE(local.storage.Added().empty());
    EXPECT_TRUE(local.storage.Removals().empty());
  }
}

TEST_F(ActivityFork, FailedRemovalIsDropped) {
  host.storage.SetRemoveError(Failure(0x00770006u));
  const Common::Error thrown = InRun([&](ScriptedCommand& self) { (void)self.CreateFork(nullptr, nullptr); });
  EXPECT_TRUE(thrown.IsSuccess());
  EXPECT_THAT(host.storage.Removals(), ::testing::ElementsAre(kActivityId));
}

struct PatchCase {
  const char* name;
  std::function<UnitPtr()> record;
  std::function<UnitPtr()> patch;
  std::function<UnitPtr()> expected;
};

// Arrays of the first patch replace the record's arrays at the same paths.
const PatchCase kPatchCases[] = {
    {"array replaced",
     [] { return Object(Props("a", Array({1, 2}), "b", Number(1))); },
     [] { return Object(Props("a", Array({3}))); },
     [] { return Object(Props("a", Array({3}), "b", Number(1))); }},
    {"nested array replaced",
     [] { return Object(Props("x", Object(Props("a", Array({1, 2}), "k", Number(5))), "b", Number(1))); },
     [] { return Object(Props("x", Object(Props("a", Array({3}))))); },
     [] { return Object(Props("x", Object(Props("a", Array({3}), "k", Number(5))), "b", Number(1))); }},
    {"array the record lacks",
     [] { return Object(Props("b", Number(1))); },
     [] { return Object(Props("a", Array({3}))); },
     [] { return Object(Props("a", Array({3}), "b", Number(1))); }},
    {"scalars overlaid",
     [] { return Object(Props("a", Array({1, 2}), "b", Number(1))); },
     [] { return Object(Props("b", Number(2), "c", Number(3))); },
     [] { return Object(Props("a", Array({1, 2}), "b", Number(2), "c", Number(3))); }},
    {"empty patch",
     [] { return Object(Props("a", Array({1, 2}))); },
     [] { return Object(Props()); },
     [] { return Object(Props("a", Array({1, 2}))); }},
};

TEST(PatchedActivity, FirstPatchReplacesArraysOfTheRecord) {
  for (const PatchCase& c : kPatchCases) {
    SCOPED_TRACE(c.name);
    auto wrapped = std::make_unique<PlatformStandin::ActivityStandin>(kActivityId, Shared(c.record()));
    const std::shared_ptr<const Lyx::View::Unit> record_unit = wrapped->GetUnit();
    std::unique_ptr<Vum::Activity> patched =
        Vum::MakePatchedActivity(std::move(wrapped), Shared(c.patch()), nullptr, Factory());
    const Vum::ActivityRecord record = patched->GetRecord();
    ASSERT_NE(record.Unit, nullptr);
    const UnitPtr expected = c.expected();
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*record.Unit, *expected)) << Text(*record.Unit);
    EXPECT_EQ(record.Id, kActivityId);
    EXPECT_EQ(ConvertToUtf8(record.Name), "stand-in activity");
    // The wrapped activity's unit is not changed, and the unit operation has no first patch.
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*record_unit, *c.record()));
    EXPECT_EQ(patched->GetUnit(), record_unit);
  }
}

TEST(PatchedActivity, ComposeOverlaysWithoutReplacingArrays) {
  std::unique_ptr<Vum::Activity> patched = Vum::MakePatchedActivity(
      std::make_unique<PlatformStandin::ActivityStandin>(kActivityId, nullptr),
      Shared(Object(Props("a", Array({3})))), nullptr, Factory());
  const Vum::ActivityRecord given{Id("55555555-5555-5555-5555-555555555555"), u"n", u"d", nullptr};
  const Vum::ActivityRecord composed =
      patched->Compose(given, Shared(Object(Props("a", Array({1, 2}), "b", Number(1)))));
  EXPECT_EQ(composed.Id, given.Id);
  EXPECT_EQ(ConvertToUtf8(composed.Name), "n");
  EXPECT_EQ(ConvertToUtf8(composed.Description), "d");
  ASSERT_NE(composed.Unit, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*composed.Unit, *Object(Props("a", Array({3, 2}), "b", Number(1)))))
      << Text(*composed.Unit);
}

TEST(PatchedActivity, SecondPatchReachesTheUnitAndClonesKeepBothPatches) {
  auto wrapped = std::make_unique<PlatformStandin::ActivityStandin>(
      kActivityId, Shared(Object(Props("a", Array({1, 2}), "b", Number(1)))));
  PlatformStandin::ActivityStandin* original = wrapped.get();
  std::unique_ptr<Vum::Activity> patched = Vum::MakePatchedActivity(
      std::move(wrapped), Shared(Object(Props("a", Array({3})))), Shared(Object(Props("b", Number(9)))), Factory());
  const std::unique_ptr<Vum::Activity> clone = patched->Clone();
  EXPECT_EQ(original->Clones(), 1);
  for (Vum::Activity* activity : {patched.get(), clone.get()}) {
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*activity->GetUnit(), *Object(Props("a", Array({1, 2}), "b", Number(9)))))
        << Text(*activity->GetUnit());
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*activity->GetRecord().Unit, *Object(Props("a", Array({3}), "b", Number(1)))))
        << Text(*activity->GetRecord().Unit);
  }
  // Other operations reach the wrapped activity.
  patched->SetItemEnd(3);
  patched->Begin();
  patched->Finish(Common::Error());
  EXPECT_THAT(original->ItemEnds(), ::testing::ElementsAre(3));
  EXPECT_EQ(original->Begins(), 1);
  ASSERT_EQ(original->Finishes().size(), 1u);
  EXPECT_TRUE(original->Finishes()[0].IsSuccess());
}

TEST(PatchedActivity, WithoutPatchesItIsTheWrappedActivity) {
  auto wrapped = std::make_unique<PlatformStandin::ActivityStandin>(
      kActivityId, Shared(Object(Props("a", Array({1, 2})))));
  const std::shared_ptr<const Lyx::View::Unit> unit = wrapped->GetUnit();
  std::unique_ptr<Vum::Activity> patched = Vum::MakePatchedActivity(std::move(wrapped), nullptr, nullptr, Factory());
  EXPECT_EQ(patched->GetRecord().Unit, unit);
  EXPECT_EQ(patched->GetUnit(), unit);
  const Vum::ActivityRecord given{kActivityId, u"n", u"d", unit};
  EXPECT_EQ(patched->Compose(given, unit).Unit, unit);
}

TEST_F(ActivityFork, PatchedForkReportsThePatchedRecord) {
  const Common::Error thrown = InRun([&](ScriptedCommand& self) {
    std::shared_ptr<Vum::ActivityFork> fork = self.CreateFork(Shared(Object(Props("a", Array({3})))), nullptr);
    const Vum::ActivityRecord record = fork->GetRecord();
    ASSERT_NE(record.Unit, nullptr);
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*record.Unit, *Object(Props("a", Array({3}), "b", Number(1)))))
        << Text(*record.Unit);
    EXPECT_EQ(fork->GetUnit(), current->GetUnit());
  });
  EXPECT_TRUE(thrown.IsSuccess());
}

}  // namespace
