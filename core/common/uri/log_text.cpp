// Cutting passwords out of URI texts for log lines.
#include "core/common/uri/log_text.h"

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
    const size_t at = text.rfind(u'@', end == 0 ? 0 : end - 1);
    if (at == Common::String::npos || at < authority) continue;
    const size_t colon = text.find(u':', authority);
    if (colon == Common::String::npos || colon > at) continue;
    result.append(text, copied, colon - copied);
    copied = at;
  }
  if (copied == 0) return text;
  result.append(text, copied, Common::String::npos);
  return result;
}

std::string WithoutPasswordUtf8(const Common::String& text) { return ToUtf8(WithoutPassword(text)); }

}  // namespace UriUtils
