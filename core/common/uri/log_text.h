// URI texts as log lines may show them: without the password of a "user:password@" part.
//
//   UriUtils::WithoutPassword(u"ftp://u:pw@h/x");   // u"ftp://u@h/x"
#pragma once
#include <string>

#include "core/common/string.h"

namespace UriUtils {

// `text` with the password of every authority cut out: after each "://", the authority runs to
// the first '/', '\', '?' or '#'; when it holds an '@', a ':' before the last '@' starts the
// password, which is cut up to that '@'. Works on the text alone, so a text that does not parse
// as a URI loses its password too; a text without one comes back unchanged. Never throws
// anything but an allocation failure.
Common::String WithoutPassword(const Common::String& text);
// The same as UTF-8, for log lines.
std::string WithoutPasswordUtf8(const Common::String& text);

}  // namespace UriUtils
