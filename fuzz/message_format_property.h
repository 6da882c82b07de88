// The property the message-format fuzz target checks, shared with the test that replays its
// inputs: a UTF-8 pattern with one fixed argument of each kind formats without a fault, two
// fresh formatters give the same text and the same reports, a call makes at most 16 reports
// and one line counting the rest, and the text stays within the formatter's limit and, for
// patterns without "concord" and "ellipsis" (the types that can write more than they read),
// within a bound linear in the pattern's length. A type may also be spelled by nested
// arguments' texts, so patterns with an argument in a type field count as those types too.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/time/datetime.h"
#include "enterprise/common/strings/utf8.h"
#include "text_format/argument.h"
#include "text_format/detail/write_limit.h"
#include "text_format/error_format.h"
#include "text_format/message_format.h"

namespace MessageFormatFuzz {

// Text units one argument may write beyond the text and error arguments' own lengths.
inline constexpr size_t kUnitsPerArgument = 2048;

// Lines of reports one call may make: 16 reports and the line counting the rest.
inline constexpr size_t kMaxReportLines = 17;

inline constexpr uint8_t kGuidBytes[16] = {0x13, 0xAC, 0x01, 0x8F, 0x9E, 0xF5, 0x51, 0x48,
                                           0x92, 0x04, 0xDE, 0x1F, 0xD7, 0x7E, 0x36, 0xB4};

// One argument of each kind, in kind order: 1234.5, -1234567, 2^64 - 1, a path with blanks,
// 2020-01-15 15:04:05 local time, an error with a POSIX reason, and a GUID.
inline std::vector<TextFormat::Argument> FixedArguments() {
  Common::Error error(0x00FC0031, u"The value is bad.", COMMON_ERROR_LOCATION());
  error.AddPosixError(2);
  std::vector<TextFormat::Argument> arguments;
  arguments.emplace_back(1234.5);
  arguments.emplace_back(int64_t{-1234567});
  arguments.emplace_back(UINT64_MAX);
  arguments.emplace_back(u"/backup/daily/full set/plan.txt");
  arguments.emplace_back(Common::DateTime(Common::DateTime::kLocal,
                                          {.year = 2020, .month = 1, .day = 15, .hour = 15, .minute = 4, .second = 5}));
  arguments.emplace_back(error);
  arguments.emplace_back(Common::Guid::FromBytes(kGuidBytes));
  return arguments;
}

// Whether an argument opens inside another's type field, where its text becomes part of the
// type's name. Reads the pattern as the formatter does: U+F800 toggles quoting, a comma starts
// the next of fields 1 to 4, and units outside arguments are plain text.
inline bool TypeMayBeSpelledByArguments(const Common::String& pattern) {
  constexpr char16_t kQuote = u'\uF800';
  constexpr uint32_t kTypeField = 2;
  constexpr uint32_t kLastField = 4;
  std::vector<uint32_t> open;  // the field each open argument is in, outermost first
  bool quoting = false;
  for (const char16_t unit : pattern) {
    if (unit == kQuote) {
      quoting = !quoting;
    } else if (quoting) {
      continue;
    } else if (unit == u'{') {
      if (!open.empty() && open.back() == kTypeField) return true;
      open.push_back(1);
    } else if (open.empty()) {
      continue;
    } else if (unit == u',') {
      open.back() = std::min(open.back() + 1, kLastField);
    } else if (unit == u'}') {
      open.pop_back();
    }
  }
  return false;
}

// Formats `data` as a pattern with two fresh formatters. `reports` gives every safe-assertion
// message so far, one a line. False with the reason in `why` when the texts or reports
// differ, there are more report lines than a call may make, or the text is longer than a bound.
inline bool FormattersAgree(const uint8_t* data, size_t size, const std::function<std::string()>& reports,
                            std::string& why) {
  Common::String pattern;
  Common::Utf8ToUtf16(pattern, reinterpret_cast<const char*>(data), size);
  const std::vector<TextFormat::Argument> arguments = FixedArguments();
  const uint32_t count = static_cast<uint32_t>(arguments.size());

  const size_t before = reports().size();
  const Common::String first = TextFormat::CreateMessageFormat()->Format(pattern, arguments.data(), count);
  const std::string first_reports = reports().substr(before);
  const size_t middle = reports().size();
  const Common::String second = TextFormat::CreateMessageFormat()->Format(pattern, arguments.data(), count);
  const std::string second_reports = reports().substr(middle);
  if (first != second) {
    why = "two formatters give different texts";
    return false;
  }
  if (first_reports != second_reports) {
    why = "two formatters give different reports:\n" + first_reports + "against\n" + second_reports;
    return false;
  }
  const auto lines = static_cast<size_t>(std::count(first_reports.begin(), first_reports.end(), '\n'));
  if (lines > kMaxReportLines) {
    why = "one call made " + std::to_string(lines) + " report lines";
    return false;
  }
  if (first.size() > TextFormat::Detail::kMaxUnitsPerFormat) {
    why = "the text has " + std::to_string(first.size()) + " units, more than the formatter's limit";
    return false;
  }
  if (pattern.find(u"concord") != Common::String::npos || pattern.find(u"ellipsis") != Common::String::npos ||
      TypeMayBeSpelledByArguments(pattern)) {
    return true;
  }
  const size_t own_units = arguments[3].GetText().size() +
                           TextFormat::CreateErrorFormat()->Format(arguments[5].GetError()).size();
  const size_t bound = (pattern.size() + 1) * (kUnitsPerArgument + own_units);
  if (first.size() > bound) {
    why = "the text has " + std::to_string(first.size()) + " units, more than " + std::to_string(bound);
    return false;
  }
  return true;
}

}  // namespace MessageFormatFuzz
