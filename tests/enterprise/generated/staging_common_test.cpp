// Tests of the staging run type's writer.
#include "enterprise/generated/staging_common.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/common/error_record.h"
#include "tests/enterprise/serialize/tree_recorder.h"
#include "tests/support/error_matchers.h"
#include "tests/support/trace_recorder.h"

namespace {

TEST(StagingRunType, WritesNamesAndNumbersOfUnknownValues) {
  struct Case {
    uint32_t value;
    const char* tree;
    size_t traced;
  };
  const Case cases[] = {
      {0, "StagingRunType:narrow=STAGING_RUN_TYPE_BEFORE_BACKUP", 0},
      {1, "StagingRunType:narrow=STAGING_RUN_TYPE_AFTER_BACKUP", 0},
      {2, "StagingRunType:narrow=STAGING_RUN_TYPE_ON_SCHEDULE", 0},
      {3, "StagingRunType:narrow=3", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TestSupport::TraceRecorder traces;
    SerializeTest::TreeSerializer s;
    s << static_cast<StagingRunType>(c.value);
    EXPECT_EQ(s.Tree(), c.tree);
    const std::vector<TestSupport::TracedError> errors = traces.Errors();
    ASSERT_EQ(errors.size(), c.traced);
    if (c.traced == 0) continue;
    EXPECT_EQ(errors[0].level, 3u);
    EXPECT_THAT(errors[0].error, TestSupport::HasCode(0x9c0008u));
    EXPECT_THAT(errors[0].error, TestSupport::TextIs("Invalid enum value: 3"));
    const Common::ErrorRecord* head = errors[0].error.GetHead();
    ASSERT_NE(head, nullptr);
    EXPECT_STREQ(head->file, "staging_common");
    EXPECT_STREQ(head->function, "operator<<");
    EXPECT_EQ(head->line, 35u);
  }
}

}  // namespace
