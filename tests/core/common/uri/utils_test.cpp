// URI text layer: percent coding, UTF-8 conversion and query maps.
#include "core/common/uri/utils.h"

#include <gtest/gtest.h>

#include <string>

#include "core/common/error.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::ExpectThrows;
using TestSupport::HasCode;

struct EncodeCase {
  std::u16string text;
  UriUtils::EscapeFlags flags;
  std::u16string encoded;
};

TEST(UriUtils, EncodesUnderEachMask) {
  const EncodeCase cases[] = {
      {u"a b/c?d", 0, u"a%20b%2fc%3fd"},
      {u"a b/c?d", 7, u"a%20b/c?d"},
      {u"50%", 0, u"50%25"},
      {u"50%", 199, u"50%"},
      {u"AZaz09~_-.!$'()*,|", 0, u"AZaz09~_-.!$'()*,|"},
      {u"[a]", 0, u"%5ba%5d"},
      {u"\t", 0, u"%09"},
      {u"\u00e9", 0, u"%c3%a9"},
      {u"\xd800", 0, u"%ed%a0%80"},
      {u"x\"#<>^`{} \x7f", 0x1FF, u"x%22%23%3c%3e%5e%60%7b%7d%20%7f"},
      // One mask bit per group; the backslash goes with '/'.
      {u"/\\?:&=+@%;", 0, u"%2f%5c%3f%3a%26%3d%2b%40%25%3b"},
      {u"/\\?:&=+@%;", 0x001, u"/\\%3f%3a%26%3d%2b%40%25%3b"},
      {u"/\\?:&=+@%;", 0x002, u"%2f%5c?%3a%26%3d%2b%40%25%3b"},
      {u"/\\?:&=+@%;", 0x004, u"%2f%5c%3f:%26%3d%2b%40%25%3b"},
      {u"/\\?:&=+@%;", 0x008, u"%2f%5c%3f%3a&%3d%2b%40%25%3b"},
      {u"/\\?:&=+@%;", 0x010, u"%2f%5c%3f%3a%26=%2b%40%25%3b"},
      {u"/\\?:&=+@%;", 0x020, u"%2f%5c%3f%3a%26%3d+%40%25%3b"},
      {u"/\\?:&=+@%;", 0x040, u"%2f%5c%3f%3a%26%3d%2b@%25%3b"},
      {u"/\\?:&=+@%;", 0x080, u"%2f%5c%3f%3a%26%3d%2b%40%%3b"},
      {u"/\\?:&=+@%;", 0x100, u"%2f%5c%3f%3a%26%3d%2b%40%25;"},
      {u"/\\?:&=+@%;", 56, u"%2f%5c%3f%3a&=+%40%25%3b"},
      {u"/\\?:&=+@%;", ~0u, u"/\\?:&=+@%;"},
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " case " << (&c - cases));
    EXPECT_EQ(UriUtils::EncodeSymbols(c.text, c.flags), c.encoded);
  }
}

TEST(UriUtils, EightBitEncodingCoversNulAndHighBytes) {
  EXPECT_EQ(UriUtils::EncodeSymbols(std::string("a\0b\xff", 4), 0), "a%00b%ff");
  // The UTF-16 form reads up to the first NUL.
  EXPECT_EQ(UriUtils::EncodeSymbols(std::u16string(u"a\0b", 3), 0), u"a");
}

struct DecodeCase {
  std::string text;
  std::string decoded;
};

TEST(UriUtils, DecodesEscapesAndKeepsShortTails) {
  const DecodeCase cases[] = {
      {"%41%2F%2f", "A//"}, {"a+b", "a+b"}, {"abc%4", "abc%4"}, {"abc%", "abc%"},
      {"%4", "%4"},         {"%41", "A"},   {"%00", std::string("\0", 1)}, {"", ""},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(UriUtils::DecodeSymbols(c.text), c.decoded);
  }
}

struct BadEscapeCase {
  std::string text;
  std::u16string symbol;
};

TEST(UriUtils, BadEscapeThrowsWithTheDigitErrorAsReason) {
  const BadEscapeCase cases[] = {{"%zz", u"z"}, {"%%41", u"%"}, {"ab%4g", u"g"}};
  for (const BadEscapeCase& c : cases) {
    SCOPED_TRACE(c.text);
    const Common::Error e = ExpectThrows<Common::Error>([&] { UriUtils::DecodeSymbols(c.text); });
    EXPECT_THAT(e, HasCode(0x260006u));
    ASSERT_NE(e.GetAsciiParameter("string"), nullptr);
    EXPECT_EQ(std::string(e.GetAsciiParameter("string")), c.text);
    EXPECT_STREQ(e.GetParameterNames(), "string,$module");
    EXPECT_EQ(e.GetLocation().line, 199u);
    EXPECT_EQ(e.GetLocation().id, 0x559A7DC66E455681ull);
    EXPECT_STREQ(e.GetLocation().function, "DecodeSymbols");
    const Common::Error reason = e.GetReason();
    EXPECT_THAT(reason, HasCode(0x260005u));
    ASSERT_NE(reason.GetWideParameter("symbol"), nullptr);
    EXPECT_EQ(std::u16string(reason.GetWideParameter("symbol")), c.symbol);
    EXPECT_STREQ(reason.GetParameterNames(), "symbol,$module");
    EXPECT_EQ(reason.GetLocation().id, 0x559A7DC66E45564Full);
    EXPECT_EQ(reason.GetLocation().line, 149u);
  }
}

TEST(UriUtils, HexDigitsOfEitherCase) {
  EXPECT_EQ(UriUtils::StringToHexDigit('0'), 0);
  EXPECT_EQ(UriUtils::StringToHexDigit('9'), 9);
  EXPECT_EQ(UriUtils::StringToHexDigit('a'), 10);
  EXPECT_EQ(UriUtils::StringToHexDigit('F'), 15);
  for (unsigned char byte : {'g', 'G', '/', ':', '@', '`', '\xff'}) {
    SCOPED_TRACE(static_cast<int>(byte));
    EXPECT_THAT(ExpectThrows<Common::Error>([&] { UriUtils::StringToHexDigit(byte); }), HasCode(0x260005u));
  }
}

TEST(UriUtils, Utf16DecodingChecksUtf8AndStopsAtNul) {
  EXPECT_EQ(UriUtils::DecodeSymbols(std::u16string(u"%c3%a9")), u"\u00e9");
  EXPECT_EQ(UriUtils::DecodeSymbols(std::u16string(u"a%00b")), u"a");
  const Common::Error e = ExpectThrows<Common::Error>([] { UriUtils::DecodeSymbols(std::u16string(u"%ff")); });
  EXPECT_THAT(e, HasCode(0x260003u));
  EXPECT_EQ(std::string(e.GetAsciiParameter("string")), "\xff");
  EXPECT_EQ(e.GetLocation().id, 0x559A7DC66E4555DAull);
  EXPECT_EQ(e.GetLocation().line, 32u);
  EXPECT_STREQ(e.GetLocation().function, "ToString");
  // '%zz' fails in the escape first, so the UTF-8 check never runs.
  EXPECT_THAT(ExpectThrows<Common::Error>([] { UriUtils::DecodeSymbols(std::u16string(u"%zz%ff")); }),
              HasCode(0x260006u));
}

TEST(UriUtils, ConvertsUtf8BothWays) {
  EXPECT_EQ(UriUtils::ToString("a\xc3\xa9"), u"a\u00e9");
  EXPECT_EQ(UriUtils::ToString(std::string("a\0\xff", 3)), u"a");  // read up to the NUL
  EXPECT_THAT(ExpectThrows<Common::Error>([] { UriUtils::ToString("\xc0\x80"); }), HasCode(0x260003u));
  EXPECT_EQ(UriUtils::ToUtf8(u"\u00e9\xdc00"), "\xc3\xa9\xed\xb0\x80");
  EXPECT_EQ(UriUtils::ToUtf8(std::u16string(u"a\0b", 3)), "a");
  EXPECT_TRUE(UriUtils::IsSlash(u'/'));
  EXPECT_TRUE(UriUtils::IsSlash(u'\\'));
  EXPECT_FALSE(UriUtils::IsSlash(u'|'));
}

struct QueryCase {
  std::u16string text;
  UriUtils::QueryMap map;
};

TEST(UriUtils, ParsesQueries) {
  const QueryCase cases[] = {
      {u"", {}},
      {u"a=1&b=2", {{u"a", u"1"}, {u"b", u"2"}}},
      {u"a=1&a=2", {{u"a", u"1"}}},
      {u"=x&b=2", {{u"b", u"2"}}},
      {u"a", {{u"a", u""}}},
      {u"a=b=c", {{u"a", u"b=c"}}},
      {u"a&b=2", {{u"a&b", u"2"}}},
      {u"a=1&&b=2", {{u"a", u"1"}, {u"&b", u"2"}}},
      {u"a%20b=%20", {{u"a%20b", u" "}}},
      {u"a=1&", {{u"a", u"1"}}},
      {u"Key=V", {{u"Key", u"V"}}},
      {std::u16string(u"a=1\0b=2", 7), {{u"a", u"1"}}},
  };
  for (const QueryCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    UriUtils::QueryMap map = {{u"stale", u"x"}};
    EXPECT_EQ(UriUtils::ParseQuery(c.text, map), c.map);
  }
}

TEST(UriUtils, LowerCasesKeysOnRequest) {
  UriUtils::QueryMap map;
  EXPECT_EQ(UriUtils::ParseQuery(u"Key=V", map, UriUtils::kLowerCaseKeys), (UriUtils::QueryMap{{u"key", u"V"}}));
}

TEST(UriUtils, FailedQueryKeepsThePairsBefore) {
  UriUtils::QueryMap map;
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { UriUtils::ParseQuery(u"a=1&b=%zz&c=3", map); }), HasCode(0x260006u));
  EXPECT_EQ(map, (UriUtils::QueryMap{{u"a", u"1"}}));
}

TEST(UriUtils, MakesQueriesInKeyOrder) {
  EXPECT_EQ(UriUtils::MakeQuery({{u"b", u"2"}, {u"a", u"x y"}, {u"c", u""}}), u"a=x%20y&b=2&c=");
  EXPECT_EQ(UriUtils::MakeQuery({{u"k&=", u"v"}}), u"k&==v");
  EXPECT_EQ(UriUtils::MakeQuery({}), u"");
  // Code-unit order: a prefix first, upper case before lower case.
  EXPECT_EQ(UriUtils::MakeQuery({{u"ab", u"1"}, {u"a", u"2"}, {u"B", u"3"}}), u"B=3&a=2&ab=1");
  EXPECT_EQ(UriUtils::MakeQuery({{u"v", u"a=1&b"}}), u"v=a%3d1%26b");
}

TEST(UriUtils, CopyUntilStopsAtTheStopOrTheEnd) {
  const char16_t text[] = u"ab=cd";
  std::u16string out = u">";
  EXPECT_EQ(UriUtils::CopyUntil(out, text, u'='), text + 2);
  EXPECT_EQ(out, u">ab");
  EXPECT_EQ(UriUtils::CopyUntil(out, text + 3, u'='), text + 5);
  EXPECT_EQ(out, u">abcd");
  std::u16string value;
  const char16_t query[] = u"x%41&y";
  EXPECT_EQ(UriUtils::ReadQueryValue(value, query), query + 4);
  EXPECT_EQ(value, u"xA");
}

struct TextDecodeCase {
  std::string bytes;
  std::u16string text;
};

TEST(UriUtils, DecodesStraightToText) {
  const TextDecodeCase cases[] = {
      {"", u""},
      {"a%20b/C", u"a b/C"},
      {"%41%2f%2F", u"A//"},
      {"abc%4", u"abc%4"},
      {"abc%", u"abc%"},
      {"a+b", u"a+b"},
      {"a%00b", u"a"},
      {"%c3%a9t%C3%A9", u"\u00e9t\u00e9"},
      {"x\xc3\xa9", u"x\u00e9"},
      {"\xc3\xa9%41", u"\u00e9A"},
  };
  for (const TextDecodeCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(UriUtils::DecodeToText(c.bytes), c.text);
  }
}

// Letters of the bytes are lower-cased, letters that escapes decode to are not.
TEST(UriUtils, DecodesStraightToLowerCaseText) {
  const TextDecodeCase cases[] = {
      {"Server1.EXAMPLE.com", u"server1.example.com"},
      {"%41B%4a", u"AbJ"},
      {"AB%c3%89\xC3\x89", u"ab\u00c9\u00c9"},
      {"Z%00Y", u"z"},
  };
  for (const TextDecodeCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(UriUtils::DecodeToText(c.bytes, true), c.text);
  }
}

struct TextDecodeErrorCase {
  std::string bytes;
  uint32_t code;
  std::string string;  // the escape error names the bytes as given, the UTF-8 error the decoded ones
};

TEST(UriUtils, DecodingStraightToTextThrowsAsTheTwoSteps) {
  const TextDecodeErrorCase cases[] = {
      {"ab%4g", 0x260006, "ab%4g"}, {"%ff", 0x260003, "\xff"}, {"a\xff%41", 0x260003, "a\xff" "A"},
      // Every escape is read before the text stops at a decoded NUL.
      {"%00%zz", 0x260006, "%00%zz"}, {"%zz%ff", 0x260006, "%zz%ff"},
  };
  for (const TextDecodeErrorCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    const Common::Error e = ExpectThrows<Common::Error>([&] { UriUtils::DecodeToText(c.bytes); });
    EXPECT_THAT(e, HasCode(c.code));
    ASSERT_NE(e.GetAsciiParameter("string"), nullptr);
    EXPECT_EQ(std::string(e.GetAsciiParameter("string")), c.string);
  }
}

TEST(UriUtils, AppendsEncodedTextToWhatIsThere) {
  std::u16string text = u"s:";
  UriUtils::AppendEncodedSymbols(text, u"a b/c", UriUtils::kKeepSlashes);
  UriUtils::AppendEncodedSymbols(text, u"?\u00e9\xd800x", 0);
  UriUtils::AppendEncodedSymbols(text, std::u16string(u"y\0z", 3), 0);
  EXPECT_EQ(text, u"s:a%20b/c%3f%c3%a9%ed%a0%80xy");
  std::string bytes = "file:";
  UriUtils::AppendEncodedSymbols(bytes, u"/Daily 1/\U0001F600@", UriUtils::kKeepSlashes);
  EXPECT_EQ(bytes, "file:/Daily%201/%f0%9f%98%80%40");
}

// Texts long enough to be read in blocks, with the unit that ends a block at its edges and just
// outside the ranges a block keeps.
TEST(UriUtils, EncodesLongTextsUnitByUnitWhereNeeded) {
  const struct {
    std::u16string text;
    UriUtils::EscapeFlags flags;
    std::string encoded;
  } cases[] = {
      {u"abcdefghijklmnopqrstuvwxyz-._ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 0,
       "abcdefghijklmnopqrstuvwxyz-._ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
      {u"ABCDEFGH@ABCDEFG[abcdefg`abcdefg{0123456/0123456\\01234567:", 0,
       "ABCDEFGH%40ABCDEFG%5babcdefg%60abcdefg%7b0123456%2f0123456%5c01234567%3a"},
      {u"ABCDEFGH@ABCDEFG[abcdefg`abcdefg{0123456/0123456\\01234567:", UriUtils::kKeepSlashes,
       "ABCDEFGH%40ABCDEFG%5babcdefg%60abcdefg%7b0123456/0123456\\01234567%3a"},
      {u"abcdefg,~!hijklmnop qrstuvw%", 0, "abcdefg,~!hijklmnop%20qrstuvw%25"},
      {u"abcdefghij\u00e9klmnopq", 0, "abcdefghij%c3%a9klmnopq"},
      {u"abcdefg\uff41bcdefgh", 0, "abcdefg%ef%bd%81bcdefgh"},
      {u"abcdefg\u0141bcdefgh", 0, "abcdefg%c5%81bcdefgh"},
      {std::u16string(u"abcdefghij\0klmnopqrst", 21), 0, "abcdefghij"},
      {u"/home/user1/backups/Daily 1/archive.jvx", UriUtils::kKeepSlashes, "/home/user1/backups/Daily%201/archive.jvx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.text));
    std::string bytes = "s:";
    UriUtils::AppendEncodedSymbols(bytes, c.text, c.flags);
    EXPECT_EQ(bytes, "s:" + c.encoded);
    std::u16string text = u"s:";
    UriUtils::AppendEncodedSymbols(text, c.text, c.flags);
    EXPECT_EQ(text, u"s:" + std::u16string(c.encoded.begin(), c.encoded.end()));
  }
}

TEST(UriUtils, DecodesLongTextsStraightToText) {
  const struct {
    std::string bytes;
    bool lower;
    std::u16string text;
  } cases[] = {
      {"abcdefghijklmnop%41", false, u"abcdefghijklmnopA"},
      {"abcdefghijklmnopq%4", false, u"abcdefghijklmnopq%4"},
      {"abcdefghijklmno%", false, u"abcdefghijklmno%"},
      {"abcdefgh%", false, u"abcdefgh%"},
      {"abcdefgh\xc3\xa9", false, u"abcdefgh\u00e9"},
      {"abcdefghijklmnopqrs\xc3\xa9t", false, u"abcdefghijklmnopqrs\u00e9t"},
      {"abcdefghijklmnop%00x", false, u"abcdefghijklmnop"},
      {std::string("abcdefghijk\0lmnopqrst", 21), false, u"abcdefghijk"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ@[`{ 09", true, u"abcdefghijklmnopqrstuvwxyz@[`{ 09"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ@[`{ 09", false, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ@[`{ 09"},
      {"%41BCDEFGHIJKLMNOPQ", true, u"Abcdefghijklmnopq"},
      {"SERVER1.EXAMPLE.COM", true, u"server1.example.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(UriUtils::DecodeToText(c.bytes, c.lower), c.text);
  }
}

}  // namespace
