// File names between UTF-16 and the local character set, in a UTF-8 locale.
#include "core/file/name_encoding.h"

#include <unicode/ucnv.h>

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// The converter is ICU's default, which follows the process locale: C.UTF-8 is set before the
// first conversion of the process.
void UseUtf8Locale() {
  if (!Detail::IsFileNameConverterOpen()) {
    std::setlocale(LC_ALL, "C.UTF-8");
    ucnv_setDefaultName("UTF-8");
  }
}

bool ConverterIsUtf8() { return ConvertUnicodeToLocal(u"\u00e9") == "\xc3\xa9"; }

TEST(FileNameEncoding, AsciiNamesConvertWithoutOpeningTheConverter) {
  if (Detail::IsFileNameConverterOpen()) GTEST_SKIP() << "an earlier test of this process opened the converter";
  EXPECT_EQ(ConvertUnicodeToLocal(u"plain-name.txt"), "plain-name.txt");
  EXPECT_FALSE(Detail::IsFileNameConverterOpen());
}

TEST(FileNameEncoding, UndecodableBytesRoundTripThroughEscapes) {
  UseUtf8Locale();
  if (!ConverterIsUtf8()) GTEST_SKIP() << "the converter was opened for another character set";
  EXPECT_EQ(ConvertLocalToUnicode("a\xff" "b"), u"a\uF8FFb");
  EXPECT_EQ(ConvertUnicodeToLocal(u"a\uF8FFb"), "a\xff" "b");
  EXPECT_EQ(ConvertUnicodeToLocal(u"\uF880"), "\x80");
  EXPECT_EQ(ConvertLocalToUnicode("\xc3\xa9t\xc3"), u"\u00e9t\uF8C3");
  EXPECT_EQ(ConvertUnicodeToLocal(u"\u00e9t\uF8C3"), "\xc3\xa9t\xc3");
  EXPECT_EQ(ConvertUnicodeToLocal(u"\u65e5\uF880\uF881x"), "\xe6\x97\xa5\x80\x81x");
  EXPECT_EQ(ConvertLocalToUnicode(""), u"");
  EXPECT_EQ(ConvertUnicodeToLocal(u""), "");
}

// Local bytes and the one name that stands for them, both ways.
struct NameCase {
  std::string_view bytes;
  std::u16string_view name;
};

TEST(FileNameEncoding, CharactersOfTheEscapeRangeOnDiskAreEscapedByteByByte) {
  UseUtf8Locale();
  if (!ConverterIsUtf8()) GTEST_SKIP() << "the converter was opened for another character set";
  const NameCase cases[] = {
      // U+F8FF and the undecodable byte FF were one name
      {"\xef\xa3\xbf", u"\uF8EF\uF8A3\uF8BF"},
      {"\xff", u"\uF8FF"},
      {"a\xef\xa2\x80" "b", u"a\uF8EF\uF8A2\uF880b"},  // U+F880
      {"\xef\xa2\xbf\xef\xa3\x80", u"\uF8EF\uF8A2\uF8BF\uF8EF\uF8A3\uF880"},  // U+F8BF U+F8C0
      {"\xef\xa3\xbf\xff", u"\uF8EF\uF8A3\uF8BF\uF8FF"},
      {"\xc3\xa9\xef\xa3\xbf\xe6\x97\xa5", u"\u00e9\uF8EF\uF8A3\uF8BF\u65e5"},
      // the neighbours of the range stay characters
      {"\xef\xa1\xbf", u"\uF87F"},
      {"\xef\xa4\x80", u"\uF900"},
      // a cut sequence of the range is undecodable bytes as before
      {"\xef\xa3", u"\uF8EF\uF8A3"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(std::string(c.bytes));
    EXPECT_EQ(ConvertLocalToUnicode(std::string(c.bytes).c_str()), c.name);
    EXPECT_EQ(ConvertUnicodeToLocal(std::u16string(c.name).c_str()), c.bytes);
  }
}

TEST(FileNameEncoding, EscapesThatWouldReadBackAsCharactersAreRefused) {
  UseUtf8Locale();
  if (!ConverterIsUtf8()) GTEST_SKIP() << "the converter was opened for another character set";
  // Their bytes read back as U+00E9, U+65E5, U+1F600 and U+F87F, whose own names they would
  // otherwise share.
  for (const char16_t* name : {u"\uF8C3\uF8A9", u"x\uF8E6\uF897\uF8A5", u"\uF8F0\uF89F\uF898\uF880",
                               u"\uF8EF\uF8A1\uF8BF"}) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(name)));
    EXPECT_EQ(ConvertUnicodeToLocal(name), "");
  }
  EXPECT_EQ(ConvertUnicodeToLocal(u"\u00e9"), "\xc3\xa9");
}

// Every byte string of one and two bytes, and of three beginning with EF (the lead byte of the
// escape range), reads as a name that turns back into the same bytes; every name of two
// escapes, and of three beginning with the escape of EF, either is refused or reads back as
// itself.
TEST(FileNameEncoding, RoundTripsHoldBothWays) {
  UseUtf8Locale();
  if (!ConverterIsUtf8()) GTEST_SKIP() << "the converter was opened for another character set";
  int failures = 0;
  const auto bytes_back = [&](const std::string& bytes) {
    const Common::String name = ConvertLocalToUnicode(bytes.c_str());
    if (ConvertUnicodeToLocal(name.c_str()) != bytes && ++failures <= 5) ADD_FAILURE() << testing::PrintToString(bytes);
  };
  const auto name_back = [&](const Common::String& name) {
    const std::string bytes = ConvertUnicodeToLocal(name.c_str());
    if (!bytes.empty() && ConvertLocalToUnicode(bytes.c_str()) != name && ++failures <= 5) {
      ADD_FAILURE() << testing::PrintToString(name);
    }
  };
  for (int first = 1; first < 256; ++first) {
    bytes_back(std::string(1, static_cast<char>(first)));
    for (int second = 1; second < 256; ++second) {
      bytes_back(std::string{static_cast<char>(first), static_cast<char>(second)});
      bytes_back(std::string{'\xef', static_cast<char>(first), static_cast<char>(second)});
    }
  }
  for (char16_t first = 0xF880; first <= 0xF8FF; ++first) {
    for (char16_t second = 0xF880; second <= 0xF8FF; ++second) {
      name_back(Common::String{first, second});
      name_back(Common::String{u'\uF8EF', first, second});
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(FileNameEncoding, UnencodableNameGivesAnEmptyResult) {
  UseUtf8Locale();
  const char16_t lone_surrogate[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(ConvertUnicodeToLocal(lone_surrogate), "");
  EXPECT_TRUE(Detail::IsFileNameConverterOpen());
}

TEST(FileNameEncodingConcurrency, ThreadsConvertWhileTheConverterOpens) {
  UseUtf8Locale();
  std::vector<std::thread> threads;
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 200; ++i) {
        if (ConvertUnicodeToLocal(u"ascii") != "ascii") ++failures[t];
        if (ConvertUnicodeToLocal(u"x\uF8FF") != "x\xff") ++failures[t];
        if (ConvertLocalToUnicode("n\xfe") != u"n\uF8FE") ++failures[t];
        if (ConvertUnicodeToLocal(u"\u00e9").empty()) ++failures[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
