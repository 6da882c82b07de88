// Code-page conversion, case mapping, environment variables and the plural rule.
#include "core/common/icu_text_services.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/strings/utf8.h"
#include "platform/standin_control.h"

namespace Common {
namespace {

struct ConvertCase {
  const char* name;
  const char* bytes;
  size_t length;
  const char16_t* text;
};

TEST(ConvertFromCodepage, ConvertsUpToTheFirstNulOrTheLength) {
  const ConvertCase cases[] = {
      {"stops at the NUL", "abc\0def", 7, u"abc"},
      {"stops at the length", "abcdef", 3, u"abc"},
      {"up to the NUL", "abc", kUpToNul, u"abc"},
      {"UTF-8", "stra\xC3\x9F" "e", 7, u"stra\u00DFe"},
      {"a character beyond 16 bits", "\xF0\x9F\x98\x80", 4, u"\U0001F600"},
      // ICU's converter substitutes what it cannot read.
      {"an invalid byte", "a\xFF" "b", 3, u"a\uFFFDb"},
  };
  for (const ConvertCase& c : cases) {
    SCOPED_TRACE(c.name);
    String out = u"old";
    EXPECT_TRUE(ConvertFromCodepage(out, c.bytes, c.length));
    EXPECT_EQ(out, c.text);
  }
}

TEST(ConvertFromCodepage, EmptyInputClearsTheText) {
  for (size_t length : {size_t{0}, size_t{5}}) {
    String out = u"old";
    EXPECT_TRUE(ConvertFromCodepage(out, length == 0 ? "abc" : "", length));
    EXPECT_EQ(out, u"");
  }
  String out = u"old";
  EXPECT_TRUE(ConvertFromCodepage(out, nullptr, 4));
  EXPECT_EQ(out, u"");
}

TEST(ConvertFromCodepageConcurrency, ConversionsAgree) {
  constexpr int kThreads = 8;
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&wrong, i] {
      for (int round = 0; round < 200; ++round) {
        String out;
        if (!ConvertFromCodepage(out, "gr\xC3\xBC\xC3\x9F" "e", kUpToNul) || out != u"gr\u00FC\u00DFe") ++wrong[i];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(wrong[i], 0);
}

// ICU's default locale for one test; the previous one is put back afterwards.
class CaseMappingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = icu::Locale::getDefault();
    SetLocale("en_US");
  }
  void TearDown() override {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(saved_, status);
  }
  static void SetLocale(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(name), status);
    ASSERT_TRUE(U_SUCCESS(status));
  }

 private:
  icu::Locale saved_;
};

struct CaseCase {
  const char16_t* text;
  const char16_t* upper;
  const char16_t* lower;
};

TEST_F(CaseMappingTest, MapsByTheDefaultLocale) {
  const CaseCase cases[] = {
      {u"", u"", u""},
      {u"Abc 12", u"ABC 12", u"abc 12"},
      {u"stra\u00DFe", u"STRASSE", u"stra\u00DFe"},
      {u"\u00C0 la Carte", u"\u00C0 LA CARTE", u"\u00E0 la carte"},
      {u"I i", u"I I", u"i i"},
  };
  for (const CaseCase& c : cases) {
    SCOPED_TRACE(MakeUtf8String(c.text));
    String upper = c.text;
    EXPECT_TRUE(ToUpper(upper));
    EXPECT_EQ(upper, c.upper);
    String lower = c.text;
    EXPECT_TRUE(ToLower(lower));
    EXPECT_EQ(lower, c.lower);
  }
}

TEST_F(CaseMappingTest, TurkishDottedAndDotlessI) {
  SetLocale("tr");
  String lower = u"I";
  EXPECT_TRUE(ToLower(lower));
  EXPECT_EQ(lower, u"\u0131");
  String upper = u"i";
  EXPECT_TRUE(ToUpper(upper));
  EXPECT_EQ(upper, u"\u0130");
}

TEST(GetEnvironmentVariable, ReadsTheValueAsText) {
  setenv("H5_TEXT_SERVICES_VALUE", "gr\xC3\xBC\xC3\x9F" "e", 1);
  setenv("H5_TEXT_SERVICES_EMPTY", "", 1);
  setenv("H5_TEXT_SERVICES_INVALID", "ab\xFF", 1);
  unsetenv("H5_TEXT_SERVICES_UNSET");
  struct EnvironmentCase {
    String name;
    const char16_t* value;
  };
  const EnvironmentCase cases[] = {
      {u"H5_TEXT_SERVICES_VALUE", u"gr\u00FC\u00DFe"},
      {String(u"H5_TEXT_SERVICES_VALUE\0X", 24), u"gr\u00FC\u00DFe"},
      {u"H5_TEXT_SERVICES_EMPTY", u""},
      {u"H5_TEXT_SERVICES_INVALID", u""},
      {u"H5_TEXT_SERVICES_UNSET", u""},
  };
  for (const EnvironmentCase& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.name));
    EXPECT_EQ(GetEnvironmentVariable(c.name), c.value);
  }
}

TEST(GetPluralRule, IsTheNumberOfTheCurrentLanguage) {
  PlatformStandin::SetLanguage("en");
  EXPECT_EQ(GetPluralRule(), 1);
}

TEST(GetPluralRule, ReadsADecimalNumber) {
  struct RuleCase {
    const char16_t* text;
    int rule;
  };
  const RuleCase cases[] = {
      {u"1", 1},        {u"  12", 12},  {u"\t-3", -3},         {u"+4x", 4},          {u"7 8", 7},
      {u"", 0},         {u"x1", 0},     {u"-", 0},             {u"- 1", 0},          {u"2147483647", 2147483647},
      {u"99999999999", 2147483647},     {u"-2147483648", -2147483647 - 1},          {u"-99999999999", -2147483647 - 1},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(MakeUtf8String(c.text));
    EXPECT_EQ(Detail::ReadPluralRule(c.text), c.rule);
  }
  EXPECT_EQ(Detail::ReadPluralRule(nullptr), 0);
}

}  // namespace
}  // namespace Common
