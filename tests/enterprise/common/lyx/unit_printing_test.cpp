/*
 * Compares printouts of unit trees with literal expected text, blanks and line ends included. One
 * helper goes through the stream form, with a chosen indentation and line end, the other through
 * ToString, whose lines start one blank in. Small trees fix the layout: one line for each unit,
 * two more blanks for each level, traits in brackets ahead of the children. Generated chains of
 * errors and composites then check sizes and ends of printouts too long to write out, and the last
 * tests cover cut and masked printouts.
 */
#include "enterprise/common/lyx/unit_printing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

#include "core/common/error.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/deep_chain.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace {

using namespace LyxTest;

// Gives access to the indentation and the line end, which ToString does not let a caller choose.
std::string Printed(const Lyx::View::Unit& unit, const std::string& indentation, bool line_end) {
  std::ostringstream out;
  Lyx::Util::Print(unit, indentation, out, line_end);
  return out.str();
}

// Converts the UTF-16 result back to UTF-8, so that expectations can be plain byte strings.
std::string ToUtf8String(const Lyx::View::Unit& unit) {
  const Common::String text = Lyx::Util::ToString(unit);
  return Common::MakeUtf8String(text.c_str());
}

const Common::Guid kGuid = GuidOf({0x13, 0xAC, 0x01, 0x8F, 0x9E, 0xF5, 0x51, 0x48, 0x92, 0x04, 0xDE, 0x1F, 0xD7, 0x7E,
                                   0x36, 0xB4});

// The unit is made by a function pointer and not stored, so none is built before the test runs.
// Lambdas without captures convert to such a pointer.
struct RootCase {
  const char* expected;
  UnitPtr (*unit)();
};

// The kind in brackets tells signed from unsigned numbers of one width: a byte prints as (h) and a
// signed byte as (a). The limits of the integer kinds are there to catch a conversion through a
// narrower or differently signed type. Byte kinds must print as numbers, not characters. Doubles
// get no padding: 0.1 stays "0.1", while a third needs sixteen digits.
const RootCase kRootCases[] = {
    {" Root (NIL)\n", [] { return Nil(); }},
    {" Root (b) = 1\n", [] { return Bool(true); }},
    {" Root (b) = 0\n", [] { return Bool(false); }},
    {" Root (h) = 255\n", [] { return Byte(255); }},
    {" Root (a) = -1\n", [] { return SByte(-1); }},
    {" Root (a) = -128\n", [] { return SByte(-128); }},
    {" Root (t) = 65535\n", [] { return Word(65535); }},
    {" Root (s) = -32768\n", [] { return SWord(-32768); }},
    {" Root (j) = 5\n", [] { return DWord(5); }},
    {" Root (j) = 4294967295\n", [] { return DWord(4294967295u); }},
    {" Root (i) = -2147483648\n", [] { return SDWord(-2147483647 - 1); }},
    {" Root (y) = 18446744073709551615\n", [] { return QWord(18446744073709551615ull); }},
    {" Root (x) = -9223372036854775808\n", [] { return SQWord(std::numeric_limits<long long>::min()); }},
    {" Root (d) = 0.1\n", [] { return Double(0.1); }},
    {" Root (d) = 1e+20\n", [] { return Double(1e20); }},
    {" Root (d) = 0.3333333333333333\n", [] { return Double(1.0 / 3.0); }},
    {" Root (d) = -2.5\n", [] { return Double(-2.5); }},
    {" Root (Blob) Size = 0\n", [] { return Blob({}); }},
    {" Root (Blob) Size = 3\n", [] { return Blob({1, 2, 3}); }},
    {" Root (Common::Guid) = 8F01AC13-F59E-4851-9204-DE1FD77E36B4\n", [] { return Guid(kGuid); }},
    {" Root (Common::String) = a\xc3\xa9\n", [] { return Str(u"a\u00e9"); }},
    {" Root (Common::String) = \n", [] { return Str(u""); }},
    {" Root (Common::Error) Code = 0 LineTag = 0\n", [] { return Err(Common::Error()); }},
    {" Root (Array)\n", [] { return Array(); }},
    {" Root (Composite)\n", [] { return Composite(); }},
};

TEST(UnitPrinting, ToStringOfEveryKindAtTheRoot) {
  for (const RootCase& c : kRootCases) {
    SCOPED_TRACE(c.expected);
    // The temporary unit lives until the whole statement ends, so it is still there while ToString
    // reads it.
    EXPECT_EQ(ToUtf8String(*c.unit()), c.expected);
  }
}

// With no indentation and no line end even the leading blank of ToString is gone, which shows that
// it comes from the indentation.
TEST(UnitPrinting, NilWithoutIndentationOrLineEnd) { EXPECT_EQ(Printed(*Nil(), "", false), "Root (NIL)"); }

TEST(UnitPrinting, TreeOfEveryKindWithTraitsAndNesting) {
  const UnitPtr tree = WithTrait(
      Composite(Prop("a", Nil()), Prop("b", Bool(true)), Prop("c", Byte(255)), Prop("d", SByte(-128)),
                Prop("e", Word(65535)), Prop("f", SWord(-1)), Prop("g", DWord(7)), Prop("h", SDWord(-7)),
                Prop("i", QWord(18446744073709551615ull)), Prop("j", SQWord(std::numeric_limits<long long>::min())),
                Prop("k", Double(0.5)), Prop("l", Blob({1, 2})), Prop("m", Guid(kGuid)), Prop("n", Str(u"a\u00e9")),
                Prop("o", Err(Common::Error())),
                Prop("p", Array(WithTrait(DWord(1), "Key", Nil()), Array(Str(u"deep")))),
                Prop("q", WithTrait(Composite(Prop("x", Str(u"y"))), "Tag", Composite(Prop("z", DWord(1)))))),
      "Is", Str(u"Job"));
  // Properties of the root stand 3 blanks in and their children 5. A trait's value is printed
  // without line ends but keeps its indentation: 'q' is at 3, its trait 'Tag' at 5, so 'z' follows
  // after 7 blanks, and the closing bracket after the 5 of the trait. Elements of an array show
  // their index where a property shows its name.
  EXPECT_EQ(ToUtf8String(*tree),
            " Root (Composite)\n"
            "   [Is (Common::String) = Job]\n"
            "   a (NIL)\n"
            "   b (b) = 1\n"
            "   c (h) = 255\n"
            "   d (a) = -128\n"
            "   e (t) = 65535\n"
            "   f (s) = -1\n"
            "   g (j) = 7\n"
            "   h (i) = -7\n"
            "   i (y) = 18446744073709551615\n"
            "   j (x) = -9223372036854775808\n"
            "   k (d) = 0.5\n"
            "   l (Blob) Size = 2\n"
            "   m (Common::Guid) = 8F01AC13-F59E-4851-9204-DE1FD77E36B4\n"
            "   n (Common::String) = a\xc3\xa9\n"
            "   o (Common::Error) Code = 0 LineTag = 0\n"
            "   p (Array)\n"
            "     0 (j) = 1\n"
            "       [Key (NIL)]\n"
            "     1 (Array)\n"
            "       0 (Common::String) = deep\n"
            "   q (Composite)\n"
            "     [Tag (Composite)       z (j) = 1     ]\n"
            "     x (Common::String) = y\n");
}

TEST(UnitPrinting, TheSameTreeWithoutLineEndsRunsOn) {
  const UnitPtr tree = WithTrait(Composite(Prop("A", DWord(5)), Prop("B", Array(Bool(true)))), "Is", Str(u"Job"));
  // The indentation text starts every unit's line and is extended by two blanks for each level, so
  // "> " grows to ">   " for the children. Without line ends only these prefixes mark where the
  // next unit starts.
  EXPECT_EQ(Printed(*tree, "> ", false),
            "> Root (Composite)>   [Is (Common::String) = Job]>   A (j) = 5>   B (Array)>     0 (b) = 1");
}

TEST(UnitPrinting, TraitValuesRunOnInsideTheirBrackets) {
  // A trait value with a trait of its own, and one holding an array with an element.
  const UnitPtr unit =
      WithTrait(WithTrait(DWord(1), "Outer", WithTrait(Str(u"x"), "Inner", Nil())), "List", Array(Byte(2)));
  // The closing bracket gets blanks in front when the value is an array or a composite, as after
  // "= 2" in 'List'. After the string in 'Outer' it follows directly, even though that value has a
  // trait of its own.
  EXPECT_EQ(ToUtf8String(*unit),
            " Root (j) = 1\n"
            "   [List (Array)     0 (h) = 2   ]\n"
            "   [Outer (Common::String) = x     [Inner (NIL)]]\n");
}

TEST(UnitPrinting, ArrayElementsAreNumberedAfreshInEveryArray) {
  const UnitPtr unit = Array(Array(Nil(), Nil()), Nil(), Array(Nil()));
  // An inner array starts again at 0, and the outer one goes on where it was: after the two
  // elements of the first array, the next outer index is 1.
  EXPECT_EQ(ToUtf8String(*unit),
            " Root (Array)\n"
            "   0 (Array)\n"
            "     0 (NIL)\n"
            "     1 (NIL)\n"
            "   1 (NIL)\n"
            "   2 (Array)\n"
            "     0 (NIL)\n");
}

// The outermost error has a reason, which in turn has its own, so two levels of nesting are
// checked together with a trait on the unit.
TEST(UnitPrinting, ErrorsShowEachReasonOnALineOfItsOwn) {
  Common::Error error(0xfa000c, u"Broken", Common::ErrorLocation{0x1234abcdull, "f.cpp", "F", 1});
  Common::Error reason(5, Common::ErrorLocation{0xffull, "g.cpp", "G", 2});
  reason.SetReason(Common::Error(7, u"root cause", Common::ErrorLocation{0x10ull, "h.cpp", "H", 3}));
  error.SetReason(reason);
  const UnitPtr unit = WithTrait(Err(error), "Nil", Nil());
  // The code is decimal and the tag hexadecimal: 0xfa000c prints as 16384012, while the location
  // id 0x1234abcd keeps its digits. The message part is left out for the reason that has none.
  // Traits of the unit follow after the last reason, at the first level again.
  EXPECT_EQ(ToUtf8String(*unit),
            " Root (Common::Error) Code = 16384012 LineTag = 1234abcd Message = Broken\n"
            "   (SubError) Code = 5 LineTag = ff\n"
            "     (SubError) Code = 7 LineTag = 10 Message = root cause\n"
            "   [Nil (NIL)]\n");
}

// `length` records: a head of code 9, then records of code 5 whose location ids count from 1.
Common::Error Chain(size_t length) {
  // Built from the innermost record outwards, since each new record takes the chain so far as its
  // reason. For a length of 4 the loop runs with i = 3, 2, 1, and the head makes the fourth. The
  // first round passes on an error that is still empty, which adds no line to a printout. Lengths
  // 0 and 1 both give the head alone.
  Common::Error chain;
  for (size_t i = length; i-- > 1;) {
    Common::Error outer(5, Common::ErrorLocation{i, nullptr, nullptr, 0});
    outer.SetReason(chain);
    chain = std::move(outer);
  }
  Common::Error head(9, Common::ErrorLocation{});
  head.SetReason(chain);
  return head;
}

TEST(UnitPrinting, ReasonsPastThirtyTwoStepsStayAtThatIndentation) {
  // Reason i (from 1) is 1 + 2 min(i, 32) blanks in; its location id is i in hexadecimal.
  std::string expected = " Root (Common::Error) Code = 9 LineTag = 0\n";
  const char* const ids[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", "c", "d", "e", "f", "10", "11",
                             "12", "13", "14", "15", "16", "17", "18", "19", "1a", "1b", "1c", "1d", "1e", "1f",
                             "20", "21", "22", "23", "24"};
  for (size_t i = 1; i <= std::size(ids); ++i) {
    // Reason 1 has 3 blanks and reason 32 has 65; reasons 33 to 36 keep the 65, as the minimum
    // stops growing.
    expected += std::string(1 + 2 * std::min<size_t>(i, 32), ' ') + "(SubError) Code = 5 LineTag = " + ids[i - 1] + "\n";
  }
  // The trait goes back to 3 blanks: the depth of the reasons does not carry over to what follows
  // them.
  expected += "   [t (NIL)]\n";
  // One more than the number of ids, because the head is a record too but is not printed as a
  // reason.
  EXPECT_EQ(ToUtf8String(*WithTrait(Err(Chain(1 + std::size(ids))), "t", Nil())), expected);
}

TEST(UnitPrinting, AChainFarLongerThanTheStackHoldsPrintsInProportionToItsLength) {
  // 20,000 records (280 KB in the byte form).
  constexpr size_t kLength = 20000;
  const std::string printed = ToUtf8String(*Err(Chain(kLength)));
  size_t id_digits = 0;
  // Counts the hexadecimal digits of each location id. The largest, 19999, is 4e1f, so four digits
  // are enough.
  for (size_t i = 1; i < kLength; ++i) id_digits += i < 0x10 ? 1 : i < 0x100 ? 2 : i < 0x1000 ? 3 : 4;
  // Reasons 1 to 32 have 3, 5, ... 65 blanks in front, every later one 65.
  const size_t blanks = 32 + 2 * (32 * 33 / 2) + (kLength - 1 - 32) * 65;
  // The blanks come to 1,088 for the first 32 reasons and 19,967 times 65 for the rest, 1,298,943
  // together. With the indentation capped, the size grows linearly with the length; without the
  // cap it would grow with its square.
  EXPECT_EQ(printed.size(), std::string(" Root (Common::Error) Code = 9 LineTag = 0\n").size() + blanks +
                                (kLength - 1) * std::string("(SubError) Code = 5 LineTag = \n").size() + id_digits);
  // The last two reasons are 19998 and 19999, so a chain that is cut short or loses its order
  // shows up here even if the size happens to match.
  const std::string tail = std::string(65, ' ') + "(SubError) Code = 5 LineTag = 4e1e\n" + std::string(65, ' ') +
                           "(SubError) Code = 5 LineTag = 4e1f\n";
  ASSERT_GE(printed.size(), tail.size());
  EXPECT_EQ(printed.substr(printed.size() - tail.size()), tail);
}

TEST(UnitPrinting, PrintKeepsTheStreamsNumberSettings) {
  std::ostringstream out;
  // The caller's base stays in force for the numbers in the printout: 26 bytes show as 1a and the
  // code 0x1f as 1f.
  out << std::hex;
  Lyx::Util::Print(*Composite(Prop("b", Blob(Lyx::ByteArray(26))), Prop("e", Err(Common::Error(0x1f, Common::ErrorLocation{})))), "", out,
                   true);
  EXPECT_EQ(out.str(),
            "Root (Composite)\n"
            "  b (Blob) Size = 1a\n"
            "  e (Common::Error) Code = 1f LineTag = 0\n");
}

TEST(UnitPrinting, InvalidUtf8InNamesBecomesReplacementCharacters) {
  // The byte ff cannot occur in valid UTF-8. It becomes the three bytes ef bf bd of the
  // replacement character U+FFFD, and the 'a' in front is kept.
  const UnitPtr unit = Composite(Prop(Lyx::StaticName::Owning("a\xff"), Nil()));
  EXPECT_EQ(Printed(*unit, "", true), "Root (Composite)\n  a\xef\xbf\xbd (NIL)\n");
}

TEST(UnitPrinting, ACutPrintoutKeepsWholeCharactersAndEndsWithDots) {
  // " Root (Composite)\n   a (j) = 1\n   b (Common::String) = \xc3\xa9\n" is 58 bytes.
  const UnitPtr unit = Composite(Prop("a", DWord(1)), Prop("b", Str(u"\u00e9")));
  // The limit counts bytes of UTF-8, and the dots come on top of it. At 57 only the last line end
  // is lost. At 56 the limit falls inside the two bytes of the last character, so the whole
  // character goes and 55 bytes remain. The first two lines take 31 bytes, and at 0 nothing but
  // the dots is left.
  const struct {
    size_t max_bytes;
    const char* expected;
  } cases[] = {
      {58, " Root (Composite)\n   a (j) = 1\n   b (Common::String) = \xc3\xa9\n"},
      {57, " Root (Composite)\n   a (j) = 1\n   b (Common::String) = \xc3\xa9..."},
      {56, " Root (Composite)\n   a (j) = 1\n   b (Common::String) = ..."},
      {31, " Root (Composite)\n   a (j) = 1\n..."},
      {0, "..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max_bytes);
    EXPECT_EQ(Common::MakeUtf8String(Lyx::Util::ToString(*unit, c.max_bytes).c_str()), c.expected);
  }
}

TEST(UnitPrinting, ACutPrintoutStopsWalkingATreeFarDeeperThanTheStackHolds) {
  // Uncut, the text would be enormous, since each level is indented further than the one above,
  // and a walk that recursed for each level could exhaust the stack.
  const UnitPtr chain = NestedChain(100000, DWord(1));
  const std::string printed = Common::MakeUtf8String(Lyx::Util::ToString(*chain, 4096).c_str());
  // Allows three bytes beyond the limit for the dots.
  EXPECT_LE(printed.size(), 4096u + 3);
  EXPECT_TRUE(printed.starts_with(" Root (Composite)\n   a (Composite)\n     a (Composite)\n"))
      << printed.substr(0, 80);
  EXPECT_EQ(printed.substr(printed.size() - 3), "...");
}

// The whole printout of a chain deeper than a small stack holds frames for: every level on
// its line, one step further in.
TEST(UnitPrinting, AWholeDeepChainPrintsOnASmallStack) {
  constexpr size_t kLevels = 2000;
  const UnitPtr chain = NestedChain(kLevels, DWord(1));
  std::string printed;
  // Only the printing and the conversion run on the small stack; the chain is built and destroyed
  // outside. The text comes back through the captured reference.
  OnSmallStack([&] { printed = ToUtf8String(*chain); });
  size_t expected = std::string(" Root (Composite)\n").size();
  // Adds up the composites at depths 1 to 1998, each with 1 + 2 * depth blanks. The root's line is
  // already counted, and the unit at depth 1999 is the dword, added below.
  for (size_t depth = 1; depth + 1 < kLevels; ++depth) expected += 1 + 2 * depth + std::string("a (Composite)\n").size();
  const std::string leaf = " " + std::string(2 * (kLevels - 1), ' ') + "a (j) = 1\n";
  expected += leaf.size();
  EXPECT_EQ(printed.size(), expected);
  EXPECT_TRUE(printed.starts_with(" Root (Composite)\n   a (Composite)\n     a (Composite)\n"))
      << printed.substr(0, 80);
  // The size alone could match by accident; the start and the end show that the indentation grows
  // from the first level to the last.
  EXPECT_TRUE(printed.ends_with(leaf));
}

TEST(UnitPrinting, TheMaskedPrintoutHidesPasswordsAndObscuredUnitsOnly) {
  // "ArchivePassword" ends in "Password" and is hidden although it is a composite; "PasswordHint"
  // only starts with it and is shown. The 'Obscured' trait hides a unit whatever its name, and
  // also an array element, which has no name.
  const UnitPtr unit = Composite(
      Prop("UserName", Str(u"bob")), Prop("Password", Str(u"s3cret")),
      Prop("ArchivePassword", Composite(Prop("Inner", Str(u"deep")))), Prop("PasswordHint", Str(u"pet")),
      Prop("Key", WithTrait(Blob({1, 2, 3}), "Obscured", Nil())),
      Prop("List", Array(WithTrait(Str(u"hidden"), "Obscured", Nil()), Str(u"shown"))));
  std::ostringstream masked;
  Lyx::Util::PrintMasked(*unit, " ", masked, true);
  // A hidden unit keeps its name and kind and loses its value. For the composite that means its
  // children are not printed at all, so 'Inner' does not appear. The traits of a hidden unit are
  // still listed.
  const std::string expected =
      " Root (Composite)\n"
      "   ArchivePassword (Composite) = ***\n"
      "   Key (Blob) = ***\n"
      "     [Obscured (NIL)]\n"
      "   List (Array)\n"
      "     0 (Common::String) = ***\n"
      "       [Obscured (NIL)]\n"
      "     1 (Common::String) = shown\n"
      "   Password (Common::String) = ***\n"
      "   PasswordHint (Common::String) = pet\n"
      "   UserName (Common::String) = bob\n";
  EXPECT_EQ(masked.str(), expected);
  // The limit of 4096 bytes is well above the length of this text, so the string form must agree
  // with the stream form and have no dots.
  EXPECT_EQ(Common::MakeUtf8String(Lyx::Util::ToMaskedString(*unit, 4096).c_str()), expected);
  // The plain printout stays as it is.
  const std::string plain = ToUtf8String(*unit);
  EXPECT_NE(plain.find("Password (Common::String) = s3cret"), std::string::npos);
  EXPECT_NE(plain.find("Inner (Common::String) = deep"), std::string::npos);
}

}  // namespace
