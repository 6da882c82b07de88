// Text forms of registry values, both ways, as literal texts.
#include "core/common/registry/linux/reg_value_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/registry/registry.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/support/error_matchers.h"

namespace {

using Common::RegValueData;
using TestSupport::HasCode;

// Pins the text forms of registry values with literal tables: one test writes values out as a type
// name and a text, one reads texts in, one feeds texts that must be refused, and the last strips
// quotes. Writing and reading have separate tables because they are not mirror images. An empty
// list is written as an empty text, yet an empty text reads as a list of one empty string, and
// {"a", ""} comes back from "a\n" as {"a"} alone.
TEST(RegValueText, WritesEachAlternative) {
  struct Case {
    RegValueData value;
    const char16_t* type;
    const char16_t* text;
  };
  const Case cases[] = {
      {Common::String(u" x "), u"TString", u" x "},
      {std::vector<Common::String>{u"a", u""}, u"TMultiString", u"a\n"},
      {std::vector<Common::String>{}, u"TMultiString", u""},
      {std::vector<Common::String>{u"a", u"b", u"c"}, u"TMultiString", u"a\nb\nc"},
      {uint32_t{255}, u"Tdword", u"255"},
      {uint32_t{4294967295u}, u"Tdword", u"4294967295"},
      {uint64_t{18446744073709551615ull}, u"Tqword", u"18446744073709551615"},
      {std::vector<uint8_t>{}, u"TBinaryValue", u""},
      {std::vector<uint8_t>{'f', 'o'}, u"TBinaryValue", u"Zm8="},
      {std::vector<uint8_t>{0xFB, 0xFF}, u"TBinaryValue", u"+/8="},
      {Common::TypedBinary{1, {1, 2, 3}}, u"TTypedBinaryValue", u"00000001;AQID"},
      {Common::TypedBinary{0xABCDEF12, {}}, u"TTypedBinaryValue", u"ABCDEF12;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.text));
    Common::String type, text;
    Registry::SerializeValue(c.value, type, text);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(text, c.text);
  }
}

// In a multi-string a line feed ends a string, so "a\n" holds one string while "a\n\nb" keeps the
// empty one in the middle. Base64 may contain blanks and line breaks. The hexadecimal type before
// the semicolon fills eight characters, blanks included, as " 1F     " does.
TEST(RegValueText, ReadsTextForms) {
  struct Case {
    const char16_t* type;
    const char16_t* text;
    RegValueData expected;
  };
  const Case cases[] = {
      {u"TString", u"", Common::String()},
      {u"TMultiString", u"a\nb", std::vector<Common::String>{u"a", u"b"}},
      {u"TMultiString", u"a\n", std::vector<Common::String>{u"a"}},
      {u"TMultiString", u"", std::vector<Common::String>{u""}},
      {u"TMultiString", u"a\n\nb", std::vector<Common::String>{u"a", u"", u"b"}},
      {u"TMultiString", u"\n", std::vector<Common::String>{u""}},
      {u"Tdword", u"42", uint32_t{42}},
      {u"Tdword", u" 42", uint32_t{42}},
      {u"Tdword", u"4294967295", uint32_t{4294967295u}},
      {u"Tqword", u"4294967296", uint64_t{4294967296ull}},
      {u"TBinaryValue", u"", std::vector<uint8_t>{}},
      {u"TBinaryValue", u"AQ\r\nID", std::vector<uint8_t>{1, 2, 3}},
      {u"TBinaryValue", u"Zg= =", std::vector<uint8_t>{'f'}},
      {u"TTypedBinaryValue", u"0000000a;", Common::TypedBinary{10, {}}},
      {u"TTypedBinaryValue", u" 1F     ;AQID", Common::TypedBinary{0x1F, {1, 2, 3}}},
      {u"TTypedBinaryValue", u"00000001;AQID", Common::TypedBinary{1, {1, 2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.type) + " " + ConvertToUtf8(c.text));
    // No row expects 7, so a call that succeeds without storing a result still fails below.
    RegValueData read = uint32_t{7};
    ASSERT_THAT(Registry::DeserializeValue(c.type, c.text, read), TestSupport::IsSuccess());
    // Compared on its own so that a wrong alternative shows as two differing indices, not just as
    // a failed equality.
    EXPECT_EQ(read.which(), c.expected.which());
    EXPECT_TRUE(read == c.expected);
  }
}

// Numbers may have a blank before them but not after, and must fit their width: 4294967296 is one
// more than 32 bits hold. Type names match by case, so "tdword" gets the code for an unknown type,
// 0xBE0063, instead of the one for a malformed text.
TEST(RegValueText, RefusesMalformedTexts) {
  struct Case {
    const char16_t* type;
    const char16_t* text;
    uint32_t code;
  };
  const Case cases[] = {
      {u"Tdword", u"42 ", 0xBE0062},
      {u"Tdword", u"4294967296", 0xBE0062},
      {u"Tdword", u"", 0xBE0062},
      {u"Tdword", u"0x10", 0xBE0062},
      {u"Tqword", u"18446744073709551616", 0xBE0062},
      {u"TBinaryValue", u"AQ", 0xBE0062},
      {u"TBinaryValue", u"Zg=", 0xBE0062},
      {u"TBinaryValue", u"Zm8=x", 0xBE0062},
      {u"TBinaryValue", u"Zm\u00E98", 0xBE0062},
      {u"TTypedBinaryValue", u"0000001;AQID", 0xBE0062},
      {u"TTypedBinaryValue", u"000000001;AQID", 0xBE0062},
      {u"TTypedBinaryValue", u"00000001", 0xBE0062},
      {u"TTypedBinaryValue", u"0000000g;", 0xBE0062},
      {u"TTypedBinaryValue", u"        ;", 0xBE0062},
      {u"TTypedBinaryValue", u"00000001;AQ", 0xBE0062},
      {u"tdword", u"1", 0xBE0063},
      {u"", u"1", 0xBE0063},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.type) + " " + ConvertToUtf8(c.text));
    // A refused text must leave the caller's value as it was, type included.
    RegValueData read = Common::String(u"kept");
    EXPECT_THAT(Registry::DeserializeValue(c.type, c.text, read), HasCode(c.code));
    EXPECT_TRUE(read == RegValueData(Common::String(u"kept")));
  }
}

// The result is what stands between the first and the last quote, so x"a"b"y gives a"b and loses
// the x and y as well. A text with fewer than two quotes stays whole.
TEST(RegValueText, StripsOnlyTheOuterQuotes) {
  struct Case {
    const char16_t* stored;
    const char16_t* text;
  };
  const Case cases[] = {
      {u"\"abc\"", u"abc"},          {u"abc", u"abc"},           {u"\"abc", u"\"abc"},
      {u"x\"a\"b\"y", u"a\"b"},       {u"\"\"", u""},              {u"  \"3\"\r\n", u"3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.stored));
    EXPECT_EQ(Registry::StripQuotes(c.stored), c.text);
  }
}

}  // namespace
