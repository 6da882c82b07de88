#include "enterprise/common/async/base_job.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/error_matchers.h"

namespace {

class PlainJob final : public Async::BaseJob {
 public:
  void Cancel() override {}
};

class OtherJob final : public Async::BaseJob {
 public:
  void Cancel() override {}
};

TEST(BaseJob, IdsGrowByOneWhateverTheClass) {
  PlainJob first;
  OtherJob second;
  PlainJob third;
  EXPECT_EQ(second.GetId(), first.GetId() + 1);
  EXPECT_EQ(third.GetId(), first.GetId() + 2);
}

// A fresh process, so no other test has made a job before.
TEST(BaseJobDeathTest, FirstJobOfTheProcessHasIdOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        PlainJob job;
        std::_Exit(job.GetId() == 1 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(BaseJob, DescribesItselfAsAGenericJob) {
  const Async::WorkDescription description = PlainJob().Describe();
  EXPECT_EQ(description.text, u"Asynchronous job");
  EXPECT_STREQ(description.location.function, "Describe");
}

}  // namespace
