// The message formatter: a pattern with numbered, typed arguments as one text.
//
//   auto formatter = TextFormat::CreateMessageFormat();
//   const TextFormat::Argument arguments[] = {TextFormat::Argument(1234.5), TextFormat::Argument(u"backup")};
//   formatter->Format(u"{0,number} files in {1}", arguments, 2);  // u"1,234.5 files in backup"
//
// An argument is written {index}, {index,type}, {index,type,style} or
// {index,type,style,pattern}; U+F800 toggles quoting, under which "{", "}" and "," are plain
// text (quote characters are dropped from literal text and kept in an argument's fields). An
// argument inside another one is formatted first and its text stands in its place. The types
// are "number", "date", "time", "date_time", "choice", "concord", "size", "ellipsis",
// "path_ellipsis", "error" and "time_span"; an argument without a type is written in its
// kind's default text.
#pragma once
#include <cstdint>
#include <memory>

#include "core/common/string.h"
#include "text_format/argument.h"

namespace TextFormat {

// One formatter belongs to one thread at a time; it keeps the formatters its subformats make
// between calls. Separate formatters are independent.
class MessageFormat {
 public:
  virtual ~MessageFormat() = default;

  // The text of `pattern` with its arguments taken from `arguments[0, count)`. A bad index, an
  // unknown type, a style or kind a type cannot handle and a pattern ending inside an argument
  // are reported through the safe assertion, and the text goes on: a bad index writes
  // "{" index "}", an unknown type nothing, an unclosed argument its pattern text from its
  // outermost "{". One call reports at most 16 times, then writes one line with the number of
  // reports left out. The text returned has at most 2^22 units, and nested arguments' texts
  // cost at most 2^24 units in all (what their subformats write, and what is read of them again
  // unit by unit): the write that would pass either is cut, reported once, and the text so far
  // is returned. Throws only what allocating text throws.
  virtual Common::String Format(const Common::String& pattern, const Argument* arguments, uint32_t count) = 0;
};

// Never null; the caller owns it.
std::unique_ptr<MessageFormat> CreateMessageFormat();

}  // namespace TextFormat
