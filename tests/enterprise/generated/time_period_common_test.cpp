// Tests of the time period record's writer and reader.
#include "enterprise/generated/time_period_common.h"

#include <gtest/gtest.h>

#include "tests/enterprise/serialize/tree_recorder.h"

namespace {

TEST(TimePeriod, WritesBothNumbersAndKeepsAMissingOne) {
  SerializeTest::TreeSerializer s;
  s << Common::TimePeriod{3, 10};
  EXPECT_EQ(s.Tree(), "PeriodType:u32=3 Value:u32=10");
  Common::TimePeriod read{7, 8};
  SerializeTest::TreeDeserializer d("Value:u32=10");
  d >> read;
  EXPECT_EQ(read.PeriodType, 7u);
  EXPECT_EQ(read.Value, 10u);
}

}  // namespace
