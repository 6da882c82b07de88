// The description text of error chains, against literal expected texts (English bundle).
#include <gtest/gtest.h>

#include <string>

#include "core/common/error.h"
#include "core/common/parameterized_error.h"
#include "enterprise/common/strings/utf8.h"
#include "platform/standin_control.h"

namespace Common {
namespace {

// One parameter of each type, because each is printed differently: a number in hexadecimal, a wide
// string converted from UTF-16, and an 8-bit string taken as UTF-8.
constexpr ErrorParameterSpec kParams[] = {
    {"Unit", ErrorParameterType::kNumber},
    {"path", ErrorParameterType::kWide},
    {"symbol", ErrorParameterType::kAscii},
};
constinit const ParameterizedErrorKind kKind("Unit,path,symbol,$module", kParams);

class ErrorDescription : public ::testing::Test {
 protected:
  // The labels depend on the current language, which a test may change, so it is set again before
  // every test. A failure here keeps the test body from running against labels of another
  // language.
  void SetUp() override { ASSERT_TRUE(PlatformStandin::SetLanguage("en")); }
};

std::string Describe(const Error& error) { return ConvertToUtf8(Error::GetDescription(error)); }

TEST_F(ErrorDescription, SuccessIsTheSuccessTextAlone) {
  EXPECT_EQ(Describe(Error()), "Success");
  // Code 0 makes the constructor return the empty error, so neither the text nor the location is
  // left to print.
  EXPECT_EQ(Describe(Error(0, u"ignored", ErrorLocation{1, "a.cpp", "F", 2})), "Success");
}

TEST_F(ErrorDescription, RecordWithTextAndLocation) {
  const Error e(0x00FC0031, u"Bad value", ErrorLocation{0x10, "a.cpp", "F", 7});
  EXPECT_EQ(Describe(e),
            "Error 0xfc0031: Bad value\n"
            "| Location: 0x10\n"
            "| File: a.cpp:7\n"
            "| Function: F\n"
            "| $module: vesk_backup_command_addon_glxa64_42608");
}

TEST_F(ErrorDescription, ChainWithAPosixReason) {
  Error e(0x00FC0031, u"Bad value", ErrorLocation{0x10, "a.cpp", "F", 7});
  e.AddPosixError(2);
  // A reason is set off by a bare "|" line and headed "Reason" instead of "Error". Its own fields
  // keep the same single "| " prefix, so the depth of a chain does not show as indentation.
  EXPECT_EQ(Describe(e),
            "Error 0xfc0031: Bad value\n"
            "| Location: 0x10\n"
            "| File: a.cpp:7\n"
            "| Function: F\n"
            "| $module: vesk_backup_command_addon_glxa64_42608\n"
            "|\n"
            "| Reason 0xfff1: No such file or directory\n"
            "| Location: 0x864495755ef16712\n"
            "| File: core/common/error.cpp:346\n"
            "| Function: AddPosixError\n"
            "| code: 0x2\n"
            "| $module: vesk_backup_command_addon_glxa64_42608");
}

TEST_F(ErrorDescription, ParametersAndTextsOfSeveralLines) {
  // The 8-bit parameter is read as UTF-8: C3 A9 is U+00E9.
  const Error e = kKind.Make(0x01490002, u"first\nsecond", {uint64_t{255}, u"/x\ny", "caf\xC3\xA9"},
                             ErrorLocation{0xABC, nullptr, nullptr, 0});
  // A line break inside a text or a parameter value starts a new line with the "| " prefix.
  // Continuation lines thus stay inside the block of their record.
  const std::string expected =
      "Error 0x1490002: first\n"
      "| second\n"
      "| Location: 0xabc\n"
      "| Unit: 0xff\n"
      "| path: /x\n"
      "| y\n"
      "| symbol: caf\xC3\xA9\n"
      "| $module: vesk_backup_command_addon_glxa64_42608";
  EXPECT_EQ(Describe(e), expected);
  // Both ways to the description must agree byte for byte, including the non-ASCII character.
  EXPECT_EQ(Error::GetDescriptionUtf8(e), expected);
}

TEST_F(ErrorDescription, RecordWithoutTextFileOrFunction) {
  EXPECT_EQ(Describe(Error(0x5, ErrorLocation{0, nullptr, nullptr, 9})),
            "Error 0x5\n"
            "| Location: 0x0\n"
            "| $module: vesk_backup_command_addon_glxa64_42608");
  // A file without a line prints line 0.
  EXPECT_EQ(Describe(Error(0x5, ErrorLocation{1, "b.cpp", nullptr, 0})),
            "Error 0x5\n"
            "| Location: 0x1\n"
            "| File: b.cpp:0\n"
            "| $module: vesk_backup_command_addon_glxa64_42608");
}

TEST_F(ErrorDescription, InnerRecordWithCodeZeroEndsTheDescription) {
  // Static records, counted once by themselves so they are never freed.
  static ErrorRecord behind = {1, 9, nullptr, &kPlainErrorRecordKind, 0, nullptr, nullptr, 0, sizeof(ErrorRecord)};
  // The constructors turn code 0 into the empty error, so a record like this has to be laid out by
  // hand. It links to `behind`, whose code 9 must not show up in the description: printing stops
  // at the zero record, not just skips it.
  static ErrorRecord zero = {1, 0, &behind, &kPlainErrorRecordKind, 0, nullptr, nullptr, 0, sizeof(ErrorRecord)};
  Error e(0x5, ErrorLocation{});
  e.SetReason(Error(&zero));
  EXPECT_EQ(Describe(e),
            "Error 0x5\n"
            "| Location: 0x0\n"
            "| $module: vesk_backup_command_addon_glxa64_42608");
}

TEST_F(ErrorDescription, LabelsComeFromTheCurrentBundle) {
  const Error e(0x5, ErrorLocation{});
  ASSERT_TRUE(PlatformStandin::SetLanguage("qps"));
  const std::string pseudo = Describe(e);
  // Goes back before the checks, so that the second Describe below uses the English labels while
  // `pseudo` keeps the text made earlier.
  ASSERT_TRUE(PlatformStandin::SetLanguage("en"));
  EXPECT_NE(pseudo, Describe(e));
  EXPECT_EQ(pseudo.find("Error 0x5"), std::string::npos);
  // Only the label is translated; the code, the line break and the "| " prefix stay as they are.
  EXPECT_NE(pseudo.find(" 0x5\n| "), std::string::npos);
}

}  // namespace
}  // namespace Common
