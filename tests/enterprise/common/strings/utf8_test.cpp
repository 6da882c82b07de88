// UTF-16 and UTF-8 conversion, and the widening and narrowing copies.
#include "enterprise/common/strings/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace Common {
namespace {

std::string Bytes(std::initializer_list<unsigned char> bytes) { return std::string(bytes.begin(), bytes.end()); }

struct ToUtf8Case {
  const char* name;
  std::u16string units;
  size_t count;
  std::string expected;
};

TEST(Utf16ToUtf8, EncodesKnownUnits) {
  const ToUtf8Case cases[] = {
      {"empty", u"", kUpToNul, ""},
      {"ascii", u"Abc", kUpToNul, "Abc"},
      {"two bytes", u"\u00e9", kUpToNul, Bytes({0xC3, 0xA9})},
      {"ascii around two bytes", u"ab\u00e9c", 4, Bytes({'a', 'b', 0xC3, 0xA9, 'c'})},
      {"three bytes", u"\u20ac", kUpToNul, Bytes({0xE2, 0x82, 0xAC})},
      {"pair", {0xD83D, 0xDE00}, 2, Bytes({0xF0, 0x9F, 0x98, 0x80})},
      {"lone high surrogate", {0xD83D}, 1, Bytes({0xED, 0xA0, 0xBD})},
      {"lone low surrogate", {0xDE00, u'a'}, 2, Bytes({0xED, 0xB8, 0x80, 'a'})},
      {"pair cut by count", {0xD83D, 0xDE00}, 1, Bytes({0xED, 0xA0, 0xBD})},
      {"stops at 0 inside count", {u'a', 0, u'b'}, 3, "a"},
      {"count 0", u"abc", 0, ""},
      {"count bounds", u"abc", 2, "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = "stale";
    EXPECT_TRUE(Utf16ToUtf8(out, c.units.c_str(), c.count));
    EXPECT_EQ(out, c.expected);
  }
}

struct ToUtf16Case {
  const char* name;
  std::string bytes;
  size_t count;
  std::u16string expected;
  bool ok;
};

TEST(Utf8ToUtf16, DecodesAndMarksDoubtfulInput) {
  const ToUtf16Case cases[] = {
      {"empty", "", kUpToNul, u"", true},
      {"ascii", "Abc", kUpToNul, u"Abc", true},
      {"two bytes", Bytes({0xC3, 0xA9}), kUpToNul, u"\u00e9", true},
      {"four bytes", Bytes({0xF0, 0x9F, 0x98, 0x80}), kUpToNul, {0xD83D, 0xDE00}, true},
      {"overlong A", Bytes({0xC1, 0x81}), kUpToNul, u"A", false},
      {"overlong three bytes", Bytes({0xE0, 0x81, 0x81}), kUpToNul, u"A", false},
      {"overlong four bytes", Bytes({0xF0, 0x80, 0x81, 0x81}), kUpToNul, u"A", false},
      {"above U+10FFFF", Bytes({0xF4, 0x90, 0x80, 0x80}), kUpToNul, u"\ufffd", false},
      {"cut at end", Bytes({0xE2, 0x82}), kUpToNul, u"\ufffd\ufffd", false},
      {"cut by count", Bytes({0xC3, 0xA9}), 1, u"\ufffd", false},
      {"continuation as lead", Bytes({0x80, 'a'}), kUpToNul, u"\ufffda", false},
      {"byte F8", Bytes({0xF8, 'a'}), kUpToNul, u"\ufffda", false},
      {"wrong continuation", Bytes({0xC3, 'a'}), kUpToNul, u"\ufffda", false},
      {"surrogate passed through", Bytes({0xED, 0xA0, 0xBD}), kUpToNul, {0xD83D}, true},
      {"stops at 0 inside count", std::string("a\0b", 3), 3, u"a", true},
      {"NUL inside a sequence", std::string("\xC3\0\xA9", 3), 3, u"\ufffd", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    String out = u"stale";
    EXPECT_EQ(Utf8ToUtf16(out, c.bytes.data(), c.count), c.ok);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(Utf8Wrappers, NullGivesEmptyAndTextRoundTrips) {
  EXPECT_EQ(MakeU16String(nullptr), u"");
  EXPECT_EQ(MakeUtf8String(nullptr), "");
  EXPECT_EQ(MakeU16String("gr\xC3\xBC\xC3\x9F"), u"gr\u00fc\u00df");
  EXPECT_EQ(MakeUtf8String(u"gr\u00fc\u00df"), "gr\xC3\xBC\xC3\x9F");
  EXPECT_EQ(ConvertToUtf8(u"\u20ac1"), "\xE2\x82\xAC" "1");
}

TEST(WidenCopy, OneUnitPerByteWithoutDecoding) {
  auto abc = WidenCopy("abc");
  EXPECT_EQ(std::u16string(abc.get(), 4), std::u16string({0x61, 0x62, 0x63, 0}));
  auto utf8 = WidenCopy("\xC3\xA9");
  EXPECT_EQ(std::u16string(utf8.get()), std::u16string({0xC3, 0xA9}));
  EXPECT_EQ(WidenCopy("")[0], 0);
  EXPECT_EQ(WidenCopy(nullptr)[0], 0);
  EXPECT_EQ(std::u16string(WidenCopy("abcdef", 2).get()), u"ab");
}

TEST(NarrowCopy, KeepsLowByteOfEachUnit) {
  auto narrow = NarrowCopy(u"\u0141" u"7");
  EXPECT_EQ(std::string(narrow.get()), "\x41" "7");
  EXPECT_EQ(NarrowCopy(u"")[0], 0);
}

}  // namespace
}  // namespace Common
