// The post office stand-in: reports, subscriptions and their news, failures and cancels.
#include "platform/post_office_standin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit_diff.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/runtime/service_holder.h"
#include "platform/service_provider_standin.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"
#include "tests/support/waitable_handler.h"

namespace {

using namespace LyxTest;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using Unit = std::shared_ptr<const Lyx::View::Unit>;

constexpr std::chrono::seconds kPatience(20);

Unit Share(UnitPtr unit) { return Unit(std::move(unit)); }
Unit Item(unsigned int number, unsigned int group) {
  return Share(Composite(Prop("Number", DWord(number)), Prop("Group", DWord(group))));
}
Zud::ViewSpec Group(unsigned int group) { return Zud::ViewSpec{Share(Composite(Prop("Group", DWord(group)))), nullptr}; }

using Handler = TestSupport::WaitableHandler;

// Records numbers: "+N" created, "~N" changed (with the change's "Number" or "-"), "-N" deleted.
class Log final : public Zud::WrappedReportReader, public Zud::SubscriptionReader {
 public:
  void ReadObject(const Lyx::View::Unit& object) override { entries.push_back(std::to_string(NumberOf(object))); }
  void ObjectCreated(const Lyx::View::Unit& object) override { entries.push_back("+" + std::to_string(NumberOf(object))); }
  void ObjectChanged(const Lyx::View::Unit& object, const Lyx::View::Unit& change) override {
    if (throw_on_change) throw Common::Error(0x00fc0001, u"refused", COMMON_ERROR_LOCATION());
    changes.push_back(&change);
    entries.push_back("~" + std::to_string(NumberOf(object)));
  }
  void ObjectDeleted(const Lyx::View::Unit& object) override { entries.push_back("-" + std::to_string(NumberOf(object))); }
  static long long NumberOf(const Lyx::View::Unit& object) {
    return DWordOf(Lyx::Util::GetProperty(object, "Number").GetValue());
  }
  std::vector<std::string> entries;
  std::vector<const Lyx::View::Unit*> changes;
  bool throw_on_change = false;
};

class PostOfficeStandinTest : public ::testing::Test {
 protected:
  PostOfficeStandinTest() {
    post_office_.SetMatcher([](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) {
      return Lyx::MatchUnit(object, pattern);
    });
    post_office_.SetMerger([](const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
      return Unit(Lyx::Util::Merge(object, change, Factory()));
    });
  }
  // Subscribes `log` to the group; the subscription lands in `slot`.
  void Subscribe(unsigned int group, Log& log, std::unique_ptr<Zud::Subscription>& slot) {
    Handler handler;
    const auto job = post_office_.Subscribe(CORE_ENTRY_POINT(), Group(group), log.GetReportReader(), slot, handler);
    ASSERT_NE(job, nullptr);
    ASSERT_THAT(handler.Wait(), IsSuccess());
    ASSERT_NE(slot, nullptr);
  }

  PlatformStandin::PostOfficeStandin post_office_;
};

TEST_F(PostOfficeStandinTest, ReportHandsTheSelectedObjectsThenCompletes) {
  post_office_.Put(Item(1, 7));
  post_office_.Put(Item(2, 8));
  post_office_.Put(Item(3, 7));
  Log log;
  Handler handler;
  const auto job = post_office_.Report(CORE_ENTRY_POINT(), Group(7), log.GetReportReader(), handler);
  EXPECT_THAT(handler.Wait(), IsSuccess());
  EXPECT_EQ(log.entries, (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(post_office_.ReportCount(), 1u);
  EXPECT_EQ(post_office_.SubscribeCount(), 0u);
}

TEST_F(PostOfficeStandinTest, NewsComeInOrderAndFollowTheView) {
  const Unit first = Item(1, 7);
  const uint64_t first_key = post_office_.Put(first);
  Log log;
  std::unique_ptr<Zud::Subscription> subscription;
  Subscribe(7, log, subscription);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"1"}));

  const uint64_t second_key = post_office_.Put(Item(2, 8));
  const Unit renumbered = Item(10, 7);
  const Unit change = Share(Lyx::Util::Diff(*first, *renumbered, Factory()));
  post_office_.Change(first_key, change);
  post_office_.Change(second_key, Share(Lyx::Util::Diff(*Item(2, 8), *Item(2, 7), Factory())));  // enters
  post_office_.Change(first_key, Share(Lyx::Util::Diff(*renumbered, *Item(10, 9), Factory())));  // leaves
  post_office_.Remove(second_key);
  post_office_.Put(Item(3, 7));
  post_office_.WaitIdle();

  Handler handler;
  const auto job = subscription->ReadNews(log, handler);
  EXPECT_THAT(handler.Wait(), IsSuccess());
  EXPECT_EQ(log.entries, (std::vector<std::string>{"1", "~10", "+2", "-10", "-2", "+3"}));
  ASSERT_EQ(log.changes.size(), 1u);
  EXPECT_EQ(log.changes[0], change.get());
  EXPECT_EQ(post_office_.ReadNewsCount(), 1u);
}

TEST_F(PostOfficeStandinTest, ReadWithoutNewsWaitsForNewsOrACancel) {
  Log log;
  std::unique_ptr<Zud::Subscription> subscription;
  Subscribe(7, log, subscription);

  Handler first;
  const auto first_job = subscription->ReadNews(log, first);
  ASSERT_TRUE(post_office_.WaitForWaitingReads(1, kPatience));
  EXPECT_EQ(first.Calls(), 0u);
  post_office_.Put(Item(4, 7));
  EXPECT_THAT(first.Wait(), IsSuccess());
  EXPECT_EQ(log.entries, (std::vector<std::string>{"+4"}));

  Handler second;
  const auto second_job = subscription->ReadNews(log, second);
  ASSERT_TRUE(post_office_.WaitForWaitingReads(1, kPatience));
  second_job->Cancel();
  EXPECT_THAT(second.Wait(), HasCode(0xF90002u));
  second_job->Cancel();
  post_office_.Put(Item(5, 7));
  post_office_.WaitIdle();
  EXPECT_EQ(second.Calls(), 1u);
  EXPECT_EQ(log.entries.size(), 1u);
}

TEST_F(PostOfficeStandinTest, DeletingTheSubscriptionEndsItsWaitingRead) {
  Log log;
  std::unique_ptr<Zud::Subscription> subscription;
  Subscribe(7, log, subscription);
  Handler handler;
  const auto job = subscription->ReadNews(log, handler);
  ASSERT_TRUE(post_office_.WaitForWaitingReads(1, kPatience));
  EXPECT_EQ(post_office_.LiveSubscriptions(), 1u);
  subscription.reset();
  EXPECT_THAT(handler.Wait(), HasCode(0xF90002u));
  EXPECT_EQ(post_office_.LiveSubscriptions(), 0u);
  post_office_.Put(Item(1, 7));
  post_office_.WaitIdle();
  EXPECT_TRUE(log.entries.empty());
}

TEST_F(PostOfficeStandinTest, FailureSwitchesAndReaderErrorsEndTheirRequest) {
  const Common::Error failure(0x00fc0031, u"no post office", COMMON_ERROR_LOCATION());
  Log log;
  {
    post_office_.FailNextSubscribe(failure);
    std::unique_ptr<Zud::Subscription> slot;
    Handler handler;
    const auto job = post_office_.Subscribe(CORE_ENTRY_POINT(), Group(7), log.GetReportReader(), slot, handler);
    EXPECT_THAT(handler.Wait(), HasCode(0x00fc0031u));
    EXPECT_EQ(slot, nullptr);
  }
  {
    post_office_.FailNextReport(failure);
    Handler handler;
    const auto job = post_office_.Report(CORE_ENTRY_POINT(), Group(7), log.GetReportReader(), handler);
    EXPECT_THAT(handler.Wait(), HasCode(0x00fc0031u));
  }
  std::unique_ptr<Zud::Subscription> subscription;
  Subscribe(7, log, subscription);
  {
    post_office_.FailNextReadNews(failure);
    Handler handler;
    const auto job = subscription->ReadNews(log, handler);
    EXPECT_THAT(handler.Wait(), HasCode(0x00fc0031u));
  }
  {
    const Unit item = Item(1, 7);
    const uint64_t key = post_office_.Put(item);
    post_office_.Change(key, Share(Lyx::Util::Diff(*item, *Item(2, 7), Factory())));
    post_office_.WaitIdle();
    log.throw_on_change = true;
    Handler handler;
    const auto job = subscription->ReadNews(log, handler);
    EXPECT_THAT(handler.Wait(), HasCode(0x00fc0001u));
  }
  EXPECT_TRUE(log.entries.size() == 1 && log.entries[0] == "+1");
  EXPECT_EQ(post_office_.SubscribeCount(), 2u);
  EXPECT_EQ(post_office_.ReportCount(), 1u);
  EXPECT_EQ(post_office_.ReadNewsCount(), 2u);
}

TEST_F(PostOfficeStandinTest, IsReachedAsTheHostsService272) {
  PlatformStandin::ComponentStandin component;
  component.Offer<Zud::PostOffice>(&post_office_);
  PlatformStandin::ServiceProviderStandin provider;
  provider.Register(272, &component);
  const Runtime::ServiceHolder services(&provider);
  EXPECT_EQ(&services.GetPostOffice(), &post_office_);
}

}  // namespace
