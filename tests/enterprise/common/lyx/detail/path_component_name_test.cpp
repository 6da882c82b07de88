// Tests of the UTF-8 names of path components.
#include "enterprise/common/lyx/detail/path_component_name.h"

#include <gtest/gtest.h>

#include <string>

#include "enterprise/common/lyx/unit_path_text.h"
#include "enterprise/common/strings/utf8.h"

namespace {

using Lyx::Detail::PathComponentName;

// Treats the whole string as one component, without searching for its end.
std::string NameOf(const Common::String& units) {
  const PathComponentName name(units.data(), units.data() + units.size());
  return name.Utf8();
}

TEST(PathComponentName, ConvertsAndUnescapes) {
  struct Case {
    Common::String units;
    std::string utf8;
  };
  // A surrogate pair becomes one four-byte sequence, while a lone surrogate is kept as three bytes
  // instead of being replaced or refused. The escapes "&d;" and "&r;" turn into "." and "^", and a
  // zero unit ends the name, so "a\0b" gives "a".
  const Case kCases[] = {
      {u"abc", "abc"},
      {u"", ""},
      {u"\u00e9", "\xc3\xa9"},
      {u"\u20ac", "\xe2\x82\xac"},
      {u"\xd83d\xde00", "\xf0\x9f\x98\x80"},
      {u"\xd800", "\xed\xa0\x80"},
      {u"\xde00x", "\xed\xb8\x80x"},
      {u"x&d;y&r;z", "x.y^z"},
      {Common::String(u"a\0b", 3), "a"},
      {Common::String(u"\xd83d\xde00&d;"), "\xf0\x9f\x98\x80."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(NameOf(c.units), c.utf8);
  }
}

TEST(PathComponentName, LongComponentsConvertAsTheLibraryDoes) {
  // The lengths lie just below, at and just above 64 units, and well beyond it.
  for (const size_t length : {63u, 64u, 65u, 200u}) {
    SCOPED_TRACE(length);
    Common::String units;
    // Repeats a two-byte character and a surrogate pair, so the length decides how the text ends:
    // 63 units close with a whole pair, 64 with the two-byte character, and 65 and 200 with a lone
    // high surrogate.
    for (size_t i = 0; i < length; ++i) units += (i % 3 == 0) ? u'\u00e9' : (i % 3 == 1 ? u'\xd83d' : u'\xde00');
    EXPECT_EQ(NameOf(units), ConvertToUtf8(units));
  }
}

TEST(PathComponentName, ReadsIndexes) {
  struct Case {
    const char16_t* text;
    bool ok;
    uint64_t index;
  };
  // Decimal, a "0x" prefix, an "h" suffix and surrounding spaces are accepted, but the whole text
  // must be one number, so "1 2" fails. The largest 64-bit value is read, and one more is refused
  // instead of wrapping to 0.
  constexpr Case kCases[] = {
      {u"2", true, 2},     {u"0x1", true, 1},    {u"1h", true, 1},   {u" 3 ", true, 3},
      {u"x", false, 0},    {u"", false, 0},      {u"\u00e9", false, 0}, {u"1 2", false, 0},
      {u"18446744073709551615", true, 18446744073709551615ull}, {u"18446744073709551616", false, 0},
  };
  for (const Case& c : kCases) {
    const Common::String units = c.text;
    SCOPED_TRACE(ConvertToUtf8(units));
    const PathComponentName name(units.data(), units.data() + units.size());
    // No case expects 99, so a success that never wrote the index would be noticed. After a
    // failure the index isn't checked.
    uint64_t index = 99;
    EXPECT_EQ(name.ToIndex(index), c.ok);
    if (c.ok) {
      EXPECT_EQ(index, c.index);
    }
  }
  // Leading spaces make this 71 units long, and the digit at the very end must still be read.
  const Common::String padded = Common::String(70, u' ') + u"7";
  const PathComponentName long_name(padded.data(), padded.data() + padded.size());
  uint64_t index = 0;
  EXPECT_TRUE(long_name.ToIndex(index));
  EXPECT_EQ(index, 7u);
}

// The constructor with three arguments finds the end of the component itself. It must agree with
// FindComponentEnd on the end, and with the name built from that same range on the text.
TEST(PathComponentName, ReadsTheFirstComponentInOnePass) {
  const Common::String long_plain = Common::String(u".") + Common::String(300, u'a') + u".b";
  const Common::String long_doubled = Common::String(u".") + Common::String(3, u'a') + u"..b" + Common::String(4, u'c');
  const Common::String kPaths[] = {
      u"",       u".",        u"a",          u".abc",      u".abcdefgh.x", u".ab..cd.e", u"..b",        u".^b",
      u"^t.x",   u".a^^b.c",  u".a.",        u".a..",      u".x&d;y.z",    u".\u00e9t.x", u".a\xd83d\xde00", u"abcd",
      u"abcd.e", u".abcd",    u"...",        long_plain,   long_doubled,   Common::String(u".ab\0c.d", 7),
  };
  for (const Common::String& path : kPaths) {
    SCOPED_TRACE(ConvertToUtf8(path));
    const char16_t* begin = path.data();
    const char16_t* end = begin + path.size();
    // Starts as null, so the comparison below fails unless the constructor sets it.
    const char16_t* component_end = nullptr;
    const PathComponentName name(begin, end, component_end);
    const char16_t* expected_end = Lyx::Util::FindComponentEnd(begin, end);
    EXPECT_EQ(component_end, expected_end);
    EXPECT_EQ(name.Utf8(), NameOf(Common::String(begin, expected_end)));
  }
}

TEST(PathComponentName, ComparesWithPropertyNames) {
  struct Case {
    const char16_t* component;
    const char* text;
    int order;
  };
  constexpr Case kCases[] = {
      {u"abc", "abc", 0},   {u"abc", "ab", -1},      {u"ab", "abc", 1},          {u"b", "a", -1},
      {u"a", "b", 1},       {u"a", "\xc3\xa9", 1},   {u"\u00e9", "\xc3\xa9", 0}, {u"\u00e9", "z", -1},
      {u"x&d;y", "x.y", 0}, {u"", "", 0},            {u"", "a", 1},
  };
  for (const Case& c : kCases) {
    const Common::String units = c.component;
    SCOPED_TRACE(ConvertToUtf8(units) + " / " + c.text);
    const PathComponentName name(units.data(), units.data() + units.size());
    // The sign tells where the given text sorts relative to the component: "ab" against the
    // component "abc" is negative, "abc" against "ab" positive.
    const int order = name.CompareTo(c.text);
    // Reduced to -1, 0 or 1, since the test relies on the sign alone.
    EXPECT_EQ(order < 0 ? -1 : (order > 0 ? 1 : 0), c.order);
    EXPECT_EQ(name.ToStaticName().GetView(), NameOf(units));
  }
}

TEST(PathComponentName, ComparesTextsByteByByte) {
  EXPECT_EQ(Lyx::Detail::CompareNameText("abc", "abc"), 0);
  EXPECT_LT(Lyx::Detail::CompareNameText("ab", "abc"), 0);
  EXPECT_GT(Lyx::Detail::CompareNameText("abc", "ab"), 0);
  // Bytes compare as unsigned: 0xc3 is 195 and "z" is 122. As signed characters the first would be
  // negative and the order would flip.
  EXPECT_GT(Lyx::Detail::CompareNameText("\xc3\xa9", "z"), 0);
  EXPECT_LT(Lyx::Detail::CompareNameText("", "a"), 0);
  EXPECT_EQ(Lyx::Detail::CompareNameText("", ""), 0);
}

}  // namespace
