#include "enterprise/common/zud/promise_facade.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "enterprise/common/async/completion.h"
#include "enterprise/common/async/future.h"
#include "enterprise/common/async/journal.h"
#include "enterprise/common/async/journal_steps.h"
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

TEST(PromiseFacade, EachReadCountCallIsAReadOfItsOwnIntoTheCountItIsGiven) {
  PlatformStandin::PostOfficeStandin store;
  store.SetInline(true);
  store.Put(Shared(Composite(Prop("Number", DWord(1)))));
  store.Put(Shared(Composite(Prop("Number", DWord(2)))));
  const auto facade = std::make_shared<Zud::PromiseFacade>(&store, &store, &Factory());
  const Shared pattern(Composite(Prop("Number", Nil())));
  const Zud::ViewSpec view(pattern, nullptr);
  const Zud::PromiseFacade::CountRead read = facade->ReadCount(CORE_ENTRY_POINT(), view);
  unsigned int first = 99;
  unsigned int second = 77;
  AsyncTest::RecordingHandler handler;
  EXPECT_EQ(read(first, handler), nullptr);
  EXPECT_EQ(first, 2u);
  EXPECT_EQ(second, 77u);
  store.SetCounterAnswer(std::vector<std::optional<unsigned int>>{5u});
  EXPECT_EQ(read(second, handler), nullptr);
  EXPECT_EQ(first, 2u);
  EXPECT_EQ(second, 5u);
  EXPECT_EQ(handler.calls.load(), 2);
  const auto views = store.ReportViews();
  ASSERT_EQ(views.size(), 2u);
  EXPECT_NE(views[0].options, views[1].options);
  EXPECT_EQ(view.options, nullptr);
}

TEST(PromiseFacade, WithoutRegistryTheFactoryStepThrowsWhenItRunsNotBefore) {
  PlatformStandin::PostOfficeStandin store;
  const auto facade = std::make_shared<Zud::PromiseFacade>(&store, nullptr, &Factory());
  const Async::Future<Shared> unit;
  const std::unique_ptr<Async::Action> step =
      Async::Detail::CreateActionFactoryExecutorAction<Zud::PromiseFacade, Shared>(facade, &Zud::PromiseFacade::Register,
                                                                                    unit);
  *unit.GetSlot() = Shared(DWord(1));
  AsyncTest::RecordingHandler handler;
  const Common::Error error = ExpectThrows<Common::Error>([&] { step->Perform(handler); });
  EXPECT_THAT(error, HasCode(0x00fc0031u));
  EXPECT_STREQ(error.GetLocation().function, "Register");
  EXPECT_EQ(error.GetLocation().line, 242u);
  EXPECT_EQ(handler.calls.load(), 0);
}

TEST(PromiseFacade, FuturesReadTheirDefaultUntilTheirStepHasRun) {
  Async::Journal journal;
  const Async::Future<unsigned int> count;
  const Async::Future<Zud::ViewSpec> view;
  const Async::Future<Shared> unit;
  std::vector<bool> defaults;
  Async::ExecuteSynchronous(journal, [&defaults, count, view, unit] {
    defaults = {*count.GetSlot() == 0, view.GetSlot()->pattern == nullptr, view.GetSlot()->options == nullptr,
                *unit.GetSlot() == nullptr};
  });
  Async::ExecuteAndAssign(journal, count, [] { return 4u; });
  Async::ExecuteAndAssign(journal, view, [](const Shared& pattern) { return Zud::ViewSpec(pattern, pattern); },
                          Shared(DWord(3)));
  Async::ExecuteAndAssign(journal, unit, [](const Zud::ViewSpec& made) { return made.pattern; }, view);
  AsyncTest::RecordingHandler handler;
  const std::shared_ptr<Async::Job> job = journal.Perform(handler);
  EXPECT_THAT(handler.Last(), IsSuccess());
  EXPECT_EQ(defaults, (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(*count.GetSlot(), 4u);
  ASSERT_NE(*unit.GetSlot(), nullptr);
  EXPECT_EQ(*unit.GetSlot(), view.GetSlot()->pattern);
}

// Notes, in order, what happened and on which thread.
class StepLog {
 public:
  void Note(const char* what) {
    std::lock_guard<std::mutex> hold(mutex_);
    entries_.push_back({what, std::this_thread::get_id()});
  }
  std::vector<std::pair<std::string, std::thread::id>> Entries() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return entries_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::thread::id>> entries_;
};

// Notes a completion, then forwards it.
class NotingHandler final : public Async::ActionHandler {
 public:
  NotingHandler(StepLog& log, const char* what) : log_(log), what_(what) {}
  void Completed(const Common::Error& result) override {
    log_.Note(what_);
    target->Completed(result);
  }
  Async::ActionHandler* target = nullptr;

 private:
  StepLog& log_;
  const char* what_;
};

// Forwards to the store, noting each registration's start and completion.
class NotingRegistry final : public Zud::ObjectRegistry {
 public:
  NotingRegistry(Zud::ObjectRegistry& target, StepLog& log) : target_(target), log_(log), done_(log, "registered") {}
  std::shared_ptr<Async::Job> Register(const Lyx::View::Unit& object, Async::ActionHandler& handler) override {
    log_.Note("register");
    done_.target = &handler;
    return target_.Register(object, done_);
  }
  void Reserved() override {}
  std::shared_ptr<Async::Job> Update(const Lyx::View::Unit& key, const Lyx::View::Unit& change,
                                     Async::ActionHandler& handler) override {
    return target_.Update(key, change, handler);
  }

 private:
  Zud::ObjectRegistry& target_;
  StepLog& log_;
  NotingHandler done_;
};

TEST(PromiseFacade, OverTheThreadedStoreEachStepStartsAfterTheOneBeforeOnTheThreadThatCompletedIt) {
  // Without an async service no busy loop hands its steps to a worker.
  AsyncTest::ScopedServiceMode no_service(PlatformStandin::AsyncServiceMode::kThreaded, false);
  PlatformStandin::PostOfficeStandin store;
  for (unsigned int n = 1; n <= 3; ++n) store.Put(Shared(Composite(Prop("Number", DWord(n)))));
  StepLog log;
  NotingRegistry registry(store, log);
  const auto facade = std::make_shared<Zud::PromiseFacade>(&store, &registry, &Factory());
  NotingHandler counted(log, "counted");
  Async::Journal journal;
  const Async::Future<unsigned int> count = Async::ExecuteWithResult<unsigned int>(
      journal, [&log, &counted, read = facade->ReadCount(CORE_ENTRY_POINT(), Zud::ViewSpec())](
                   unsigned int& value, Async::ActionHandler& handler) {
        log.Note("count");
        counted.target = &handler;
        return read(value, counted);
      });
  const Async::Future<Shared> unit;
  Async::ExecuteAndAssign(
      journal, unit,
      [&log](unsigned int n) {
        log.Note("make");
        return Shared(Composite(Prop("ID", WithTrait(DWord(n), "PrimaryKey", Nil()))));
      },
      count);
  journal.Execute(Async::Detail::CreateActionFactoryExecutorAction<Zud::PromiseFacade, Shared>(
      facade, &Zud::PromiseFacade::Register, unit));
  Async::ExecuteSynchronous(journal, [&log] { log.Note("after"); });

  AsyncTest::RecordingHandler handler;
  const std::shared_ptr<Async::Job> job = journal.Perform(handler);
  store.WaitIdle();
  ASSERT_EQ(handler.calls.load(), 1);
  EXPECT_THAT(handler.Last(), IsSuccess());
  const auto entries = log.Entries();
  std::vector<std::string> order;
  for (const auto& [what, thread] : entries) order.push_back(what);
  EXPECT_EQ(order, (std::vector<std::string>{"count", "counted", "make", "register", "registered", "after"}));
  ASSERT_EQ(entries.size(), 6u);
  // A step starts on the thread that completed the one before, or on this one when that
  // completion came while this thread's pass was still running: never on a third.
  const std::thread::id store_thread = entries[1].second;
  EXPECT_EQ(entries[0].second, std::this_thread::get_id());
  EXPECT_NE(store_thread, std::this_thread::get_id());
  EXPECT_EQ(entries[4].second, store_thread);
  for (size_t i = 2; i < entries.size(); ++i) {
    EXPECT_TRUE(entries[i].second == store_thread || entries[i].second == std::this_thread::get_id()) << order[i];
  }
  ASSERT_EQ(store.Objects().size(), 4u);
  EXPECT_EQ(DWordOf(Lyx::Util::GetProperty(*store.Objects()[3], "ID").GetValue()), 3);
}

}  // namespace
