// The batched unregister by pattern over the store stand-in, its work done on its thread and
// inline, and the count arithmetic.
#include "enterprise/common/zud/unregister_by_pattern.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "enterprise/common/async/adaptors.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/zud/synchronous_data_store.h"
#include "platform/post_office_standin.h"
#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using Shared = std::shared_ptr<const Lyx::View::Unit>;
using Store = PlatformStandin::PostOfficeStandin;

TEST(UnregisterCounts, ArithmeticOnUnsignedCounts) {
  struct Case {
    uint32_t a, b, c;
    uint32_t remaining, sum;
    bool less;
  };
  // (total a, processed b, batch c): RemainingBatch(a, b, c), AddCounts(a, b), IsLess(a, b).
  const Case cases[] = {
      {250, 0, 100, 100, 250, false},
      {250, 200, 100, 50, 450, false},
      {0, 0, 100, 0, 0, false},
      {100, 300, 100, 100, 400, true},  // processed past the total: the difference wraps
      {5, 7, 100, 100, 12, true},
      {0xFFFFFFFE, 1, 100, 100, 0xFFFFFFFF, false},
      {0x80000000, 0x80000000, 0x80000000, 0, 0xFFFFFFFF, false},
      {4294967201u, 100, 100, 100, 0xFFFFFFFF, false},
      {0xFFFFFFFF, 0xFFFFFFFF, 1, 0, 0xFFFFFFFF, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.c);
    EXPECT_EQ(Zud::RemainingBatch(c.a, c.b, c.c), c.remaining);
    EXPECT_EQ(Zud::AddCounts(c.a, c.b), c.sum);
    EXPECT_EQ(Zud::IsLess(c.a, c.b), c.less);
  }
  EXPECT_EQ(Zud::SmallerCount(120, 50), 50u);
  EXPECT_EQ(Zud::SmallerCount(50, 120), 50u);
  EXPECT_EQ(Zud::SmallerCount(7, 7), 7u);
}

TEST(UnregisterRequest, DefaultsAndTheViewsItBuilds) {
  const Shared pattern(Composite(Prop("Group", DWord(7))));
  Zud::UnregisterByPatternRequest request(Core::EntryPoint(0x4400000000000011ull, "caller.cpp", 17), pattern);
  EXPECT_EQ(request.entry.id, 0x4400000000000011ull);
  EXPECT_EQ(request.view.pattern, pattern);
  EXPECT_EQ(request.view.options, nullptr);
  EXPECT_EQ(request.limit, 0xFFFFFFFFu);
  EXPECT_FALSE(request.sort_by_time_stamp);
  EXPECT_TRUE(request.second_flag);
  EXPECT_EQ(request.batch_size, 100u);
  EXPECT_EQ(request.progress, nullptr);

  const Zud::ViewSpec plain = Zud::BuildRequestView(request, Factory());
  EXPECT_EQ(plain.pattern, pattern);
  EXPECT_EQ(plain.options, nullptr);

  request.limit = 50;
  request.sort_by_time_stamp = true;
  const Zud::ViewSpec built = Zud::BuildRequestView(request, Factory());
  EXPECT_EQ(built.pattern, pattern);
  ASSERT_NE(built.options, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(
      *built.options,
      *Composite(Prop("LimitOptions", DWord(50)),
                 Prop("SortingOptions", Array(Composite(Prop("ZudTimeStamp", WithTrait(SQWord(0), "Ascending ", Nil()))))))));
  EXPECT_NE(Zud::BuildRequestView(request, Factory()).options, built.options);
  EXPECT_EQ(request.view.options, nullptr);
}

class RecordingProgress final : public Zud::ProgressCallback {
 public:
  void ReportProgress(uint32_t processed) override {
    std::lock_guard<std::mutex> hold(mutex_);
    values_.push_back(processed);
  }
  std::vector<uint32_t> Values() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return values_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<uint32_t> values_;
};

// {"ID": id marked "PrimaryKey", "Group": group}, of the class "Item".
Shared Item(unsigned int id, unsigned int group) {
  return Shared(WithTrait(Composite(Prop("ID", WithTrait(DWord(id), "PrimaryKey", Nil())), Prop("Group", DWord(group))),
                          "Is", Str(u"Item")));
}

long long LimitOf(const Lyx::View::Unit& operation) {
  const Lyx::View::Property* options = Lyx::Util::FindProperty(operation, "Options");
  if (options == nullptr) return -1;
  const Lyx::View::Property* limit = Lyx::Util::FindProperty(options->GetValue(), "LimitOptions");
  return limit == nullptr ? -1 : DWordOf(limit->GetValue());
}

std::vector<std::u16string> TypesOf(const Lyx::View::Unit& operation) {
  struct Collect final : Lyx::ItemProcessor<const Lyx::View::Trait> {
    bool Process(const Lyx::View::Trait& trait) override {
      const Common::String* text = Lyx::Util::GetValueOr<Common::String>(trait.GetValue(), nullptr);
      types.push_back(text == nullptr ? u"?" : std::u16string(*text));
      return false;
    }
    std::vector<std::u16string> types;
  } collect;
  operation.GetTraits().ForEachNamed("Type", collect);
  return collect.types;
}

class UnregisterByPatternTest : public ::testing::TestWithParam<bool> {
 protected:
  UnregisterByPatternTest() {
    store_.SetInline(GetParam());
    store_.SetMatcher([](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) {
      return Lyx::MatchUnit(object, pattern);
    });
  }
  // `count` items of group 7 and three of group 8.
  void PutItems(unsigned int count) {
    for (unsigned int i = 1; i <= count; ++i) store_.Put(Item(i, 7));
    for (unsigned int i = 1; i <= 3; ++i) store_.Put(Item(10000 + i, 8));
  }
  size_t Left(unsigned int group) {
    store_.WaitIdle();
    size_t left = 0;
    for (const Shared& object : store_.Objects()) left += Lyx::MatchUnit(*object, *GroupPattern(group)) ? 1 : 0;
    return left;
  }
  static Shared GroupPattern(unsigned int group) {
    return Shared(WithTrait(Composite(Prop("Group", DWord(group))), "Is", Str(u"Item")));
  }
  Common::Error Run(const Zud::UnregisterByPatternRequest& request) {
    auto start = [&](Async::ActionHandler& handler) {
      return Zud::RunUnregisterByPattern(request, store_, store_, Factory(), handler);
    };
    Async::ActionRefAdaptor<decltype(start)> action(start);
    return Zud::PerformAndWait(action);
  }

  Store store_;
};

INSTANTIATE_TEST_SUITE_P(Store, UnregisterByPatternTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Inline" : "Threaded"; });

TEST_P(UnregisterByPatternTest, RemovesTheMatchingObjectsInBatches) {
  struct Case {
    unsigned int matching;
    uint32_t limit;
    std::vector<long long> limits;
    std::vector<uint32_t> progress;
    size_t left;
  };
  const Case cases[] = {
      {0, 0xFFFFFFFF, {}, {}, 0},
      {1, 0xFFFFFFFF, {1}, {1}, 0},
      {100, 0xFFFFFFFF, {100}, {100}, 0},
      {250, 0xFFFFFFFF, {100, 100, 100}, {100, 200, 300}, 0},
      {120, 50, {50}, {50}, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.matching << " matching, limit " << c.limit);
    Store& store = store_;
    const size_t registered_before = store.Registered().size();
    const size_t reports_before = store.ReportCount();
    PutItems(c.matching);
    const Shared pattern = GroupPattern(7);
    Zud::UnregisterByPatternRequest request(CORE_ENTRY_POINT(), pattern);
    request.limit = c.limit;
    auto progress = std::make_shared<RecordingProgress>();
    request.progress = progress;
    EXPECT_THAT(Run(request), IsSuccess());

    EXPECT_EQ(store.ReportCount() - reports_before, 1u);
    const Zud::ViewSpec count_view = store.ReportViews().back();
    EXPECT_EQ(count_view.pattern, pattern);
    ASSERT_NE(count_view.options, nullptr);
    const Lyx::View::Property* count_limit = Lyx::Util::FindProperty(*count_view.options, "LimitOptions");
    if (c.limit == 0xFFFFFFFF) {
      EXPECT_EQ(count_limit, nullptr);
    } else {
      ASSERT_NE(count_limit, nullptr);
      EXPECT_EQ(DWordOf(count_limit->GetValue()), c.limit);
    }
    const std::vector<Shared> registered = store.Registered();
    std::vector<long long> limits;
    for (size_t i = registered_before; i < registered.size(); ++i) limits.push_back(LimitOf(*registered[i]));
    EXPECT_EQ(limits, c.limits);
    EXPECT_EQ(progress->Values(), c.progress);
    EXPECT_EQ(Left(7), c.left);
    EXPECT_EQ(Left(8), 3u);
    // The next case starts from an empty store.
    Zud::UnregisterByPatternRequest clear(CORE_ENTRY_POINT(), nullptr);
    ASSERT_THAT(Run(clear), IsSuccess());
    ASSERT_EQ(Left(7) + Left(8), 0u);
  }
}

TEST_P(UnregisterByPatternTest, WithoutCallbackAndNoMatchOneCountAndNothingRegistered) {
  PutItems(0);
  Zud::UnregisterByPatternRequest request(CORE_ENTRY_POINT(), GroupPattern(7));
  EXPECT_THAT(Run(request), IsSuccess());
  EXPECT_EQ(store_.ReportCount(), 1u);
  EXPECT_EQ(store_.RegisterCount(), 0u);
  EXPECT_EQ(Left(8), 3u);
}

TEST_P(UnregisterByPatternTest, EveryRegisteredUnitCarriesThePatternTheBatchTypesAndItsOwnId) {
  PutItems(250);
  UnitPtr pattern = Composite(Prop("Group", DWord(7)));
  for (const char16_t* type : {u"B", u"A", u"B"}) pattern = WithTrait(std::move(pattern), "Is", Str(type));
  const Shared shared_pattern(std::move(pattern));
  // The pattern's "Is" values select nothing of class "Item": the store removes nothing, so
  // the three passes look only at what is registered.
  Zud::UnregisterByPatternRequest request(CORE_ENTRY_POINT(), shared_pattern);
  EXPECT_THAT(Run(request), IsSuccess());
  EXPECT_EQ(store_.ReportCount(), 1u);
  ASSERT_EQ(store_.Registered().size(), 0u);

  store_.SetCounterAnswer(std::vector<std::optional<unsigned int>>{250u});
  EXPECT_THAT(Run(request), IsSuccess());
  const std::vector<Shared> registered = store_.Registered();
  ASSERT_EQ(registered.size(), 3u);
  std::set<std::string> ids;
  for (const Shared& unit : registered) {
    EXPECT_TRUE(Lyx::Util::HasTraitWithValue(*unit, "Is", u"Zud::Operation::DeleteByPattern"));
    EXPECT_TRUE(Lyx::Util::UnitsEqual(Lyx::Util::GetProperty(*unit, "Pattern").GetValue(), *shared_pattern));
    EXPECT_EQ(LimitOf(*unit), 100);
    EXPECT_EQ(TypesOf(*unit), (std::vector<std::u16string>{u"A", u"B"}));
    const Common::Guid* id = Lyx::Util::GetValueOr<Common::Guid>(Lyx::Util::GetProperty(*unit, "ID").GetValue(), nullptr);
    ASSERT_NE(id, nullptr);
    EXPECT_NE(*id, Common::Guid());
    ids.insert(id->ToString());
  }
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_EQ(Left(7), 250u);
}

TEST_P(UnregisterByPatternTest, TheSecondRegistrationFailingEndsTheRunWithItsError) {
  PutItems(250);
  const Common::Error refusal = AsyncTest::Failure(0x0149000c);
  store_.FailNth(Store::RequestKind::kRegister, 2, refusal);
  auto progress = std::make_shared<RecordingProgress>();
  Zud::UnregisterByPatternRequest request(CORE_ENTRY_POINT(), GroupPattern(7));
  request.progress = progress;
  AsyncTest::RecordingHandler handler;
  std::shared_ptr<Async::Job> job = Zud::RunUnregisterByPattern(request, store_, store_, Factory(), handler);
  store_.WaitIdle();
  ASSERT_EQ(handler.calls.load(), 1);
  EXPECT_THAT(handler.Last(), AsyncTest::Holds(0x0149000cu));
  if (!GetParam()) {
    EXPECT_THAT(handler.Last(), HasCode(0x0149000cu));
  }
  EXPECT_EQ(store_.RegisterCount(), 2u);
  EXPECT_EQ(progress->Values(), (std::vector<uint32_t>{100}));
  EXPECT_EQ(Left(7), 150u);
  EXPECT_EQ(Left(8), 3u);
}

// Removes objects from the store when the first registration arrives, that is after the
// count, then forwards every request to the store.
class RemovingRegistry final : public Zud::ObjectRegistry {
 public:
  RemovingRegistry(Store& store, std::vector<uint64_t> victims) : store_(store), victims_(std::move(victims)) {}
  std::shared_ptr<Async::Job> Register(const Lyx::View::Unit& object, Async::ActionHandler& handler) override {
    for (uint64_t id : victims_) store_.Remove(id);
    victims_.clear();
    return store_.Register(object, handler);
  }
  void Reserved() override {}
  std::shared_ptr<Async::Job> Update(const Lyx::View::Unit& key, const Lyx::View::Unit& change,
                                     Async::ActionHandler& handler) override {
    return store_.Update(key, change, handler);
  }

 private:
  Store& store_;
  std::vector<uint64_t> victims_;
};

TEST_P(UnregisterByPatternTest, ObjectsRemovedByAnotherAfterTheCountChangeNoPass) {
  std::vector<uint64_t> victims;
  for (unsigned int i = 1; i <= 250; ++i) {
    const uint64_t id = store_.Put(Item(i, 7));
    if (i <= 180) victims.push_back(id);
  }
  RemovingRegistry registry(store_, std::move(victims));
  auto progress = std::make_shared<RecordingProgress>();
  Zud::UnregisterByPatternRequest request(CORE_ENTRY_POINT(), GroupPattern(7));
  request.progress = progress;
  auto start = [&](Async::ActionHandler& handler) {
    return Zud::RunUnregisterByPattern(request, store_, registry, Factory(), handler);
  };
  Async::ActionRefAdaptor<decltype(start)> action(start);
  EXPECT_THAT(Zud::PerformAndWait(action), IsSuccess());
  EXPECT_EQ(store_.ReportCount(), 1u);
  EXPECT_EQ(store_.RegisterCount(), 3u);
  EXPECT_EQ(progress->Values(), (std::vector<uint32_t>{100, 200, 300}));
  EXPECT_EQ(Left(7), 0u);
}

TEST_P(UnregisterByPatternTest, APassCountAtTheTopOfTheRangeEndsAfterTwoBatches) {
  PutItems(3);
  store_.SetCounterAnswer(std::vector<std::optional<unsigned int>>{0xFFFFFFFFu});
  // A wrapped processed count would register a third batch: it fails, so the run ends.
  store_.FailNth(Store::RequestKind::kRegister, 3, AsyncTest::Failure(0x0149000d));
  auto progress = std::make_shared<RecordingProgress>();
  Zud::UnregisterByPatternRequest request(CORE_ENTRY_POINT(), GroupPattern(7));
  request.batch_size = 0x80000000;
  request.progress = progress;
  EXPECT_THAT(Run(request), IsSuccess());
  const std::vector<Shared> registered = store_.Registered();
  ASSERT_EQ(registered.size(), 2u);
  EXPECT_EQ(LimitOf(*registered[0]), 0x80000000);
  EXPECT_EQ(LimitOf(*registered[1]), 0x80000000);
  EXPECT_EQ(progress->Values(), (std::vector<uint32_t>{0x80000000u, 0xFFFFFFFFu}));
  EXPECT_EQ(Left(7), 0u);
}

// A batch of 0 would never reach the count: it is refused with the argument error before
// anything reaches the store. (Were it taken, the third registration fails and ends the run.)
TEST_P(UnregisterByPatternTest, ABatchSizeOfZeroIsRefused) {
  for (const unsigned int matching : {0u, 5u}) {
    SCOPED_TRACE(matching);
    PutItems(matching);
    const size_t reports = store_.ReportCount();
    const size_t registrations = store_.RegisterCount();
    store_.FailNth(Store::RequestKind::kRegister, registrations + 3, AsyncTest::Failure(0x0149000d));
    auto progress = std::make_shared<RecordingProgress>();
    Zud::UnregisterByPatternRequest request(CORE_ENTRY_POINT(), GroupPattern(7));
    request.batch_size = 0;
    request.progress = progress;
    EXPECT_THAT(Run(request), HasCode(0xfa0001u));
    EXPECT_EQ(store_.ReportCount(), reports);
    EXPECT_EQ(store_.RegisterCount(), registrations);
    EXPECT_TRUE(progress->Values().empty());
    EXPECT_EQ(Left(7), matching);
  }
}

}  // namespace
