// Volume name parsers of the current and the older naming scheme.
#include "enterprise/backup/archive/volume_name_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "enterprise/common/strings/utf8.h"

namespace Corvane::Archive {
namespace {

// Checks how a volume file name is split into base name, backup type, counters and extension. The
// V2 parser reads the name from its end and takes it only if the whole pattern fits; otherwise its
// fields keep their starting values. The V1 parser cuts a number in parentheses and leaves type
// and counters at those same values, so ExpectFields can compare both through the common base. The
// factory tries V2 first and falls back to V1.
struct V2Case {
  std::u16string name;
  bool valid;
  std::u16string base;
  uint32_t type, b, s, v;
  std::u16string extension;
};

void ExpectFields(const VolumeNameParser& parser, const V2Case& c) {
  EXPECT_EQ(parser.IsValid(), c.valid);
  EXPECT_EQ(parser.GetBaseName(), c.base);
  EXPECT_EQ(parser.GetBackupType(), c.type);
  EXPECT_EQ(parser.GetBNumber(), c.b);
  EXPECT_EQ(parser.GetSNumber(), c.s);
  EXPECT_EQ(parser.GetVNumber(), c.v);
  EXPECT_EQ(parser.GetExtension(), c.extension);
}

TEST(VolumeNameParserV2, ReadsTheCurrentSchemeFromTheEnd) {
  // Type is 0 for full, 1 for inc and 2 for diff, and a missing _v part leaves v at 1. Reading
  // from the end lets the base name hold underscores, digits and dots, as in "My_Arch_1". The "-2"
  // of "v3-2" is dropped. For the large counters, 4294967301 is 2^32 + 5 and gives 5. The base may
  // be empty, but the underscore before the type must be there.
  const V2Case cases[] = {
      {u"Archive_full_b1_s1_v1.jvx", true, u"Archive", 0, 1, 1, 1, u"jvx"},
      {u"Archive_inc_b2_s3.jvx", true, u"Archive", 1, 2, 3, 1, u"jvx"},
      {u"Archive_diff_b1_s2_v3-2.jvx", true, u"Archive", 2, 1, 2, 3, u"jvx"},
      {u"My_Arch_1_full_b10_s20_v30.jvxx", true, u"My_Arch_1", 0, 10, 20, 30, u"jvxx"},
      {u"_full_b1_s1.jvx", true, u"", 0, 1, 1, 1, u"jvx"},
      {u"Archive_full_b1_s1", true, u"Archive", 0, 1, 1, 1, u""},
      {u"a.b_inc_b1_s1.jvx", true, u"a.b", 1, 1, 1, 1, u"jvx"},
      // Counters keep their low 32 bits.
      {u"A_full_b4294967296_s4294967297_v4294967301.jvx", true, u"A", 0, 0, 1, 5, u"jvx"},
      {u"A_full_b18446744073709551615_s1.jvx", true, u"A", 0, 0xFFFFFFFFu, 1, 1, u"jvx"},
      // Not the current scheme: every field as before parsing.
      {u"Archive_full_b1.jvx", false, u"", 0, 1, 1, 1, u""},
      {u"Archive_FULL_b1_s1.jvx", false, u"", 0, 1, 1, 1, u""},
      {u"full_b1_s1.jvx", false, u"", 0, 1, 1, 1, u""},
      {u"Archive_full_b1_s.jvx", false, u"", 0, 1, 1, 1, u""},
      {u"Archive_full_b_s1.jvx", false, u"", 0, 1, 1, 1, u""},
      {u"Archive_full_b1s1.jvx", false, u"", 0, 1, 1, 1, u""},
      {u"Archive_incr_b1_s1.jvx", false, u"", 0, 1, 1, 1, u""},
      {u"_b1_s1.jvx", false, u"", 0, 1, 1, 1, u""},
      {u"-2.jvx", false, u"", 0, 1, 1, 1, u""},
      {u"", false, u"", 0, 1, 1, 1, u""},
      // A counter past 64 bits is no number.
      {u"A_full_b18446744073709551616_s1.jvx", false, u"", 0, 1, 1, 1, u""},
      {u"A_full_b1_s1_v18446744073709551616.jvx", false, u"", 0, 1, 1, 1, u""},
  };
  for (const V2Case& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.name));
    ExpectFields(VolumeNameParserV2(c.name), c);
  }
}

struct V1Case {
  std::u16string name, base, extension;
};

TEST(VolumeNameParserV1, CutsTheParenthesisedNumber) {
  // Digits after the closing parenthesis go too, and only the last pair is cut. Parentheses
  // without a number stay, and so does "(2)" when nothing else would be left of the name.
  const V1Case cases[] = {
      {u"Archive(2).jvx", u"Archive", u"jvx"},   {u"Archive(2)3.jvx", u"Archive", u"jvx"},
      {u"(2).jvx", u"(2)", u"jvx"},             {u"Archive.jvx", u"Archive", u"jvx"},
      {u"Archive7.jvx", u"Archive7", u"jvx"},   {u"Archive().jvx", u"Archive()", u"jvx"},
      {u"Archive(x).jvx", u"Archive(x)", u"jvx"}, {u"A(1)(2)", u"A(1)", u""},
  };
  for (const V1Case& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.name));
    // The expected record says not valid even where a number was cut, with type 0 and counters 1.
    ExpectFields(VolumeNameParserV1(c.name), V2Case{c.name, false, c.base, 0, 1, 1, 1, c.extension});
  }
}

TEST(VolumeNameParser, FactoryTriesTheCurrentSchemeFirst) {
  const auto current = CreateVolumeNameParser(u"Archive_inc_b2_s3.jvx");
  EXPECT_TRUE(current->IsValid());
  // The cast shows which class the factory chose, which the common interface does not tell.
  EXPECT_NE(dynamic_cast<const VolumeNameParserV2*>(current.get()), nullptr);
  const auto older = CreateVolumeNameParser(u"Archive(2).jvx");
  EXPECT_FALSE(older->IsValid());
  EXPECT_NE(dynamic_cast<const VolumeNameParserV1*>(older.get()), nullptr);
  EXPECT_EQ(older->GetBaseName(), u"Archive");
}

}  // namespace
}  // namespace Corvane::Archive
