// Tests of the script record's writer and reader.
#include "enterprise/generated/scripts_common.h"

#include <gtest/gtest.h>

#include "tests/enterprise/serialize/tree_recorder.h"

namespace {

using Core::Scripts::Dto::Script;

TEST(Script, WritesAndReadsBodyAndPath) {
  struct Case {
    Script value;
    const char* tree;
  };
  const Case cases[] = {
      {{"", u"/opt/run.sh"}, "Body:narrow= FilePath:text=/opt/run.sh"},
      {{"echo", u""}, "Body:narrow=echo FilePath:text="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    SerializeTest::TreeSerializer s;
    s << c.value;
    EXPECT_EQ(s.Tree(), c.tree);
    Script read{"old", u"old"};
    SerializeTest::TreeDeserializer d(c.tree);
    d >> read;
    EXPECT_EQ(read, c.value);
  }
}

}  // namespace
