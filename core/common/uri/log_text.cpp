// Cutting passwords out of URI texts for log lines.
#include "core/common/uri/log_text.h"

#include <string_view>

#include "core/common/uri/utils.h"

namespace UriUtils {

Common::String WithoutPassword(const Common::String& text) {
  static constexpr std::u16string_view kAuthorityStart = u"://";
  Common::String result;
  size_t copied = 0;
  size_t search = 0;
  while (true) {
    const size_t marker = text.find(kAuthorityStart, search);
    if (marker == Common::String::npos) break;
    const size_t authority = marker + kAuthorityStart.size();
    size_t end = text.find_first_of(u"/\\?#", authority);
    if (end == Common::String::npos) end = text.size();
    search = end;
    // Only the authority is searched, so a text of many authorities costs its length.
    const std::u16string_view part = std::u16string_view(text).substr(authority, end - authority);
    const size_t at = part.rfind(u'@');
    if (at == std::u16string_view::npos) continue;
    const size_t colon = part.substr(0, at).find(u':');
    if (colon == std::u16string_view::npos) continue;
    result.append(text, copied, authority + colon - copied);
    copied = authority + at;
  }
  if (copied == 0) return text;
  result.append(text, copied, Common::String::npos);
  return result;
}

std::string WithoutPasswordUtf8(const Common::String& text) { return ToUtf8(WithoutPassword(text)); }

}  // namespace UriUtils
