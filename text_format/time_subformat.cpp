// Points in time in the style a pattern names.
#include "text_format/time_subformat.h"

#include "core/common/safe_assert.h"
#include "text_format/detail/text_utilities.h"

namespace TextFormat {
namespace {

// Style numbers of Common::CreateTimeFormat.
constexpr uint32_t kShort = 0;
constexpr uint32_t kLong = 2;
constexpr uint32_t kFull = 3;

// Trims a copy, as the field is const, then compares exactly: " long " gives 2, while "Long" is
// reported and gives 3.
uint32_t StyleNumber(const Common::String& field) {
  Common::String style = field;
  Detail::TrimBlanks(style);
  if (style == u"full") return kFull;
  if (style == u"long") return kLong;
  if (style == u"short") return kShort;
  Common::SafeAssert("false", __FILE__, __LINE__);
  return kFull;
}

}  // namespace

void TimeSubformat::Format(Common::String& output, const Argument& argument, const ArgumentFields& fields) {
  // Runs before the kind check, so a wrong style is reported even for an argument that writes
  // nothing.
  const uint32_t style = StyleNumber(fields[3]);
  if (argument.Kind() != ArgumentKind::kDateTime) {
    Common::SafeAssert("false", __FILE__, __LINE__);
    return;
  }
  // The null test matters on the first call: `style_` starts at 0, which equals "short", before
  // there is a formatter.
  if (!times_ || style_ != style) {
    times_ = Common::CreateTimeFormat(static_cast<int32_t>(style), static_cast<int32_t>(mode_));
    style_ = style;
  }
  Common::String text;
  times_->Format(argument.GetDateTime(), text);
  output.append(text);
}

}  // namespace TextFormat
