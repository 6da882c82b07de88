// Numbered placeholder substitution.
#include "core/common/placeholders.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string_view>

#include "enterprise/common/strings/utf8.h"

namespace Common {
namespace {

// Checks the replacement of numbered placeholders such as {0} by arguments, for wide and narrow
// strings and for the form with a single argument. A pattern is read once from left to right, and
// what is inserted is not read again. Braces that hold no plain number stay as text, while a
// number without an argument ends the replacing for the rest of the pattern.
struct PlaceholderCase {
  std::u16string_view pattern;
  std::vector<String> arguments;
  std::u16string_view expected;
};

// In "{{0}}" the first brace stays as text and the search goes on at the second, which gives
// "{a}". 4294967297 is 2^32 + 1, so its low 32 bits are 1 and the second argument is taken.
const PlaceholderCase kCases[] = {
    {u"{0} of {1}", {u"3", u"5"}, u"3 of 5"},
    {u"{1}{0}", {u"a", u"b"}, u"ba"},
    {u"{0}{0}-{0}", {u"x"}, u"xx-x"},
    {u"", {u"a"}, u""},
    {u"no placeholders", {}, u"no placeholders"},
    // An index past the end stops everything from there on.
    {u"{2} and {0}", {u"a", u"b"}, u"{2} and {0}"},
    {u"{0} and {2} and {1}", {u"a", u"b"}, u"a and {2} and {1}"},
    {u"{0}", {}, u"{0}"},
    // Braces not holding only digits stay.
    {u"{}", {u"a"}, u"{}"},
    {u"{x}", {u"a"}, u"{x}"},
    {u"{12", {u"a"}, u"{12"},
    {u"{1a}{0}", {u"a", u"b"}, u"{1a}a"},
    {u"{ 0}{0 }", {u"a"}, u"{ 0}{0 }"},
    {u"{", {u"a"}, u"{"},
    {u"{{0}}", {u"a"}, u"{a}"},
    {u"{0}}", {u"a"}, u"a}"},
    // Leading zeros; the index keeps its low 32 bits.
    {u"{007}", {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"seven"}, u"seven"},
    {u"{00000000000000000000000000000001}", {u"a", u"b"}, u"b"},
    {u"{4294967297}", {u"a", u"b"}, u"b"},
    // Inserted text is never searched again.
    {u"{0}{1}", {u"{1}", u"b"}, u"{1}b"},
    {u"{0}", {u"{0}"}, u"{0}"},
    {u"<{0}>", {u""}, u"<>"},
};

TEST(SubstitutePlaceholders, ReplacesNumberedPlaceholders) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(ConvertToUtf8(String(c.pattern)));
    EXPECT_EQ(SubstitutePlaceholders(String(c.pattern), c.arguments), c.expected);
  }
}

TEST(SubstitutePlaceholders, NarrowFormFollowsTheSameRules) {
  struct NarrowCase {
    std::string_view pattern;
    std::vector<std::string> arguments;
    std::string_view expected;
  };
  // In "{x}{12{0}" neither {x} nor the unclosed {12 ends the search, so the {0} after them is
  // still replaced.
  const NarrowCase cases[] = {
      {"{0} of {1}", {"3", "5"}, "3 of 5"},
      {"{2} and {0}", {"a", "b"}, "{2} and {0}"},
      {"{x}{12{0}", {"a"}, "{x}{12a"},
      {"{007}", {"0", "1", "2", "3", "4", "5", "6", "seven"}, "seven"},
      {"{0}{1}", {"{1}", "b"}, "{1}b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(SubstitutePlaceholders(std::string(c.pattern), c.arguments), c.expected);
  }
}

// A null argument inserts nothing, but a null pattern throws. {1} is past the one argument and so
// also keeps the {0} behind it from being replaced.
TEST(Placeholders, FormatWithArgumentReplacesEveryPlaceholderZero) {
  EXPECT_EQ(FormatWithArgument(u"Cannot use {0}: {0}", u"X"), u"Cannot use X: X");
  EXPECT_EQ(FormatWithArgument(u"Cannot use {0}: {0}", nullptr), u"Cannot use : ");
  EXPECT_EQ(FormatWithArgument(u"{0}", u"{0}"), u"{0}");
  EXPECT_EQ(FormatWithArgument(u"{1} {0}", u"X"), u"{1} {0}");
  EXPECT_THROW(FormatWithArgument(nullptr, u"X"), std::logic_error);
}

}  // namespace
}  // namespace Common
