#include "enterprise/common/vum/replica/event_processor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/vum/history/activity.h"
#include "enterprise/common/vum/replica/blocking_queue.h"
#include "enterprise/common/vum/replica/event_provider.h"
#include "tests/enterprise/common/vum/replica/replica_test_support.h"
#include "tests/support/error_matchers.h"
#include "tests/support/trace_recorder.h"

namespace {

using ReplicaTest::Factory;
using ReplicaTest::Id;
using ReplicaTest::RecordingListener;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using TestSupport::TextContains;
using TestSupport::TextIs;

Common::Error Failure(uint32_t code) {
  return Common::Error(code, u"failed", COMMON_ERROR_LOCATION_AT(0x1000, "Test", 1));
}

Common::Error Chain(uint32_t head, uint32_t inner) {
  Common::Error error = Failure(head);
  error.SetReason(Failure(inner));
  return error;
}

std::unique_ptr<Lyx::Construction::Unit> ErrorUnit(const Common::Error& error) { return Factory().CreateError(error); }

std::unique_ptr<Lyx::Construction::Unit> Progress(uint32_t current, uint32_t total) {
  std::unique_ptr<Lyx::Construction::Unit> unit = Factory().CreateComposite();
  Lyx::Util::AddProperty(*unit, "Current", Factory().CreateDWord(current), Factory());
  Lyx::Util::AddProperty(*unit, "Total", Factory().CreateDWord(total), Factory());
  return unit;
}

uint32_t Dword(const Lyx::View::Unit& unit, const Lyx::StaticName& name) {
  return Lyx::Util::GetValue<unsigned int>(Lyx::Util::GetProperty(unit, name).GetValue());
}

Vum::History::Plain::Activity Record(const Common::Guid& id, const char16_t* name) {
  std::unique_ptr<Lyx::Construction::Unit> unit = Factory().CreateComposite();
  Lyx::Util::AddProperty(*unit, "ID", Factory().CreateGuid(id), Factory());
  Lyx::Util::AddProperty(*unit, "Name", Factory().CreateString(name), Factory());
  return Vum::History::Plain::Activity(Lyx::PlainObjectData(std::move(unit), Factory()));
}

// Returns the given bottleneck unless it says "hide", which becomes nil.
class HidingConverter final : public Vum::BottleneckConverter {
 public:
  std::shared_ptr<const Lyx::View::Unit> Convert(const Common::Guid&, const Lyx::View::Unit& bottleneck) override {
    const auto* text = Lyx::Util::GetValue<Common::String>(bottleneck);
    if (*text == u"hide") return Factory().CreateNil();
    return Factory().CreateString(*text + u" (seen)");
  }
};

// A queue, the provider feeding it and a processor over it, as a replica wires them.
struct Wiring {
  explicit Wiring(std::shared_ptr<const Lyx::View::Unit> own_progress = nullptr,
                  std::shared_ptr<Vum::BottleneckConverter> converter = nullptr)
      : queue(std::make_shared<Vum::BlockingQueue>()),
        provider(queue, Factory()),
        processor(queue, listener, 20, 60, 100, 1, std::move(own_progress), Factory(), std::move(converter)) {}

  void Finish(const Common::Error& reason) {
    std::unique_ptr<Vum::ActivityEvent> marker = std::make_unique<Vum::FinishMarker>(&processor, reason);
    queue->Push(marker);
  }
  bool QueueEmpty() {
    std::shared_ptr<Vum::ActivityEvent> left;
    return !queue->TryPop(left);
  }

  RecordingListener listener;
  std::shared_ptr<Vum::BlockingQueue> queue;
  Vum::EventProvider provider;
  Vum::EventProcessor processor;
};

TEST(EventProcessor, NothingFailedIsSuccessAndLaterMarkersStayQueued) {
  Wiring wiring;
  wiring.provider.OnStarted(Id(1));
  wiring.provider.OnCompletionResult(Id(1), *ErrorUnit(Common::Error()));
  wiring.Finish(Common::Error());
  wiring.Finish(Failure(0x01350077));

  EXPECT_THAT(wiring.processor.Process(), IsSuccess());
  EXPECT_THAT(wiring.listener.Operations(), testing::ElementsAre("OnStarted", "OnCompletionResult"));
  EXPECT_FALSE(wiring.QueueEmpty());
  EXPECT_THAT(wiring.processor.Process(), IsSuccess());  // finished: returns at once
}

TEST(EventProcessor, CancellationAnywhereInTheReasonIsNoFailure) {
  Wiring wiring;
  Common::Error reason = Failure(0x01350077);
  reason.SetReason(Chain(0x01350078, 0xF90002));
  wiring.Finish(reason);
  EXPECT_THAT(wiring.processor.Process(), IsSuccess());
}

TEST(EventProcessor, OneFailureIsReturnedItself) {
  Wiring wiring;
  const Common::Error failure = Chain(0x01350077, 0x00fc0001);
  wiring.provider.OnCompletionResult(Id(1), *ErrorUnit(failure));
  wiring.Finish(Common::Error());

  const Common::Error outcome = wiring.processor.Process();
  EXPECT_THAT(outcome, HasCode(0x01350077u));
  EXPECT_THAT(outcome.GetReason(), HasCode(0x00fc0001u));
  EXPECT_THAT(outcome, TextIs("failed"));
}

TEST(EventProcessor, ErrorNoticeFinishesWithItsError) {
  Wiring wiring;
  wiring.provider.OnError(Failure(0x00fc0031));
  wiring.provider.OnStarted(Id(1));

  EXPECT_THAT(wiring.processor.Process(), HasCode(0x00fc0031u));
  EXPECT_THAT(wiring.listener.Operations(), testing::ElementsAre("OnError"));
  EXPECT_FALSE(wiring.QueueEmpty());
}

struct TwoFailures {
  const char* name;
  Common::Error first;
  Common::Error second;
  uint32_t reason_code;
};

TEST(EventProcessor, TwoFailuresMakeACumulativeError) {
  const TwoFailures cases[] = {
      {"the first", Failure(0x01350061), Failure(0x01350062), 0x01350061},
      {"a pass-through second", Failure(0x01350061), Chain(0x01350062, 0x01350046), 0x01350062},
      {"a window-cancel second", Failure(0x01350061), Chain(0x01350062, 0x0135004C), 0x01350062},
      {"after an invalid event", Failure(0x01350001), Failure(0x01350062), 0x01350062},
  };
  for (const TwoFailures& c : cases) {
    SCOPED_TRACE(c.name);
    TestSupport::TraceRecorder traces;
    Wiring wiring;
    wiring.provider.OnCompletionResult(Id(1), *ErrorUnit(c.first));
    wiring.provider.OnCompletionResult(Id(2), *ErrorUnit(c.second));
    wiring.Finish(Common::Error());

    const Common::Error outcome = wiring.processor.Process();
    EXPECT_THAT(outcome, HasCode(0x01350035u));
    EXPECT_EQ(outcome.GetNumberParameter("FailCount"), 2u);
    EXPECT_STREQ(outcome.GetParameterNames(), "FailCount,$module");
    EXPECT_THAT(outcome, TextIs("2 of the followed activities failed."));
    EXPECT_THAT(outcome.GetReason(), HasCode(c.reason_code));
    EXPECT_EQ(outcome.GetLocation().function, std::string("CreateCumulativeError"));

    std::vector<uint32_t> level4;
    for (const auto& traced : traces.Errors()) {
      if (traced.level == 4) level4.push_back(traced.error.GetCode());
    }
    EXPECT_THAT(level4, testing::ElementsAre(c.first.GetCode(), c.second.GetCode()));
  }
}

TEST(EventProcessor, FinishReasonCountsAsAFailureWithoutSource) {
  Wiring wiring;
  wiring.provider.OnCompletionResult(Id(1), *ErrorUnit(Failure(0x01350061)));
  wiring.Finish(Failure(0x01350063));
  const Common::Error outcome = wiring.processor.Process();
  EXPECT_THAT(outcome, HasCode(0x01350035u));
  EXPECT_EQ(outcome.GetNumberParameter("FailCount"), 2u);
  EXPECT_THAT(outcome.GetReason(), HasCode(0x01350061u));
}

TEST(EventProcessor, OwnProgressPassesUnchangedOtherProgressIsScaled) {
  std::shared_ptr<Lyx::Construction::Unit> pattern = Factory().CreateComposite();
  Lyx::Util::AddProperty(*pattern, "Name", Factory().CreateString(u"mine"), Factory());
  Wiring wiring(pattern);
  wiring.provider.OnActivity(Record(Id(1), u"mine"));
  wiring.provider.OnActivity(Record(Id(2), u"other"));
  wiring.provider.OnProgress(Id(1), *Progress(50, 100));
  wiring.provider.OnProgress(Id(2), *Progress(50, 100));
  wiring.Finish(Common::Error());

  EXPECT_THAT(wiring.processor.Process(), IsSuccess());
  const auto calls = wiring.listener.Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].operation, "OnActivity");
  EXPECT_EQ(Dword(*calls[2].unit, "Current"), 50u);
  EXPECT_EQ(Dword(*calls[2].unit, "Total"), 100u);
  EXPECT_EQ(calls[3].activity, Id(2));
  EXPECT_EQ(Dword(*calls[3].unit, "Current"), 40u);  // [20, 60]: 20 + 40 x 50 / 100
}

TEST(EventProcessor, BottlenecksWithoutAndWithAConverter) {
  struct Case {
    const char* name;
    bool converter;
    std::vector<std::u16string> shown;
  };
  const Case cases[] = {{"none", false, {u"disk", u"hide"}}, {"hiding", true, {u"disk (seen)"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wiring wiring(nullptr, c.converter ? std::make_shared<HidingConverter>() : nullptr);
    wiring.provider.OnBottleneck(Id(1), *Factory().CreateNil());
    wiring.provider.OnBottleneck(Id(1), *Factory().CreateString(u"disk"));
    wiring.provider.OnBottleneck(Id(1), *Factory().CreateString(u"hide"));
    wiring.Finish(Common::Error());
    EXPECT_THAT(wiring.processor.Process(), IsSuccess());
    std::vector<std::u16string> shown;
    for (const auto& call : wiring.listener.Calls()) shown.push_back(*Lyx::Util::GetValue<Common::String>(*call.unit));
    EXPECT_EQ(shown, c.shown);
  }
}

TEST(EventProcessor, ForwardsTheRestAndDropsDeletions) {
  Wiring wiring;
  wiring.provider.OnStarted(Id(1));
  wiring.provider.OnResult(Id(1), *Factory().CreateDWord(7));
  wiring.provider.OnEscalation(Id(1), *Factory().CreateString(u"issue"));
  wiring.provider.OnEscalationSolution(Id(1), *Factory().CreateString(u"answer"));
  wiring.provider.OnDeleted(Id(1));
  wiring.provider.OnCompleted(Id(1));
  wiring.Finish(Common::Error());

  EXPECT_THAT(wiring.processor.Process(), IsSuccess());
  EXPECT_THAT(wiring.listener.Operations(),
              testing::ElementsAre("OnStarted", "OnResult", "OnEscalation", "OnEscalationSolution", "OnCompleted"));
  EXPECT_EQ(Lyx::Util::GetValue<unsigned int>(*wiring.listener.Calls()[1].unit), 7u);
}

TEST(EventProcessor, CompletionResultOfAnotherKindIsTracedAndSkipped) {
  TestSupport::TraceRecorder traces;
  Wiring wiring;
  wiring.provider.OnCompletionResult(Id(1), *Factory().CreateString(u"not an error"));
  wiring.provider.OnCompleted(Id(1));
  wiring.Finish(Common::Error());

  EXPECT_THAT(wiring.processor.Process(), IsSuccess());
  EXPECT_THAT(wiring.listener.Operations(), testing::ElementsAre("OnCompleted"));
  const auto traced = traces.Errors();
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0].level, 1u);
  EXPECT_THAT(traced[0].error, HasCode(0xfa000au));
}

// Throws a Common::Error on OnStarted and another exception on OnCompleted.
class ThrowingListener final : public Runtime::NullActivityListener {
 public:
  void OnStarted(const Common::Guid&) override { throw Failure(0x01350066); }
  void OnCompleted(const Common::Guid&) override { throw std::logic_error("listener broke"); }
  void OnResult(const Common::Guid&, const Lyx::View::Unit&) override { ++results; }
  int results = 0;
};

TEST(EventProcessor, ListenerErrorsAreSkippedOtherExceptionsLeave) {
  TestSupport::TraceRecorder traces;
  ThrowingListener listener;
  auto queue = std::make_shared<Vum::BlockingQueue>();
  Vum::EventProvider provider(queue, Factory());
  Vum::EventProcessor processor(queue, listener, 0, 100, 100, 1, nullptr, Factory(), nullptr);
  provider.OnStarted(Id(1));
  provider.OnResult(Id(1), *Factory().CreateNil());
  provider.OnCompleted(Id(1));

  EXPECT_THROW((void)processor.Process(), std::logic_error);
  EXPECT_EQ(listener.results, 1);
  const auto traced = traces.Errors();
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0].level, 1u);
  EXPECT_THAT(traced[0].error, HasCode(0x01350066u));
}

TEST(EventProcessor, EmptyEventIsInvalidBehavior) {
  Wiring wiring;
  std::unique_ptr<Vum::ActivityEvent> nothing;
  wiring.queue->Push(nothing);
  const Common::Error outcome = wiring.processor.Process();
  EXPECT_THAT(outcome, HasCode(0x01350001u));
  EXPECT_THAT(outcome, TextIs("Invalid behavior!"));
  EXPECT_EQ(outcome.GetLocation().function, std::string("Process"));
}

TEST(EventProcessor, FailureItemWithoutErrorValue) {
  const Common::Error value = Vum::GetErrorValue(*Factory().CreateComposite());
  EXPECT_THAT(value, HasCode(0x01350027u));
  EXPECT_THAT(value, TextIs("A failure of a followed activity holds no error value."));
  EXPECT_EQ(value.GetLocation().function, std::string("GetErrorValue"));
}

}  // namespace
