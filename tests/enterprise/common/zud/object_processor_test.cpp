#include "enterprise/common/zud/object_processor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/async/completion.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "platform/post_office_standin.h"
#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using TestSupport::HasCode;
using TestSupport::IsSuccess;

UnitPtr Key(UnitPtr unit) { return WithTrait(std::move(unit), "PrimaryKey", Nil()); }
std::shared_ptr<const Lyx::View::Unit> Stored(unsigned int key, unsigned int number) {
  return std::shared_ptr<const Lyx::View::Unit>(Composite(Prop("ID", Key(DWord(key))), Prop("Number", DWord(number))));
}

// Records the numbers of the objects it gets; completes at once with its results, or keeps
// the handlers of its objects when `hold` is set.
class FakeProcessor final : public Zud::ObjectProcessor {
 public:
  std::shared_ptr<Async::Job> Process(const Lyx::View::Unit& object, Async::ActionHandler& handler) override {
    numbers.push_back(DWordOf(Lyx::Util::GetProperty(object, "Number").GetValue()));
    if (hold) {
      pending.push_back(&handler);
      jobs.push_back(std::make_shared<AsyncTest::ScriptedJob>());
      return jobs.back();
    }
    return Async::CompleteImmediately(handler, process_result);
  }
  std::shared_ptr<Async::Job> ProcessNone(Async::ActionHandler& handler) override {
    ++nones;
    return Async::CompleteImmediately(handler, none_result);
  }

  std::vector<long long> numbers;
  int nones = 0;
  bool hold = false;
  std::vector<Async::ActionHandler*> pending;
  std::vector<std::shared_ptr<AsyncTest::ScriptedJob>> jobs;
  Common::Error process_result;
  Common::Error none_result;
};

class ObjectProcessingTest : public ::testing::Test {
 protected:
  ObjectProcessingTest() { store_.SetInline(true); }
  std::shared_ptr<Async::Job> Start(unsigned int key) {
    const UnitPtr key_unit = Key(DWord(key));
    return Zud::ObjectProcessingImpl::ProcessObjects(CORE_ENTRY_POINT(), *key_unit, store_, processor_, Factory(),
                                                     handler_);
  }

  PlatformStandin::PostOfficeStandin store_;
  FakeProcessor processor_;
  AsyncTest::RecordingHandler handler_;
};

TEST_F(ObjectProcessingTest, NoStoredObjectRunsProcessNoneWhoseResultEndsTheJob) {
  store_.Put(Stored(8, 1));
  for (const Common::Error& none : {Common::Error(), AsyncTest::Failure(0x01490007)}) {
    SCOPED_TRACE(none.GetCode());
    processor_.none_result = none;
    const int before = processor_.nones;
    const auto job = Start(7);
    ASSERT_EQ(handler_.Results().size(), static_cast<size_t>(before + 1));
    if (none.IsSuccess()) {
      EXPECT_THAT(handler_.Last(), IsSuccess());
    } else {
      EXPECT_THAT(handler_.Last(), AsyncTest::Holds(none.GetCode()));
    }
    EXPECT_EQ(processor_.nones, before + 1);
  }
  EXPECT_TRUE(processor_.numbers.empty());
}

TEST_F(ObjectProcessingTest, ReportsTheKeyPatternWithoutOptions) {
  const auto job = Start(7);
  ASSERT_EQ(store_.ReportViews().size(), 1u);
  const Zud::ViewSpec view = store_.ReportViews()[0];
  EXPECT_EQ(view.options, nullptr);
  ASSERT_NE(view.pattern, nullptr);
  const UnitPtr expected = WithTrait(Key(DWord(7)), "ObjectID", Nil());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*view.pattern, *expected));
}

TEST_F(ObjectProcessingTest, TwoStoredObjectsAreProcessedOneAfterTheOther) {
  store_.Put(Stored(7, 1));
  store_.Put(Stored(8, 5));
  store_.Put(Stored(7, 2));
  processor_.hold = true;
  const auto job = Start(7);
  ASSERT_EQ(processor_.numbers, (std::vector<long long>{1}));
  processor_.pending[0]->Completed(Common::Success);
  ASSERT_EQ(processor_.numbers, (std::vector<long long>{1, 2}));
  EXPECT_EQ(handler_.calls.load(), 0);
  processor_.pending[1]->Completed(Common::Success);
  ASSERT_EQ(handler_.calls.load(), 1);
  EXPECT_THAT(handler_.Last(), IsSuccess());
  EXPECT_EQ(processor_.nones, 0);
}

TEST_F(ObjectProcessingTest, AFailingReportOrProcessEndsTheJobWithoutProcessNone) {
  store_.Put(Stored(7, 1));
  store_.FailNextReport(AsyncTest::Failure(0x01490003));
  auto job = Start(7);
  ASSERT_EQ(handler_.calls.load(), 1);
  EXPECT_THAT(handler_.Last(), AsyncTest::Holds(0x01490003u));
  EXPECT_TRUE(processor_.numbers.empty());

  processor_.process_result = AsyncTest::Failure(0x01490004);
  job = Start(7);
  ASSERT_EQ(handler_.calls.load(), 2);
  EXPECT_THAT(handler_.Last(), AsyncTest::Holds(0x01490004u));
  EXPECT_EQ(processor_.numbers, (std::vector<long long>{1}));
  EXPECT_EQ(processor_.nones, 0);
}

TEST_F(ObjectProcessingTest, CancelReachesTheObjectInProcessAndEndsCancelled) {
  store_.Put(Stored(7, 1));
  store_.Put(Stored(7, 2));
  processor_.hold = true;
  const auto job = Start(7);
  ASSERT_EQ(processor_.jobs.size(), 1u);
  job->Cancel();
  EXPECT_EQ(processor_.jobs[0]->cancels.load(), 1);
  processor_.pending[0]->Completed(AsyncTest::Failure(0x01490005));
  ASSERT_EQ(handler_.calls.load(), 1);
  EXPECT_THAT(handler_.Last(), AsyncTest::Holds(0x00f90002u));
  EXPECT_EQ(processor_.numbers, (std::vector<long long>{1}));
  EXPECT_EQ(processor_.nones, 0);
}

TEST_F(ObjectProcessingTest, DescribeGivesTheLocalizedTextAtItsLocation) {
  const auto job = Start(7);
  const auto* processing = dynamic_cast<const Zud::ObjectProcessingImpl::ObjectProcessingJob*>(job.get());
  ASSERT_NE(processing, nullptr);
  const Async::WorkDescription description = processing->Describe();
  EXPECT_EQ(description.text, u"Object processing");
  EXPECT_STREQ(description.location.file, "enterprise/common/zud/object_processor");
  EXPECT_STREQ(description.location.function, "Describe");
  EXPECT_EQ(description.location.line, 55u);
}

}  // namespace
