/*
 * Formats the GUID as text and passes it to the general placeholder substitution as its sole
 * argument, after refusing a null pattern.
 */
#include "enterprise/managers/vesk/backupers/task_execution_window/format_message_with_guid.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "core/common/placeholders.h"
#include "enterprise/common/strings/utf8.h"

Common::String FormatMessageWithGuid(const char16_t* pattern, const Common::Guid& guid) {
  if (pattern == nullptr) throw std::logic_error("FormatMessageWithGuid: null pattern");
  const std::string text = guid.ToString();
  Common::String argument;
  (void)Common::Utf8ToUtf16(argument, text.data(), text.size());
  // With a single argument, index 0 is the highest that can be filled.
  const std::vector<Common::String> arguments{argument};
  return Common::SubstitutePlaceholders(Common::String(pattern), arguments);
}
