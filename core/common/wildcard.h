// Wildcard match of a whole text against a pattern with a many-units and a one-unit wildcard.
//
//   MatchWildcard(u"aXbYb", u"a%b", u'%', u'_')  // true
#pragma once
#include <string_view>

namespace Common {

// True when the whole of `text` matches `pattern`, where `many` stands for any run of units
// (also none) and `one` for exactly one unit; every other pattern unit matches itself. The
// empty pattern matches every text. Units are compared as they are, without case folding.
bool MatchWildcard(std::u16string_view text, std::u16string_view pattern, char16_t many, char16_t one);

}  // namespace Common
