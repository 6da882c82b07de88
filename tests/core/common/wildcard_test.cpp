// Wildcard match with a many-units and a one-unit wildcard.
#include "core/common/wildcard.h"

#include <gtest/gtest.h>

#include "enterprise/common/strings/utf8.h"

namespace Common {
namespace {

struct WildcardCase {
  std::u16string_view pattern;
  std::u16string_view text;
  bool matches;
};

constexpr WildcardCase kCases[] = {
    {u"%a", u"aba", true},
    {u"%a", u"ba", true},
    {u"%a", u"ab", false},
    {u"a_c", u"abc", true},
    {u"a_c", u"ac", false},
    {u"a_c", u"abbc", false},
    {u"%", u"", true},
    {u"", u"", true},
    {u"", u"abc", true},
    {u"a%b", u"aXbYb", true},
    {u"a%b", u"aXbYc", false},
    {u"a%b", u"ab", true},
    {u"%", u"anything", true},
    {u"%%", u"x", true},
    {u"abc", u"abc", true},
    {u"abc", u"abd", false},
    {u"abc", u"ab", false},
    {u"ab", u"abc", false},
    {u"abc", u"ABC", false},
    {u"_", u"", false},
    {u"_", u"x", true},
    {u"__", u"x", false},
    {u"%_", u"", false},
    {u"%_", u"x", true},
    {u"a%", u"a", true},
    {u"a%", u"ba", false},
    {u"%b%", u"aaa", false},
    {u"%b%", u"aba", true},
    {u"%ab%cd", u"xabyabzcd", true},
    {u"%ab%cd", u"xabyabzc", false},
    {u"a%a%a", u"aaa", true},
    {u"a%a%a", u"aa", false},
    {u"%a_c", u"abcabc", true},
    {u"x", u"", false},
};

TEST(MatchWildcard, MatchesTableWithPercentAndUnderscore) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(ConvertToUtf8(String(c.pattern)) + " ~ " + ConvertToUtf8(String(c.text)));
    EXPECT_EQ(MatchWildcard(c.text, c.pattern, u'%', u'_'), c.matches);
  }
}

TEST(MatchWildcard, WildcardUnitsAreTheOnesGiven) {
  EXPECT_TRUE(MatchWildcard(u"a%c", u"a%c", u'*', u'?'));
  EXPECT_FALSE(MatchWildcard(u"abc", u"a%c", u'*', u'?'));
  EXPECT_TRUE(MatchWildcard(u"abbc", u"a*c", u'*', u'?'));
  EXPECT_TRUE(MatchWildcard(u"abc", u"a?c", u'*', u'?'));
  EXPECT_FALSE(MatchWildcard(u"a_c_", u"a?c", u'*', u'?'));
  // Units beyond ASCII and surrogate halves are compared one by one.
  EXPECT_TRUE(MatchWildcard(u"\u00e9t\u00e9", u"_t_", u'%', u'_'));
  EXPECT_TRUE(MatchWildcard(u"\U0001F600", u"__", u'%', u'_'));
  EXPECT_FALSE(MatchWildcard(u"\U0001F600", u"_", u'%', u'_'));
}

}  // namespace
}  // namespace Common
