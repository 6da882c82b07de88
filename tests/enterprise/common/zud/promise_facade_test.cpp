#include "enterprise/common/zud/promise_facade.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "enterprise/common/async/completion.h"
#include "enterprise/common/lyx/property_utilities.h"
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
using Answer = std::optional<std::vector<std::optional<unsigned int>>>;

TEST(CountReading, TheLastCounterObjectCounts) {
  struct Case {
    const char* name;
    Answer answer;
    uint32_t expected;
  };
  const std::vector<Case> cases = {
      {"7 then 5", std::vector<std::optional<unsigned int>>{7u, 5u}, 5},
      {"no object", std::vector<std::optional<unsigned int>>{}, 0},
      {"no CounterValue", std::vector<std::optional<unsigned int>>{std::nullopt}, 0},
      {"the store's own count", std::nullopt, 2},
  };
  PlatformStandin::PostOfficeStandin store;
  store.SetInline(true);
  store.Put(Shared(Composite(Prop("Number", DWord(1)))));
  store.Put(Shared(Composite(Prop("Number", DWord(2)))));
  const Zud::ServiceHolder services(&store, &store, &Factory());
  const Shared pattern(Composite(Prop("Number", Nil())));
  const Zud::ViewSpec view(pattern, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store.SetCounterAnswer(c.answer);
    uint32_t count = 99;
    AsyncTest::RecordingHandler handler;
    const auto job = Zud::PromiseFacadeImpl::ReadCountAction(CORE_ENTRY_POINT(), view, count, services, handler);
    ASSERT_EQ(handler.calls.load(), 1);
    EXPECT_THAT(handler.Last(), IsSuccess());
    EXPECT_EQ(count, c.expected);
  }
  EXPECT_EQ(view.options, nullptr);
  const auto views = store.ReportViews();
  ASSERT_EQ(views.size(), cases.size());
  for (size_t i = 0; i < views.size(); ++i) {
    EXPECT_EQ(views[i].pattern, pattern);
    ASSERT_NE(views[i].options, nullptr);
    EXPECT_NE(Lyx::Util::FindProperty(*views[i].options, "Counter"), nullptr);
    if (i > 0) {
      EXPECT_NE(views[i].options, views[i - 1].options);
    }
  }
}

TEST(CountReading, AReportFailureReachesTheHandler) {
  PlatformStandin::PostOfficeStandin store;
  store.SetInline(true);
  store.FailNextReport(AsyncTest::Failure(0x01490009));
  uint32_t count = 99;
  AsyncTest::RecordingHandler handler;
  const auto job = Zud::PromiseFacadeImpl::ReadCountAction(CORE_ENTRY_POINT(), Zud::ViewSpec(), count,
                                                           Zud::ServiceHolder(&store, &store, &Factory()), handler);
  ASSERT_EQ(handler.calls.load(), 1);
  EXPECT_THAT(handler.Last(), HasCode(0x01490009u));
  EXPECT_EQ(count, 0u);
}

TEST(CountReading, MissingMembersThrowAtTheirLocations) {
  PlatformStandin::PostOfficeStandin store;
  struct Case {
    const char* function;
    uint32_t line;
    Zud::ServiceHolder services;
    bool registering;
  };
  const std::vector<Case> cases = {
      {"ReadCountAction", 382, Zud::ServiceHolder(&store, &store, nullptr), false},
      {"ReadCountAction", 384, Zud::ServiceHolder(nullptr, &store, &Factory()), false},
      {"Register", 242, Zud::ServiceHolder(&store, nullptr, &Factory()), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    AsyncTest::RecordingHandler handler;
    uint32_t count = 0;
    const Common::Error error = ExpectThrows<Common::Error>([&] {
      if (c.registering) {
        Zud::PromiseFacadeImpl::Register(c.services, Shared(Nil()));
      } else {
        Zud::PromiseFacadeImpl::ReadCountAction(CORE_ENTRY_POINT(), Zud::ViewSpec(), count, c.services, handler);
      }
    });
    EXPECT_THAT(error, HasCode(0x00fc0031u));
    EXPECT_STREQ(error.GetLocation().function, c.function);
    EXPECT_EQ(error.GetLocation().line, c.line);
    EXPECT_STREQ(error.GetLocation().file, "enterprise/common/zud/promise_facade");
    EXPECT_EQ(handler.calls.load(), 0);
  }
  EXPECT_EQ(store.ReportCount(), 0u);
}

// Keeps the unit and the handler of its registration until Finish.
class HeldRegistry final : public Zud::ObjectRegistry {
 public:
  std::shared_ptr<Async::Job> Register(const Lyx::View::Unit& object, Async::ActionHandler& handler) override {
    unit = &object;
    waiting = &handler;
    if (!hold) return Async::CompleteImmediatelyWithSuccess(handler);
    return std::make_shared<AsyncTest::ScriptedJob>();
  }
  void Reserved() override {}
  std::shared_ptr<Async::Job> Update(const Lyx::View::Unit&, const Lyx::View::Unit&, Async::ActionHandler&) override {
    return nullptr;
  }
  bool hold = true;
  const Lyx::View::Unit* unit = nullptr;
  Async::ActionHandler* waiting = nullptr;
};

TEST(Registration, TheUnitLivesWhileTheJobIsHeldAfterTheActionIsGone) {
  for (const bool hold : {true, false}) {
    SCOPED_TRACE(hold);
    HeldRegistry registry;
    registry.hold = hold;
    Shared unit(Composite(Prop("Number", DWord(4))));
    const std::weak_ptr<const Lyx::View::Unit> watch = unit;
    AsyncTest::RecordingHandler handler;
    std::shared_ptr<Async::Job> job;
    {
      std::unique_ptr<Async::Action> action =
          Zud::PromiseFacadeImpl::Register(Zud::ServiceHolder(nullptr, &registry, nullptr), std::move(unit));
      job = action->Perform(handler);
    }
    EXPECT_EQ(job == nullptr, !hold);
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(registry.unit, watch.lock().get());
    if (hold) registry.waiting->Completed(Common::Success);
    EXPECT_THAT(handler.Last(), IsSuccess());
    EXPECT_FALSE(watch.expired());
    job.reset();
    EXPECT_TRUE(watch.expired());
  }
}

}  // namespace
