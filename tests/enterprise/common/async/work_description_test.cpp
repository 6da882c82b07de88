#include "enterprise/common/async/work_description.h"

#include <gtest/gtest.h>

namespace {

TEST(WorkDescription, DefaultIsAnUndefinedJobAtItsConstructor) {
  const Async::WorkDescription description;
  EXPECT_EQ(description.text, u"Undefined job");
  EXPECT_STREQ(description.location.function, "WorkDescription");
  EXPECT_NE(description.location.line, 0u);
}

TEST(WorkDescription, MadeFromTextAndLocation) {
  const Async::WorkDescription description =
      Async::MakeWorkDescription(u"reading", Common::ErrorLocation{12, "r.cpp", "Read", 3});
  EXPECT_EQ(description.text, u"reading");
  EXPECT_EQ(description.location.id, 12u);
  EXPECT_STREQ(description.location.file, "r.cpp");
}

}  // namespace
