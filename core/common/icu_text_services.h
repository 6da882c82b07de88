// Small text services over ICU and the C library: bytes of the system code page to text, case
// mapping, environment variables as text, and the plural rule of the current language.
//
//   Common::String name;
//   if (Common::ConvertFromCodepage(name, bytes, size)) Common::ToUpper(name);
#pragma once
#include <cstddef>

#include "core/common/string.h"

namespace Common {

// Replaces `out` with the text of `bytes`, which end at the first NUL or after `length` bytes,
// in the code page that the localized system code page names. False, and `out` empty, when
// ICU reports a conversion error. Any thread may call it; conversions run one at a time.
bool ConvertFromCodepage(String& out, const char* bytes, size_t length);

// Upper- or lower-cases `text` in place by ICU's default locale. False, and `text` unchanged,
// when ICU cannot give a result.
bool ToUpper(String& text);
bool ToLower(String& text);

// The value of the variable `name` (read up to its first NUL); empty when it is not set or
// its value is not valid UTF-8.
String GetEnvironmentVariable(const String& name);

// The current language's plural-rule number, its localized text read as a decimal integer
// (leading blanks and a sign allowed, clamped to the int range); 0 when the text has no leading
// digits or no text bundle is loaded.
int GetPluralRule();

namespace Detail {

// `text` read as GetPluralRule reads it; null gives 0.
int ReadPluralRule(const char16_t* text);

}  // namespace Detail
}  // namespace Common
