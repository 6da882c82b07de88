#include "enterprise/common/zud/async_subscription.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/async/error.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "platform/post_office.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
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

// One piece of news: '+' created, '~' changed (object, then change), '-' deleted.
struct News {
  char kind;
  Shared object;
  Shared change;
};

// Delivers its news and its result inside each read, on the calling thread.
class ScriptedSubscription final : public Zud::Subscription {
 public:
  explicit ScriptedSubscription(bool* destroyed = nullptr) : destroyed_(destroyed) {}
  ~ScriptedSubscription() override {
    if (destroyed_ != nullptr) *destroyed_ = true;
  }
  std::shared_ptr<Async::Job> ReadNews(Zud::SubscriptionReader& reader, Async::ActionHandler& handler) override {
    ++reads;
    for (const News& n : news) {
      if (n.kind == '+') reader.ObjectCreated(*n.object);
      if (n.kind == '~') reader.ObjectChanged(*n.object, *n.change);
      if (n.kind == '-') reader.ObjectDeleted(*n.object);
    }
    handler.Completed(result);
    return nullptr;
  }
  std::vector<News> news;
  Common::Error result;
  int reads = 0;

 private:
  bool* destroyed_;
};

enum class Answer { kTake, kRefuse, kLeave };

class ScriptedConsumer final : public Async::ActionConsumer {
 public:
  explicit ScriptedConsumer(std::vector<Answer> script) : script_(std::move(script)) {}
  Common::Error Consume(std::unique_ptr<Async::Action>& action) override {
    const Answer answer = calls < script_.size() ? script_[calls] : Answer::kTake;
    ++calls;
    if (answer == Answer::kTake) taken.push_back(std::move(action));
    return answer == Answer::kRefuse ? Refusal() : Common::Success;
  }
  size_t calls = 0;
  std::vector<std::unique_ptr<Async::Action>> taken;

 private:
  std::vector<Answer> script_;
};

// Records each call as "+N", "~N/M" or "-N" with the units it was given; fails the call whose
// index is `fail_at`.
class RecordingReader final : public Zud::AsyncSubscriptionReader {
 public:
  std::shared_ptr<Async::Job> ObjectCreated(Shared object, Async::ActionHandler& handler) override {
    return Note("+" + std::to_string(NumberOf(*object)), {object}, handler);
  }
  std::shared_ptr<Async::Job> ObjectChanged(Shared object, Shared change, Async::ActionHandler& handler) override {
    return Note("~" + std::to_string(NumberOf(*object)) + "/" + std::to_string(NumberOf(*change)), {object, change},
                handler);
  }
  std::shared_ptr<Async::Job> ObjectDeleted(Shared object, Async::ActionHandler& handler) override {
    return Note("-" + std::to_string(NumberOf(*object)), {object}, handler);
  }
  std::vector<std::string> calls;
  std::vector<std::vector<Shared>> units;
  size_t fail_at = static_cast<size_t>(-1);

 private:
  std::shared_ptr<Async::Job> Note(std::string call, std::vector<Shared> given, Async::ActionHandler& handler) {
    calls.push_back(std::move(call));
    units.push_back(std::move(given));
    handler.Completed(calls.size() - 1 == fail_at ? Refusal() : Common::Success);
    return nullptr;
  }
};

void PerformAll(ScriptedConsumer& consumer) {
  for (auto& action : consumer.taken) {
    TestSupport::WaitableHandler done;
    EXPECT_EQ(action->Perform(done), nullptr);
    EXPECT_THAT(done.Wait(), IsSuccess());
  }
}

TEST(AsyncSubscriptionActionReader, ConsumerAnswersDecideWhatReachesTheReaderAndTheHandler) {
  struct Case {
    const char* name;
    std::vector<News> news;
    Common::Error read_result;
    std::vector<Answer> script;
    size_t consume_calls;
    std::vector<std::string> performed;
    uint32_t code;
  };
  const Common::Error read_failure(0x00fc0026, u"read failed", COMMON_ERROR_LOCATION());
  const std::vector<News> three = {{'+', Item(1), nullptr}, {'~', Item(2), Item(3)}, {'-', Item(4), nullptr}};
  const Case cases[] = {
      {"no pending news", {}, Common::Success, {}, 0, {}, 0},
      {"no pending news, failed read", {}, read_failure, {}, 0, {}, 0x00fc0026},
      {"every news taken, in order", three, Common::Success, {}, 3, {"+1", "~2/3", "-4"}, 0},
      {"first refused", three, Common::Success, {Answer::kRefuse}, 1, {}, 0x00fc0001},
      {"first refused, failed read", three, read_failure, {Answer::kRefuse}, 1, {}, 0x00fc0001},
      {"second refused", three, Common::Success, {Answer::kTake, Answer::kRefuse}, 2, {"+1"}, 0x00fc0001},
      {"success without taking", three, Common::Success, {Answer::kLeave}, 3, {"~2/3", "-4"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedSubscription subscription;
    subscription.news = c.news;
    subscription.result = c.read_result;
    RecordingReader reader;
    ScriptedConsumer consumer(c.script);
    TestSupport::WaitableHandler handler;
    Zud::AsyncSubscriptionImpl::SubscriptionActionReader news(subscription, Factory(), reader);

    EXPECT_EQ(news.Read(consumer, handler), nullptr);
    ASSERT_EQ(handler.Calls(), 1u);
    EXPECT_EQ(consumer.calls, c.consume_calls);
    EXPECT_TRUE(reader.calls.empty()) << "nothing is performed by the read itself";
    const Common::Error result = handler.Wait();
    if (c.code == 0) {
      EXPECT_THAT(result, IsSuccess());
    } else {
      EXPECT_THAT(result, HasCode(c.code));
    }
    if (c.code == 0x00fc0001) {
      EXPECT_THAT(result, TextIs("Async action consumer failed to handle action."));
      EXPECT_STREQ(result.GetLocation().function, "Completed");
      EXPECT_EQ(result.GetLocation().line, 108u);
      EXPECT_EQ(result.GetNumberParameter("TraceLevel"), 1u);
      EXPECT_THAT(result.GetReason(), HasCode(0x00f90005u));
      EXPECT_THAT(result.GetReason(), TextIs("refused"));
    }
    PerformAll(consumer);
    EXPECT_EQ(reader.calls, c.performed);
  }
}

TEST(AsyncSubscriptionActionReader, AChangeGivesBothUnitsAsIndependentCopiesInOrder) {
  ScriptedSubscription subscription;
  const Shared object = Item(7);
  const Shared change = Item(8);
  subscription.news = {{'~', object, change}};
  RecordingReader reader;
  ScriptedConsumer consumer({});
  TestSupport::WaitableHandler handler;
  Zud::AsyncSubscriptionImpl::SubscriptionActionReader news(subscription, Factory(), reader);
  news.Read(consumer, handler);
  // The delivered units go away before the action runs; the copies must not.
  subscription.news.clear();
  const Lyx::View::Unit* const object_address = object.get();
  const Lyx::View::Unit* const change_address = change.get();
  PerformAll(consumer);
  ASSERT_EQ(reader.units.size(), 1u);
  ASSERT_EQ(reader.units[0].size(), 2u);
  EXPECT_NE(reader.units[0][0].get(), object_address);
  EXPECT_NE(reader.units[0][1].get(), change_address);
  EXPECT_NE(reader.units[0][0], reader.units[0][1]);
  EXPECT_EQ(reader.calls, (std::vector<std::string>{"~7/8"}));
}

TEST(AsyncSubscription, EachReadHasItsOwnActionReaderSoAFailureStaysInItsRead) {
  auto handle = std::make_unique<Zud::AsyncSubscription>(Factory());
  auto* subscription = new ScriptedSubscription();
  subscription->news = {{'+', Item(1), nullptr}, {'+', Item(2), nullptr}};
  handle->GetSubscriptionSlot()->reset(subscription);
  RecordingReader reader;
  reader.fail_at = 0;

  TestSupport::WaitableHandler first;
  const auto first_job = handle->ReadNews(reader, first);
  EXPECT_TRUE(Async::ChainHoldsCode(first.Wait(), 0x00f90005u));
  EXPECT_EQ(reader.calls, (std::vector<std::string>{"+1"})) << "the sequence stops at the failed job";

  TestSupport::WaitableHandler second;
  const auto second_job = handle->ReadNews(reader, second);
  EXPECT_THAT(second.Wait(), IsSuccess());
  EXPECT_EQ(reader.calls, (std::vector<std::string>{"+1", "+1", "+2"}));
  EXPECT_EQ(subscription->reads, 2);
}

TEST(AsyncSubscription, DestroyingTheHandleDestroysItsSubscription) {
  bool destroyed = false;
  auto handle = std::make_unique<Zud::AsyncSubscription>(Factory());
  handle->GetSubscriptionSlot()->reset(new ScriptedSubscription(&destroyed));
  EXPECT_FALSE(destroyed);
  handle.reset();
  EXPECT_TRUE(destroyed);
}

TEST(AsyncSubscription, AReadOnAnEmptySlotCompletesWithUndefinedResult) {
  Zud::AsyncSubscription handle(Factory());
  RecordingReader reader;
  TestSupport::WaitableHandler handler;
  EXPECT_EQ(handle.ReadNews(reader, handler), nullptr);
  ASSERT_EQ(handler.Calls(), 1u);
  EXPECT_THAT(handler.Wait(), HasCode(0x00f90001u));
  EXPECT_TRUE(reader.calls.empty());
}

}  // namespace
