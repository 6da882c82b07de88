// Reading the obscurer key and prefix from a settings file.
#include "enterprise/serialize/obscurer_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/common/error.h"
#include "tests/support/error_matchers.h"
#include "tests/support/scratch_dir.h"

namespace Serialization {
namespace {

using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextContains;

std::string WriteSettings(const std::string& contents) {
  const std::string path = TestSupport::ScratchPath("obscurer_settings_case");
  TestSupport::WriteWholeFile(path, contents);
  return path;
}

TEST(ReadObscurerSettings, ReadsKeyAndPrefix) {
  const std::string files[] = {
      "key=0123456789abcDEF\nprefix=FEDCBA98765\n",
      "# obscurer\r\nprefix=FEDCBA98765\r\nkey=0123456789abcDEF\r\n",
      "other=1\nkey=0123456789abcDEF\nprefix=FEDCBA98765",
  };
  for (const auto& contents : files) {
    SCOPED_TRACE(contents);
    const ObscurerSettings settings = ReadObscurerSettings(WriteSettings(contents));
    EXPECT_EQ(std::string(settings.key.begin(), settings.key.end()), "0123456789abcDEF");
    EXPECT_EQ(std::string(settings.prefix.begin(), settings.prefix.end()), "FEDCBA98765");
  }
}

struct FaultCase {
  const char* name;
  std::string contents;
  uint32_t code;
  const char* text_part;
};

TEST(ReadObscurerSettings, RefusesMissingAndMalformedSettings) {
  const FaultCase cases[] = {
      {"empty file", "", kErrorObscurerSettingMissing, "no setting \"key\""},
      {"no prefix", "key=0123456789ABCDEF\n", kErrorObscurerSettingMissing, "no setting \"prefix\""},
      {"short key", "key=0123456789ABCDE\nprefix=FEDCBA98765\n", kErrorObscurerSettingMalformed,
       "\"key\" of the obscurer settings file"},
      {"long key", "key=0123456789ABCDEF0\nprefix=FEDCBA98765\n", kErrorObscurerSettingMalformed, "16 hexadecimal"},
      {"non-digit", "key=0123456789ABCDEG\nprefix=FEDCBA98765\n", kErrorObscurerSettingMalformed, "\"key\""},
      {"blank in key", "key=0123456789ABCDE \nprefix=FEDCBA98765\n", kErrorObscurerSettingMalformed, "\"key\""},
      {"empty key", "key=\nprefix=FEDCBA98765\n", kErrorObscurerSettingMalformed, "\"key\""},
      {"short prefix", "key=0123456789ABCDEF\nprefix=FEDCBA9876\n", kErrorObscurerSettingMalformed,
       "11 hexadecimal"},
      {"key twice", "key=0123456789ABCDEF\nkey=0123456789ABCDEF\nprefix=FEDCBA98765\n",
       kErrorObscurerSettingRepeated, "\"key\" more than once"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto error = ExpectThrows<Common::Error>([&] { ReadObscurerSettings(WriteSettings(c.contents)); });
    EXPECT_THAT(error, HasCode(c.code));
    EXPECT_THAT(error, TextContains(c.text_part));
    EXPECT_THAT(error, TextContains("obscurer_settings_case"));
    EXPECT_THAT(ConvertToUtf8(error.GetText()), ::testing::Not(::testing::HasSubstr("0123456789")));
    EXPECT_THAT(ConvertToUtf8(error.GetText()), ::testing::Not(::testing::HasSubstr("FEDCBA")));
  }
}

TEST(ReadObscurerSettings, ReportsAFileThatCannotBeRead) {
  const std::string missing = TestSupport::ScratchPath("no_such_obscurer_settings");
  const auto error = ExpectThrows<Common::Error>([&] { ReadObscurerSettings(missing); });
  EXPECT_THAT(error, HasCode(0x009c0002u));
  EXPECT_THAT(error, TextContains("no_such_obscurer_settings\" cannot be read"));
  EXPECT_EQ(error.GetReason().GetNumberParameter("code"), 2u);  // ENOENT
  const auto folder = ExpectThrows<Common::Error>([&] { ReadObscurerSettings(TestSupport::ScratchDir()); });
  EXPECT_THAT(folder, HasCode(0x009c0002u));
}

}  // namespace
}  // namespace Serialization
