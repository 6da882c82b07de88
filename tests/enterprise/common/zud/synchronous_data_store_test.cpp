// Blocking reads over the post office stand-in, its work done on its thread and inline.
#include "enterprise/common/zud/synchronous_data_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_match.h"
#include "platform/post_office_standin.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using TestSupport::HasCode;
using TestSupport::TextIs;
using Shared = std::shared_ptr<const Lyx::View::Unit>;

const char16_t kTooMany[] = u"The view selected more than one object where at most one was expected.";

Shared Object(unsigned int state, unsigned int number) {
  return Shared(Composite(Prop("State", DWord(state)), Prop("Number", DWord(number))));
}
Shared StatePattern(unsigned int state) { return Shared(Composite(Prop("State", DWord(state)))); }
long long Field(const Lyx::View::Unit& object, const Lyx::StaticName& name) {
  return DWordOf(Lyx::Util::GetProperty(object, name).GetValue());
}

class Counter final : public Zud::ReportReader {
 public:
  void ReadObject(const Lyx::View::Unit&) override { ++count; }
  std::atomic<int> count{0};
};

class SynchronousDataStoreTest : public ::testing::TestWithParam<bool> {
 protected:
  SynchronousDataStoreTest() {
    post_office_.SetInline(GetParam());
    post_office_.SetMatcher([](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) {
      return Lyx::MatchUnit(object, pattern);
    });
  }
  PlatformStandin::PostOfficeStandin post_office_;
  Zud::ServiceHolder holder_{&post_office_, &Factory()};
};

INSTANTIATE_TEST_SUITE_P(Store, SynchronousDataStoreTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Inline" : "Threaded"; });

TEST_P(SynchronousDataStoreTest, ReadSingleOrNoneOfNoObjectIsEmpty) {
  post_office_.Put(Object(1, 1));
  EXPECT_EQ(Zud::ReadSingleOrNone(holder_, CORE_ENTRY_POINT(), Zud::ViewSpec(StatePattern(5), nullptr)), nullptr);
}

TEST_P(SynchronousDataStoreTest, ReadSingleOrNoneOfOneObjectIsACopyThatOutlivesTheStoresChange) {
  post_office_.Put(Object(1, 1));
  const uint64_t id = post_office_.Put(Object(5, 2));
  std::unique_ptr<Lyx::Construction::Unit> found =
      Zud::ReadSingleOrNone(holder_, CORE_ENTRY_POINT(), Zud::ViewSpec(StatePattern(5), nullptr));
  ASSERT_NE(found, nullptr);
  post_office_.Change(id, Shared(Composite(Prop("Number", DWord(9)))));
  post_office_.Remove(id);
  post_office_.WaitIdle();
  EXPECT_TRUE(post_office_.Objects().size() == 1u);
  EXPECT_EQ(Field(*found, "State"), 5);
  EXPECT_EQ(Field(*found, "Number"), 2);
}

TEST_P(SynchronousDataStoreTest, ReadSingleOrNoneOfThreeObjectsThrowsMoreThanOne) {
  struct Case {
    const char* name;
    Shared options;
    std::u16string details;
  };
  const Case cases[] = {
      {"no options", nullptr, u"\nPattern:  Root (Composite)\n   State (j) = 5\n\nOptions: "},
      {"options", Shared(Composite(Prop("Tag", DWord(1)))),
       u"\nPattern:  Root (Composite)\n   State (j) = 5\n\nOptions:  Root (Composite)\n   Tag (j) = 1\n"},
  };
  for (unsigned int n = 1; n <= 3; ++n) post_office_.Put(Object(5, n));
  post_office_.Put(Object(4, 4));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Core::EntryPoint entry(0x1234500000000077ull, "caller.cpp", 77);
    try {
      Zud::ReadSingleOrNone(holder_, entry, Zud::ViewSpec(StatePattern(5), c.options));
      ADD_FAILURE() << "nothing thrown";
    } catch (const Common::Error& e) {
      const std::u16string text = kTooMany + c.details;
      EXPECT_THAT(e, HasCode(0x00fc0026u));
      EXPECT_EQ(e.GetText(), text);
      EXPECT_EQ(e.GetLocation().id, 0x1234500000000077ull);
      EXPECT_EQ(e.GetLocation().file, nullptr);
      EXPECT_EQ(e.GetLocation().function, nullptr);
      EXPECT_EQ(e.GetLocation().line, 0u);
      EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 1u);
      const Common::Error inner = e.GetReason();
      EXPECT_THAT(inner, HasCode(0x00fc0026u));
      EXPECT_EQ(inner.GetText(), text);
      EXPECT_STREQ(inner.GetLocation().function, "ReadSingleOrNone");
      EXPECT_EQ(inner.GetLocation().line, 286u);
      EXPECT_THAT(inner.GetReason(), TestSupport::IsSuccess());
    }
  }
}

TEST_P(SynchronousDataStoreTest, ReportWithOnlyAPostOfficeReachesTheReader) {
  for (unsigned int n = 1; n <= 3; ++n) post_office_.Put(Object(5, n));
  Counter counter;
  Zud::Report(Zud::ServiceHolder(&post_office_, nullptr, nullptr), CORE_ENTRY_POINT(), Zud::ViewSpec(), counter);
  EXPECT_EQ(counter.count, 3);
}

TEST_P(SynchronousDataStoreTest, AFailedRequestIsThrownUnchanged) {
  post_office_.FailNextReport(Common::Error(0x00fc0007, u"store offline", COMMON_ERROR_LOCATION()));
  try {
    Zud::ReadSingleOrNone(holder_, CORE_ENTRY_POINT(), Zud::ViewSpec());
    ADD_FAILURE() << "nothing thrown";
  } catch (const Common::Error& e) {
    EXPECT_THAT(e, HasCode(0x00fc0007u));
    EXPECT_THAT(e, TextIs("store offline"));
  }
}

TEST(SynchronousDataStore, AMissingMemberThrowsAtTheFunctionsOwnLocation) {
  PlatformStandin::PostOfficeStandin post_office;
  Counter counter;
  struct Case {
    const char* name;
    Zud::ServiceHolder holder;
    bool single;
    const char* function;
    uint32_t line;
    const char* text;
  };
  const Case cases[] = {
      {"report without post office", Zud::ServiceHolder(nullptr, nullptr, &Factory()), false, "Report", 113,
       "The data-management service holder has no PostOffice."},
      {"single without factory", Zud::ServiceHolder(&post_office, nullptr, nullptr), true, "GetObjectsFactory", 295,
       "The data-management service holder has no UnitFactory."},
      {"single without post office", Zud::ServiceHolder(nullptr, nullptr, &Factory()), true, "Report", 113,
       "The data-management service holder has no PostOffice."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      if (c.single) {
        Zud::ReadSingleOrNone(c.holder, CORE_ENTRY_POINT(), Zud::ViewSpec());
      } else {
        Zud::Report(c.holder, CORE_ENTRY_POINT(), Zud::ViewSpec(), counter);
      }
      ADD_FAILURE() << "nothing thrown";
    } catch (const Common::Error& e) {
      EXPECT_THAT(e, HasCode(0x00fc0031u));
      EXPECT_THAT(e, TextIs(c.text));
      EXPECT_STREQ(e.GetLocation().function, c.function);
      EXPECT_EQ(e.GetLocation().line, c.line);
    }
  }
  EXPECT_EQ(post_office.ReportCount(), 0u);
}

// Eight readers block on reads while two writers add and change objects beside the one each
// reader looks for.
TEST(BlockingReadConcurrency, EightReadersBesideWriters) {
  PlatformStandin::PostOfficeStandin post_office;
  post_office.SetMatcher(
      [](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) { return Lyx::MatchUnit(object, pattern); });
  post_office.Put(Object(5, 0));
  const Zud::ServiceHolder holder(&post_office, &Factory());
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  for (unsigned int w = 0; w < 2; ++w) {
    writers.emplace_back([&, w] {
      for (unsigned int n = 1; !stop; ++n) {
        const uint64_t id = post_office.Put(Object(1, n));
        post_office.Change(id, Shared(Composite(Prop("Number", DWord(n + w)))));
        if (n % 4 == 0) post_office.Remove(id);
        // Paced, so the store's queue stays short.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
  }
  std::atomic<int> found{0};
  std::atomic<int> reports{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 8; ++r) {
    readers.emplace_back([&] {
      for (int round = 0; round < 25; ++round) {
        const auto object = Zud::ReadSingleOrNone(holder, CORE_ENTRY_POINT(), Zud::ViewSpec(StatePattern(5), nullptr));
        if (object && Field(*object, "Number") == 0) ++found;
        Counter counter;
        Zud::Report(holder, CORE_ENTRY_POINT(), Zud::ViewSpec(StatePattern(5), nullptr), counter);
        if (counter.count == 1) ++reports;
      }
    });
  }
  for (auto& reader : readers) reader.join();
  stop = true;
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(found, 8 * 25);
  EXPECT_EQ(reports, 8 * 25);
}

}  // namespace
