// The error texts of the object-model serializer and deserializer.
#include "enterprise/common/lyx/serialize/message_formatting.h"

#include <string>
#include <vector>

#include "core/common/placeholders.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx::Serialization::Detail {
namespace {

// Error texts are built in two steps: narrow arguments are cut at their first NUL byte and widened
// to UTF-16, then the list of arguments is put into the pattern's placeholders. The public
// functions differ in the list they assemble, and no state is kept between calls.
Common::String Widen(std::string_view text) {
  Common::String wide;
  // Without a NUL, find gives npos and substr keeps the whole view; with "ab\0cd" it gives 2 and
  // just "ab" is converted.
  Common::Utf8ToUtf16(wide, text.data(), text.substr(0, text.find('\0')).size());
  return wide;
}

Common::String Fill(const char16_t* pattern, std::vector<Common::String> arguments) {
  return Common::SubstitutePlaceholders(Common::String(pattern == nullptr ? u"" : pattern), arguments);
}

}  // namespace

Common::String FormatMessageWithNarrowArgument(const char16_t* pattern, std::string_view argument0) {
  return Fill(pattern, {Widen(argument0)});
}

Common::String FormatMessageWithPathAndIndex(const char16_t* pattern, std::string_view path, uint64_t index) {
  return Fill(pattern, {Widen(path), Widen(std::to_string(index))});
}

Common::String FormatMessageWithTextAndPath(const char16_t* pattern, const Common::String& text,
                                            std::string_view path) {
  // `text` is UTF-16 already and goes in unchanged, so the cut at a NUL applies to `path` alone.
  return Fill(pattern, {text, Widen(path)});
}

Common::String FormatMessageWithTwoNarrowArguments(const char16_t* pattern, std::string_view argument0,
                                                   std::string_view argument1) {
  return Fill(pattern, {Widen(argument0), Widen(argument1)});
}

}  // namespace Lyx::Serialization::Detail
