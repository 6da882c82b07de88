// Error chains as arguments.
#include "text_format/error_subformat.h"

#include "core/common/safe_assert.h"

namespace TextFormat {

// Checks the kind before reading the error, so a mismatch leaves output unchanged; an error's text
// goes after what output already holds.
void ErrorSubformat::Format(Common::String& output, const Argument& argument, const ArgumentFields&) {
  if (argument.Kind() != ArgumentKind::kError) {
    Common::SafeAssert("false", __FILE__, __LINE__);
    return;
  }
  if (!errors_) errors_ = CreateErrorFormat();
  output.append(errors_->Format(argument.GetError()));
}

}  // namespace TextFormat
