// A GUID put into the "{0}" of a message pattern.
#include "enterprise/managers/vesk/backupers/task_execution_window/format_message_with_guid.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Checks that a GUID is written in capitals for "{0}" in a pattern, that a higher placeholder ends
// the replacing, and how empty and null patterns behave. The GUID is parsed from lower-case text,
// so the capitals come from the formatting.
Common::Guid TestGuid() {
  Common::Guid guid;
  EXPECT_TRUE(guid.Parse("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"));
  return guid;
}

TEST(FormatMessageWithGuid, ReplacesZeroPlaceholdersUpToTheFirstHigherOne) {
  struct Case {
    const char16_t* pattern;
    const char16_t* expected;
  };
  const Case kCases[] = {
      {u"Activity {0} was not found.", u"Activity 0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9 was not found."},
      {u"{0} and {0}", u"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9 and 0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"},
      {u"No placeholder here.", u"No placeholder here."},
      {u"{0} then {1} then {0}", u"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9 then {1} then {0}"},
      {u"", u""},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(FormatMessageWithGuid(c.pattern, TestGuid()), c.expected);
  }
  // An empty GUID is written out as zeros, not left blank.
  EXPECT_EQ(FormatMessageWithGuid(u"[{0}]", Common::Guid()), u"[00000000-0000-0000-0000-000000000000]");
}

TEST(FormatMessageWithGuid, ThePatternEndsAtItsNul) {
  // The array holds characters after the embedded NUL; they must not reach the result.
  const char16_t pattern[] = u"{0}\0 ignored {0}";
  EXPECT_EQ(FormatMessageWithGuid(pattern, TestGuid()), u"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
}

TEST(FormatMessageWithGuid, ANullPatternIsALogicError) {
  EXPECT_THROW((void)FormatMessageWithGuid(nullptr, TestGuid()), std::logic_error);
}

}  // namespace
