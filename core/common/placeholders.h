// Numbered placeholders: "{0}", "{1}", ... in a pattern replaced by the argument of that number.
//
//   SubstitutePlaceholders(u"{0} of {1}", {u"3", u"5"})  // u"3 of 5"
#pragma once
#include <string>
#include <vector>

#include "core/common/string.h"

namespace Common {

// A copy of `pattern` in which each "{N}" (N decimal digits, kept to their low 32 bits) is
// replaced by arguments[N]. Inserted text is not searched again. Braces not holding only digits
// are left as they are. The first N past the end of `arguments` stops the substitution: that
// placeholder and everything after it stay unchanged.
std::string SubstitutePlaceholders(const std::string& pattern, const std::vector<std::string>& arguments);

// The same over UTF-16 text.
String SubstitutePlaceholders(const String& pattern, const std::vector<String>& arguments);

// `pattern` with every "{0}" replaced by `argument` (null counts as empty). A null pattern
// throws std::logic_error.
String FormatWithArgument(const char16_t* pattern, const char16_t* argument);

}  // namespace Common
