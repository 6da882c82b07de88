#include "enterprise/common/runtime/delegating_activity_listener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/vum/history/activity.h"
#include "tests/enterprise/common/vum/replica/replica_test_support.h"

namespace {

using ReplicaTest::Factory;
using ReplicaTest::Id;
using ReplicaTest::RecordingListener;

Runtime::ActivityListener& AsListener(Runtime::ActivityListener& listener) { return listener; }

// Takes OnCompleted for itself.
class CompletionTaker final : public Runtime::DelegatingActivityListener {
 public:
  using DelegatingActivityListener::DelegatingActivityListener;
  void OnCompleted(const Common::Guid& id) override { taken.push_back(id); }
  std::vector<Common::Guid> taken;
};

// Calls every slot once, in slot order, with distinct arguments.
void CallEverySlot(Runtime::ActivityListener& listener, const Vum::History::Plain::Activity& record,
                   const Lyx::View::Unit& unit, const Common::Error& error) {
  listener.OnActivity(record);
  listener.OnStarted(Id(1));
  listener.OnCompleted(Id(2));
  listener.OnProgress(Id(3), unit);
  listener.OnBottleneck(Id(4), unit);
  listener.OnResult(Id(5), unit);
  listener.OnCompletionResult(Id(6), unit);
  listener.OnEscalation(Id(7), unit);
  listener.OnEscalationSolution(Id(8), unit);
  listener.OnError(error);
  listener.OnDeleted(Id(10));
}

TEST(DelegatingActivityListener, ChainDeliversEverySlotUnchanged) {
  RecordingListener end;
  Runtime::DelegatingActivityListener third(end);
  Runtime::DelegatingActivityListener second(AsListener(third));
  Runtime::DelegatingActivityListener first(AsListener(second));
  const Vum::History::Plain::Activity record(Lyx::PlainObjectData(Factory().CreateComposite(), Factory()));
  const std::unique_ptr<Lyx::Construction::Unit> unit = Factory().CreateDWord(42);
  const Common::Error error(0x01350099, u"listening failed", COMMON_ERROR_LOCATION_AT(1, "Test", 1));

  CallEverySlot(first, record, *unit, error);

  const auto calls = end.Calls();
  const std::vector<std::string> expected = {"OnActivity",    "OnStarted",          "OnCompleted", "OnProgress",
                                             "OnBottleneck",  "OnResult",           "OnCompletionResult",
                                             "OnEscalation",  "OnEscalationSolution", "OnError",   "OnDeleted"};
  ASSERT_EQ(end.Operations(), expected);
  EXPECT_EQ(calls[0].record, &record);
  for (size_t slot = 1; slot < calls.size(); ++slot) {
    SCOPED_TRACE(calls[slot].operation);
    if (calls[slot].operation == "OnError") {
      EXPECT_EQ(calls[slot].error.GetHead(), error.GetHead());
      continue;
    }
    EXPECT_EQ(calls[slot].activity, Id(static_cast<uint8_t>(slot)));
    if (slot >= 3 && slot <= 8) {
      EXPECT_EQ(calls[slot].unit_address, unit.get());
    }
  }
}

TEST(DelegatingActivityListener, OverridingMiddleTakesOnlyItsSlot) {
  RecordingListener end;
  Runtime::DelegatingActivityListener last(end);
  CompletionTaker middle(last);
  Runtime::DelegatingActivityListener first(AsListener(middle));
  const Vum::History::Plain::Activity record(Lyx::PlainObjectData(Factory().CreateComposite(), Factory()));
  const std::unique_ptr<Lyx::Construction::Unit> unit = Factory().CreateNil();

  CallEverySlot(first, record, *unit, Common::Error());

  EXPECT_THAT(middle.taken, testing::ElementsAre(Id(2)));
  EXPECT_THAT(end.Operations(), testing::Not(testing::Contains("OnCompleted")));
  EXPECT_EQ(end.Calls().size(), 10u);
}

TEST(DelegatingActivityListener, SharedTargetLivesAsLongAsTheListener) {
  auto target = std::make_shared<RecordingListener>();
  std::weak_ptr<RecordingListener> watch = target;
  auto owning =
      std::make_unique<Runtime::DelegatingActivityListener>(std::shared_ptr<Runtime::ActivityListener>(target));
  target.reset();
  ASSERT_FALSE(watch.expired());
  owning->OnStarted(Id(3));
  EXPECT_THAT(watch.lock()->Operations(), testing::ElementsAre("OnStarted"));
  owning.reset();
  EXPECT_TRUE(watch.expired());

  auto borrowed_target = std::make_shared<RecordingListener>();
  std::weak_ptr<RecordingListener> borrowed_watch = borrowed_target;
  Runtime::DelegatingActivityListener borrowing(*borrowed_target);
  borrowed_target.reset();
  EXPECT_TRUE(borrowed_watch.expired());
}

}  // namespace
