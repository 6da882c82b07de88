// Texts of scalar unit values.
#include "enterprise/serialize/unit_value_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace Serialization {
namespace {

using namespace LyxTest;  // NOLINT: the unit makers

struct TextCase {
  const char* name;
  UnitPtr unit;
  std::u16string text;
};

TEST(UnitValueToString, WritesTheTextOfEachScalarKind) {
  TextCase cases[] = {
      {"true", Bool(true), u"1"},
      {"false", Bool(false), u"0"},
      {"byte 200", Byte(200), u"200"},
      {"byte 255", Byte(255), u"255"},
      {"sbyte -1", SByte(-1), u"-1"},
      {"sbyte -128", SByte(-128), u"-128"},
      {"word 65535", Word(65535), u"65535"},
      {"sword -32768", SWord(-32768), u"-32768"},
      {"dword max", DWord(4294967295u), u"4294967295"},
      {"sdword min", SDWord(std::numeric_limits<int>::min()), u"-2147483648"},
      {"qword max", QWord(18446744073709551615ull), u"18446744073709551615"},
      {"sqword min", SQWord(std::numeric_limits<long long>::min()), u"-9223372036854775808"},
      {"double 0.1", Double(0.1), u"0.1"},
      {"double 100", Double(100), u"100"},
      {"double 1/3", Double(1.0 / 3.0), u"0.3333333333333333"},
      {"double -0", Double(-0.0), u"-0"},
      {"double 1e300", Double(1e300), u"1e+300"},
      {"double 2^-1074", Double(std::numeric_limits<double>::denorm_min()), u"4.940656458412465e-324"},
      {"double inf", Double(HUGE_VAL), u"inf"},
      {"double -max", Double(-std::numeric_limits<double>::max()), u"-1.797693134862316e+308"},
      {"blob AB", Blob({0x41, 0x42, 0x00, 0x43}), u"AB"},
      {"blob empty", Blob({}), u""},
      {"blob UTF-8", Blob({0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80}), u"\u00e9\U0001F600"},
      {"blob malformed", Blob({0x41, 0xFF, 0x42}), u"A\uFFFDB"},
      {"blob overlong zero", Blob({0x41, 0xC0, 0x80, 0x42}), u"A"},
      {"guid", Guid(GuidOf({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E,
                            0x0F, 0xF0})),
       u"04030201-0605-0807-090A-0B0C0D0E0FF0"},
      {"string", Str(std::u16string(u"a\0b", 3)), std::u16string(u"a\0b", 3)},
      {"error", Err(Common::Error(0xfa000a, u"Kinds differ.", COMMON_ERROR_LOCATION())), u"16384010: Kinds differ."},
      {"success", Err(Common::Error()), u"0: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Common::String text = u"old";
    EXPECT_TRUE(UnitValueToString(*c.unit, text));
    EXPECT_EQ(text, c.text);
  }
}

TEST(UnitValueToString, WritesOnlyTheHeadRecordOfAnError) {
  Common::Error outer(0x9c0001, u"outer", COMMON_ERROR_LOCATION());
  outer.SetReason(Common::Error(5, u"inner", COMMON_ERROR_LOCATION()));
  Common::String text;
  EXPECT_TRUE(UnitValueToString(*Err(outer), text));
  EXPECT_EQ(text, u"10223617: outer");
}

TEST(UnitValueToString, LeavesTheTextForKindsWithoutOne) {
  UnitPtr units[] = {Nil(), Array(Str(u"x")), Composite(Prop("a", Str(u"x")))};
  for (const auto& unit : units) {
    Common::String text = u"kept";
    EXPECT_FALSE(UnitValueToString(*unit, text));
    EXPECT_EQ(text, u"kept");
  }
}

TEST(UnitValueToString, IgnoresTraits) {
  UnitPtr unit = WithTrait(DWord(5), "Is", Str(u"x"));
  Common::String text;
  EXPECT_TRUE(UnitValueToString(*unit, text));
  EXPECT_EQ(text, u"5");
}

}  // namespace
}  // namespace Serialization
