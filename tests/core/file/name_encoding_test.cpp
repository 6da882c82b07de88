// File names between UTF-16 and the local character set, in a UTF-8 locale.
#include "core/file/name_encoding.h"

#include <unicode/ucnv.h>

#include <gtest/gtest.h>

#include <clocale>
#include <string>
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
  EXPECT_EQ(ConvertUnicodeToLocal(u"a\uF8FFb"), "a\xff" "b");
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
