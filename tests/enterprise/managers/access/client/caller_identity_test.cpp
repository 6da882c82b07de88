#include "enterprise/managers/access/client/caller_identity.h"

#include <gtest/gtest.h>

#include <string>

#include "enterprise/common/strings/utf8.h"

namespace {

TEST(CallerIdentity, FileNameIsTheTextAfterTheLastSlash) {
  struct Case {
    const char16_t* path;
    const char16_t* name;
  };
  const Case cases[] = {
      {u"/opt/a/b/agent", u"agent"},
      {u"agent", u"agent"},
      {u"", u""},
      {u"/opt/a/", u""},
      {u"/", u""},
      {u"relative/dir/agent.bin", u"agent.bin"},
      {u"C:\\Program Files\\agent", u"C:\\Program Files\\agent"},
      {u"/opt/\u00E9t\u00E9/\uF8C3x", u"\uF8C3x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.path));
    EXPECT_EQ(GetFileNameOfPath(c.path), Common::String(c.name));
  }
}

TEST(CallerIdentity, ModulePathBytesAreWidenedOneByOne) {
  EXPECT_EQ(Detail::WidenPathBytes("/opt/a/b/\xC3"), u"/opt/a/b/\uF8C3");
  // A UTF-8 sequence is not decoded: each of its bytes becomes a unit of its own.
  EXPECT_EQ(Detail::WidenPathBytes("\xC3\xA9/\x7F\x80\xFF"), u"\uF8C3\uF8A9/\x7F\uF880\uF8FF");
  EXPECT_EQ(Detail::WidenPathBytes(std::string("a\0b", 3)), Common::String(u"a\0b", 3));
  EXPECT_EQ(Detail::WidenPathBytes(""), u"");
}

TEST(CallerIdentity, NamesThisProgramAndTheCallSite) {
  // The module's code is linked into the test program, so both names are the program's.
  const CallerIdentity caller(Common::ErrorLocation{0x1234567890ABCDEFull, "file", "function", 12});
  EXPECT_EQ(caller.ExecutableName, u"module_tests");
  EXPECT_EQ(caller.ModuleName, u"module_tests");
  EXPECT_EQ(caller.LocationTag, 0x1234567890ABCDEFull);
  const Common::String executable = GetExecutablePath();
  ASSERT_FALSE(executable.empty());
  EXPECT_EQ(executable.front(), u'/');
  EXPECT_EQ(GetFileNameOfPath(executable), u"module_tests");
  EXPECT_EQ(GetModulePathWide(), executable);
}

}  // namespace
