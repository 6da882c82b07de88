// Shortening at ICU word boundaries, and padding.
#include "text_format/ellipsis_subformat.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/common/safe_assert.h"
#include "text_format/detail/text_utilities.h"

namespace TextFormat {
namespace {

constexpr int32_t kShortest = 5;       // styles below this never shorten
constexpr int32_t kEllipsisUnits = 3;  // "..."

// The first `keep` units of `text` and "...", where `keep` is the last word boundary at or
// before `room`, or the first boundary when that lies beyond. False when ICU gives no
// iterator.
bool WriteShortened(Common::String& output, const Common::String& text, int32_t room) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> words(icu::BreakIterator::createWordInstance(icu::Locale::getDefault(), status));
  if (U_FAILURE(status) || !words) return false;
  // A read-only alias; ICU lengths are 32-bit, and no boundary past `room` is needed.
  const auto length = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
  const icu::UnicodeString units(false, text.data(), length);
  words->setText(units);
  int32_t boundary = words->next();
  int32_t cut = boundary;
  while (boundary != icu::BreakIterator::DONE && boundary <= room) {
    cut = boundary;
    boundary = words->next();
  }
  if (cut == icu::BreakIterator::DONE) cut = room;
  output.append(text, 0, std::min(static_cast<size_t>(cut), text.size()));
  output.append(u"...");
  return true;
}

}  // namespace

void EllipsisSubformat::Format(Common::String& output, const Argument& argument, const ArgumentFields& fields) {
  if (!Detail::IsTextArgument(argument)) {
    Common::SafeAssert("false", __FILE__, __LINE__);
    return;
  }
  const Common::String& text = argument.GetText();
  const size_t start = output.size();
  Common::String style = fields[3];
  Detail::TrimBlanks(style);
  int32_t n = 0;
  if (!Detail::ParseInt32(style, n)) {
    Common::SafeAssert("false", __FILE__, __LINE__);
    output.append(text);
    return;
  }
  const bool pad = n < 0;
  const int32_t length = pad ? -n : n;  // ParseInt32 reads no magnitude above 2^31 - 1
  if (length < kShortest || static_cast<size_t>(length) >= text.size()) {
    output.append(text);
  } else if (!WriteShortened(output, text, length - kEllipsisUnits)) {
    Common::SafeAssert("false", __FILE__, __LINE__);
    output.append(text);
  }
  if (!pad) return;
  // The padding may not take the output past what the call may still write.
  const size_t written = output.size() - start;
  const size_t room = limit_.Room() > written ? limit_.Room() - written : 0;
  const size_t wanted = static_cast<size_t>(length);
  if (wanted > output.size() + room) {
    Detail::PadWithBlanks(output, output.size() + room);
    limit_.MarkReached();
    return;
  }
  Detail::PadWithBlanks(output, wanted);
}

}  // namespace TextFormat
