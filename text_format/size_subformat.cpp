// Byte counts in the unit a style names.
#include "text_format/size_subformat.h"

#include <array>
#include <string_view>

#include "core/common/safe_assert.h"
#include "text_format/detail/text_utilities.h"

namespace TextFormat {
namespace {

// Style words in unit order.
constexpr std::array<std::u16string_view, SU_SIZE> kUnitStyles = {u"bytes", u"KB", u"MB", u"GB", u"TB"};

}  // namespace

// Converts a number argument to double and writes it in the unit whose style word equals the
// trimmed field, or in a picked unit when the field is blank. Other kinds are reported and write
// nothing.
void SizeSubformat::Format(Common::String& output, const Argument& argument, const ArgumentFields& fields) {
  double size = 0;
  switch (argument.Kind()) {
    case ArgumentKind::kDouble:
      size = argument.GetDouble();
      break;
    case ArgumentKind::kSigned:
      // Counts beyond 2^53 may be rounded here.
      size = static_cast<double>(argument.GetSigned());
      break;
    case ArgumentKind::kUnsigned:
      size = static_cast<double>(argument.GetUnsigned());
      break;
    case ArgumentKind::kText:
    case ArgumentKind::kDateTime:
    case ArgumentKind::kError:
    case ArgumentKind::kGuid:
      Common::SafeAssert("false", __FILE__, __LINE__);
      return;
  }
  if (!sizes_) sizes_ = CreateSizeFormat();
  Common::String style = fields[3];
  Detail::TrimBlanks(style);
  if (style.empty()) {
    output.append(sizes_->Format(size));
    return;
  }
  for (uint32_t unit = 0; unit < SU_SIZE; ++unit) {
    // The comparison is exact, so "kb" does not match "KB". The index of the word is the unit
    // number: "MB" is 2, which divides by 1024 * 1024.
    if (style == kUnitStyles[unit]) {
      output.append(sizes_->FormatInUnit(unit, size));
      return;
    }
  }
  // An unknown style is reported, but the size is still written, as if the style were blank.
  Common::SafeAssert("false", __FILE__, __LINE__);
  output.append(sizes_->Format(size));
}

}  // namespace TextFormat
