// The write actions over the store stand-in.
#include "enterprise/common/zud/write_actions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/zud/synchronous_data_store.h"
#include "platform/post_office_standin.h"
#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using Shared = std::shared_ptr<const Lyx::View::Unit>;

// {"ID": id marked "PrimaryKey", "Group": group}.
UnitPtr Item(unsigned int id, unsigned int group) {
  // The number goes in twice over: the id is what a write finds the object by, the group is what
  // the pattern tests select on.
  return Composite(Prop("ID", WithTrait(DWord(id), "PrimaryKey", Nil())), Prop("Group", DWord(group)));
}

// One action object is performed twice, so it has to keep its object across runs. The first run
// meets an empty store and registers; the second finds the object stored by the first and updates
// it.
TEST(WriteActions, AnOverwritePerformedTwiceRegistersThenUpdates) {
  PlatformStandin::PostOfficeStandin store;
  store.SetInline(true);
  store.SetMerger([](const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
    return Shared(Lyx::Util::Merge(object, change, Factory()));
  });
  Zud::Actions::Overwrite overwrite(CORE_ENTRY_POINT(), Lyx::View::SafeUnitHolder(*Item(1, 7)), store, store,
                                    Factory());
  EXPECT_THAT(Zud::PerformAndWait(overwrite), IsSuccess());
  EXPECT_EQ(store.RegisterCount(), 1u);
  EXPECT_EQ(store.UpdateCount(), 0u);
  EXPECT_THAT(Zud::PerformAndWait(overwrite), IsSuccess());
  EXPECT_EQ(store.RegisterCount(), 1u);
  EXPECT_EQ(store.UpdateCount(), 1u);
  // Each run makes one report, the first one included although it found nothing stored.
  EXPECT_EQ(store.ReportCount(), 2u);
  ASSERT_EQ(store.Objects().size(), 1u);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*store.Objects()[0], *Item(1, 7)));
}

// A missing key is thrown straight out of Perform and does not reach the handler. The report count
// of 0 shows that the key is looked for before the store is asked anything.
TEST(WriteActions, AnOverwriteOfAnObjectWithoutKeyThrowsOutOfPerform) {
  PlatformStandin::PostOfficeStandin store;
  store.SetInline(true);
  Zud::Actions::Overwrite overwrite(CORE_ENTRY_POINT(), Lyx::View::SafeUnitHolder(*Composite(Prop("Group", DWord(7)))),
                                    store, store, Factory());
  AsyncTest::RecordingHandler handler;
  const Common::Error error = ExpectThrows<Common::Error>([&] { overwrite.Perform(handler); });
  EXPECT_THAT(error, HasCode(0x00fc000au));
  EXPECT_EQ(handler.calls.load(), 0);
  EXPECT_EQ(store.ReportCount(), 0u);
  EXPECT_EQ(store.RegisterCount(), 0u);
}

// The pattern given to the action, the action and the caller's job all go while the run
// waits for the store; the run still removes by the pattern, and the last job pointer is let
// go from inside the completion (ASan sees any later use).
TEST(WriteActions, AnUnregisterByPatternReleasedMidRunKeepsItsPatternToTheEnd) {
  PlatformStandin::PostOfficeStandin store;
  store.SetMatcher(
      [](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) { return Lyx::MatchUnit(object, pattern); });
  // Even numbers get group 7 and odd ones group 8, for example 2 gets 7 and 3 gets 8, so 125 of
  // the 250 objects match the pattern.
  for (unsigned int i = 1; i <= 250; ++i) store.Put(Shared(Item(i, i % 2 == 0 ? 7 : 8)));
  store.WaitIdle();
  // Holding starts only once the store is idle, so what is held back is the action's own request
  // and not work left over from the puts.
  store.HoldRequests();
  AsyncTest::RecordingHandler handler;
  std::shared_ptr<Async::Job> job;
  handler.on_completed = [&job](const Common::Error&) { job.reset(); };
  {
    UnitPtr pattern = Composite(Prop("Group", DWord(7)));
    auto action = std::make_unique<Zud::Actions::UnregisterByPattern>(
        CORE_ENTRY_POINT(), Lyx::View::SafeUnitHolder(*pattern), store, store, Factory());
    pattern.reset();
    job = action->Perform(handler);
  }
  ASSERT_NE(job, nullptr);
  // No call yet means the run is still waiting although the pattern and the action are already
  // gone. Without the hold it could have ended before they were released.
  EXPECT_EQ(handler.calls.load(), 0);
  store.ReleaseRequests();
  store.WaitIdle();
  ASSERT_EQ(handler.calls.load(), 1);
  EXPECT_THAT(handler.Last(), IsSuccess());
  const std::vector<Shared> registered = store.Registered();
  // The run registers two units and both carry the pattern, so it still needs the pattern after
  // the first one has been sent.
  ASSERT_EQ(registered.size(), 2u);
  for (const Shared& unit : registered) {
    EXPECT_TRUE(Lyx::Util::UnitsEqual(Lyx::Util::GetProperty(*unit, "Pattern").GetValue(),
                                      *Composite(Prop("Group", DWord(7)))));
  }
  // Of the 250 objects, the 125 with group 7 are removed and the other 125 stay.
  EXPECT_EQ(store.Objects().size(), 125u);
}

}  // namespace
