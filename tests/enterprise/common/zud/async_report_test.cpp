#include "enterprise/common/zud/async_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "enterprise/common/async/asynchronizer.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "platform/post_office.h"
#include "platform/post_office_standin.h"
#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/enterprise/common/lyx/counting_unit_factory.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/allocation_counter.h"
#include "tests/enterprise/common/zud/numbered_items.h"
#include "tests/support/error_matchers.h"
#include "tests/support/waitable_handler.h"

namespace {

using namespace LyxTest;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using TestSupport::TextIs;
using Shared = std::shared_ptr<const Lyx::View::Unit>;

using ZudTests::Item;
long long NumberOf(const Lyx::View::Unit& object) { return DWordOf(Lyx::Util::GetProperty(object, "Number").GetValue()); }

Common::Error Refusal() { return Common::Error(0x00f90005, u"refused", COMMON_ERROR_LOCATION()); }

class NoNews final : public Zud::Subscription {
 public:
  std::shared_ptr<Async::Job> ReadNews(Zud::SubscriptionReader&, Async::ActionHandler& handler) override {
    handler.Completed(Common::Success);
    return nullptr;
  }
};

// Delivers its objects and its result inside the call, on the calling thread; allocates only
// the subscription it puts into a slot. With a pending job it returns that job and keeps the
// result until Finish.
class ScriptedPostOffice final : public Zud::PostOffice {
 public:
  std::shared_ptr<Async::Job> Subscribe(const Core::EntryPoint&, const Zud::ViewSpec&,
                                        std::shared_ptr<Zud::ReportReader> reader, std::unique_ptr<Zud::Subscription>& slot,
                                        Async::ActionHandler& handler) override {
    ++subscribes;
    Deliver(*reader, handler, &slot);
    return nullptr;
  }
  std::shared_ptr<Async::Job> Report(const Core::EntryPoint&, const Zud::ViewSpec&,
                                     std::shared_ptr<Zud::ReportReader> reader, Async::ActionHandler& handler) override {
    ++reports;
    if (pending) {
      for (const Shared& object : objects) reader->ReadObject(*object);
      waiting = &handler;
      return pending;
    }
    Deliver(*reader, handler, nullptr);
    return nullptr;
  }
  void Finish() { waiting->Completed(result); }

  std::vector<Shared> objects;
  Common::Error result;
  int subscribes = 0;
  int reports = 0;
  std::shared_ptr<Async::Job> pending;
  Async::ActionHandler* waiting = nullptr;

 private:
  void Deliver(Zud::ReportReader& reader, Async::ActionHandler& handler, std::unique_ptr<Zud::Subscription>* slot) {
    for (const Shared& object : objects) reader.ReadObject(*object);
    if (slot != nullptr && result.IsSuccess()) *slot = std::make_unique<NoNews>();
    handler.Completed(result);
  }
};

enum class Answer { kTake, kRefuse, kLeave };

// Answers each action by its script (kTake past the end) and keeps the actions it takes.
class ScriptedConsumer final : public Async::ActionConsumer {
 public:
  explicit ScriptedConsumer(std::vector<Answer> script) : script_(std::move(script)) {}
  Common::Error Consume(std::unique_ptr<Async::Action>& action) override {
    const Answer answer = calls < script_.size() ? script_[calls] : Answer::kTake;
    ++calls;
    switch (answer) {
      case Answer::kTake:
        taken.push_back(std::move(action));
        return Common::Success;
      case Answer::kRefuse:
        refused_left_with_caller = action != nullptr;
        return Refusal();
      case Answer::kLeave:
        return Common::Success;
    }
    return Common::Success;
  }
  size_t calls = 0;
  std::vector<std::unique_ptr<Async::Action>> taken;
  bool refused_left_with_caller = false;

 private:
  std::vector<Answer> script_;
};

// Records the numbers of the objects it is given and completes each at once.
class NumberReader final : public Zud::AsyncReportReader {
 public:
  std::shared_ptr<Async::Job> ReadObject(Shared object, Async::ActionHandler& handler) override {
    numbers.push_back(NumberOf(*object));
    objects.push_back(object);
    handler.Completed(Common::Success);
    return nullptr;
  }
  std::vector<long long> numbers;
  std::vector<Shared> objects;
};

// Counts completions without allocating.
class CountingHandler final : public Async::ActionHandler {
 public:
  void Completed(const Common::Error&) override { ++calls; }
  int calls = 0;
};

void ExpectRefusedError(const Common::Error& e) {
  EXPECT_THAT(e, HasCode(0x00fc0001u));
  EXPECT_THAT(e, TextIs("Async action consumer failed to handle action."));
  EXPECT_STREQ(e.GetLocation().function, "Completed");
  EXPECT_EQ(e.GetLocation().line, 78u);
  EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 1u);
  EXPECT_THAT(e.GetReason(), HasCode(0x00f90005u));
  EXPECT_THAT(e.GetReason(), TextIs("refused"));
}

TEST(AsyncReport, ConsumerAnswersDecideWhatIsCopiedAndWhatTheHandlerGets) {
  struct Case {
    const char* name;
    unsigned int objects;
    Common::Error report_result;
    std::vector<Answer> script;
    size_t consume_calls;
    size_t taken;
    uint64_t copies;
    bool refused;
  };
  const Common::Error report_failure(0x00fc0026, u"too many", COMMON_ERROR_LOCATION());
  const Case cases[] = {
      {"no objects", 0, Common::Success, {}, 0, 0, 0, false},
      {"no objects, failed report", 0, report_failure, {}, 0, 0, 0, false},
      {"every object taken", 5, Common::Success, {}, 5, 5, 5, false},
      {"every object taken, failed report", 3, report_failure, {}, 3, 3, 3, false},
      {"second of five refused", 5, Common::Success, {Answer::kTake, Answer::kRefuse}, 2, 1, 2, true},
      {"second refused, failed report", 5, report_failure, {Answer::kTake, Answer::kRefuse}, 2, 1, 2, true},
      {"success without taking", 3, Common::Success, {Answer::kLeave, Answer::kLeave, Answer::kLeave}, 3, 0, 3, false},
  };
  CountingUnitFactory one_copy;
  Lyx::Util::Copy(*Item(1), one_copy);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPostOffice post_office;
    for (unsigned int n = 1; n <= c.objects; ++n) post_office.objects.push_back(Item(n));
    post_office.result = c.report_result;
    CountingUnitFactory factory;
    NumberReader reader;
    ScriptedConsumer consumer(c.script);
    TestSupport::WaitableHandler handler;
    Zud::AsyncReport report(CORE_ENTRY_POINT(), Zud::ViewSpec(), reader, post_office, factory);

    EXPECT_EQ(report.Read(consumer, handler), nullptr);
    ASSERT_EQ(handler.Calls(), 1u);
    EXPECT_EQ(post_office.reports, 1);
    EXPECT_EQ(post_office.subscribes, 0);
    EXPECT_EQ(consumer.calls, c.consume_calls);
    EXPECT_EQ(consumer.taken.size(), c.taken);
    EXPECT_EQ(factory.Makes(), c.copies * one_copy.Makes());
    EXPECT_TRUE(reader.numbers.empty()) << "nothing is performed by the report itself";
    if (c.refused) {
      EXPECT_TRUE(consumer.refused_left_with_caller);
      ExpectRefusedError(handler.Wait());
    } else if (c.report_result.IsFailure()) {
      EXPECT_THAT(handler.Wait(), HasCode(0x00fc0026u));
    } else {
      EXPECT_THAT(handler.Wait(), IsSuccess());
    }

    // The taken actions give the reader copies of the objects, in order.
    for (auto& action : consumer.taken) {
      TestSupport::WaitableHandler done;
      EXPECT_EQ(action->Perform(done), nullptr);
      EXPECT_THAT(done.Wait(), IsSuccess());
    }
    std::vector<long long> expected;
    for (size_t n = 1; n <= c.taken; ++n) expected.push_back(static_cast<long long>(n));
    EXPECT_EQ(reader.numbers, expected);
    for (size_t i = 0; i < reader.objects.size(); ++i) EXPECT_NE(reader.objects[i], post_office.objects[i]);
  }
}

TEST(AsyncReport, WithASlotItSubscribesAndThePostOfficeFillsTheSlot) {
  ScriptedPostOffice post_office;
  post_office.objects = {Item(1)};
  NumberReader reader;
  ScriptedConsumer consumer({});
  TestSupport::WaitableHandler handler;
  std::unique_ptr<Zud::Subscription> slot;
  Zud::AsyncReport report(CORE_ENTRY_POINT(), Zud::ViewSpec(), &slot, reader, post_office, Factory());
  EXPECT_EQ(report.Read(consumer, handler), nullptr);
  EXPECT_THAT(handler.Wait(), IsSuccess());
  EXPECT_EQ(post_office.subscribes, 1);
  EXPECT_EQ(post_office.reports, 0);
  EXPECT_NE(slot, nullptr);
  EXPECT_EQ(consumer.taken.size(), 1u);
}

TEST(AsyncReport, NothingReachesThePostOfficeWhenTheReadCannotAllocate) {
  const auto running = std::make_shared<AsyncTest::ScriptedJob>();
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    ScriptedPostOffice post_office;
    post_office.pending = running;
    NumberReader reader;
    ScriptedConsumer consumer({});
    CountingHandler handler;
    Zud::AsyncReport report(CORE_ENTRY_POINT(), Zud::ViewSpec(), reader, post_office, Factory());
    std::shared_ptr<Async::Job> job;
    bool thrown = false;
    {
      TestSupport::FailNthAllocation fail(n);
      try {
        job = report.Read(consumer, handler);
      } catch (const std::bad_alloc&) {
        thrown = true;
      }
      if (!fail.Failed()) {
        EXPECT_FALSE(thrown);
        EXPECT_EQ(job.get(), running.get());
        EXPECT_EQ(post_office.reports, 1);
        post_office.Finish();
        EXPECT_EQ(handler.calls, 1);
        break;
      }
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(post_office.reports, 0);
    EXPECT_EQ(handler.calls, 0);
  }
}

TEST(AsyncReport, UnderASequenceAsynchronizerEachObjectReachesTheReaderInOrder) {
  PlatformStandin::PostOfficeStandin post_office;
  for (unsigned int n = 1; n <= 4; ++n) post_office.Put(Item(n));
  NumberReader reader;
  TestSupport::WaitableHandler handler;
  std::unique_ptr<Async::ActionReader> report =
      std::make_unique<Zud::AsyncReport>(CORE_ENTRY_POINT(), Zud::ViewSpec(), reader, post_office, Factory());
  const auto job = Async::StartSequenceAsynchronizer(report, handler);
  EXPECT_THAT(handler.Wait(), IsSuccess());
  EXPECT_EQ(report, nullptr);
  EXPECT_EQ(reader.numbers, (std::vector<long long>{1, 2, 3, 4}));
}

TEST(AsyncReport, UnderASequenceAsynchronizerAReportFailurePassesThrough) {
  PlatformStandin::PostOfficeStandin post_office;
  post_office.FailNextReport(Common::Error(0x00fc0026, u"too many", COMMON_ERROR_LOCATION()));
  NumberReader reader;
  TestSupport::WaitableHandler handler;
  std::unique_ptr<Async::ActionReader> report =
      std::make_unique<Zud::AsyncReport>(CORE_ENTRY_POINT(), Zud::ViewSpec(), reader, post_office, Factory());
  // Held until the start has returned: a failure that arrives inside it gets the
  // asynchronizer's description over it.
  post_office.HoldRequests();
  const auto job = Async::StartSequenceAsynchronizer(report, handler);
  post_office.ReleaseRequests();
  EXPECT_THAT(handler.Wait(), HasCode(0x00fc0026u));
  EXPECT_TRUE(reader.numbers.empty());
}

}  // namespace
