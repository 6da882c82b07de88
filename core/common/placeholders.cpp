/*
 * Replaces numbered placeholders in 8-bit and UTF-16 text with one template. Substitute edits a
 * copy of the pattern from left to right, and `position` marks where the next search begins, so
 * text already handled is not read twice. The public functions choose the character type or wrap a
 * single argument in a list.
 */
#include "core/common/placeholders.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace Common {
namespace {

// Digits beyond this many in one placeholder do not change its number.
constexpr size_t kMaxIndexDigits = 63;

template <typename Char>
bool IsDigit(Char unit) {
  return unit >= Char('0') && unit <= Char('9');
}

template <typename Text>
Text Substitute(const Text& pattern, const std::vector<Text>& arguments) {
  using Char = typename Text::value_type;
  Text text = pattern;
  size_t position = 0;
  for (;;) {
    const size_t open = text.find(Char('{'), position);
    if (open == Text::npos) return text;
    const size_t first_digit = open + 1;
    // Steps over this brace alone, so in "{{0}" the second brace still opens a placeholder.
    if (first_digit >= text.size() || !IsDigit(text[first_digit])) {
      position = open + 1;
      continue;
    }
    size_t end = first_digit;
    while (end < text.size() && IsDigit(text[end])) ++end;
    if (end >= text.size() || text[end] != Char('}')) {
      // Resumes at the unit that broke the run, not behind it, because it may itself be an opening
      // brace: "{1{0}" still has its "{0}" replaced.
      position = end;
      continue;
    }
    // Arithmetic on 32 bits keeps exactly the low 32 bits of the decimal value.
    uint32_t index = 0;
    const size_t digit_count = end - first_digit < kMaxIndexDigits ? end - first_digit : kMaxIndexDigits;
    for (size_t i = first_digit; i < first_digit + digit_count; ++i) {
      index = index * 10u + static_cast<uint32_t>(text[i] - Char('0'));
    }
    // Replacements made so far are kept. The number is already reduced to 32 bits here, so
    // "{4294967296}" counts as 0.
    if (index >= arguments.size()) return text;
    const Text& argument = arguments[index];
    text.replace(open, end + 1 - open, argument);
    // Continues behind the inserted text. An argument of "{0}" would otherwise be replaced by
    // itself without end.
    position = open + argument.size();
  }
}

}  // namespace

std::string SubstitutePlaceholders(const std::string& pattern, const std::vector<std::string>& arguments) {
  return Substitute(pattern, arguments);
}

String SubstitutePlaceholders(const String& pattern, const std::vector<String>& arguments) {
  return Substitute(pattern, arguments);
}

String FormatWithArgument(const char16_t* pattern, const char16_t* argument) {
  if (pattern == nullptr) throw std::logic_error("basic_string: construction from null is not valid");
  const std::vector<String> arguments{String(argument == nullptr ? u"" : argument)};
  return Substitute(String(pattern), arguments);
}

}  // namespace Common
