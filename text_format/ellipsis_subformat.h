// The "ellipsis" subformat: a text cut at a word boundary, with "..." after it.
//
//   {0,ellipsis,20}   "The quick brown fox jumps over the lazy dog" -> "The quick brown ..."
#pragma once
#include "text_format/detail/write_limit.h"
#include "text_format/subformat.h"

namespace TextFormat {

// The style (field 3, blanks trimmed) is n, a signed 32-bit number. A text longer than n (and
// n at least 5) keeps its words up to unit n - 3, at least its first word, then "..."; a
// shorter one is written whole. A negative n pads `output` with blanks until it is |n| units
// long, within what `limit` leaves (the formatter hands an outermost argument its whole text
// so far, a nested one a text of its own). Other kinds write nothing; they, a style that is not
// a number and a missing word break iterator are reported (the text is then written whole).
class EllipsisSubformat final : public Subformat {
 public:
  explicit EllipsisSubformat(Detail::WriteLimit& limit) : limit_(limit) {}

  void Format(Common::String& output, const Argument& argument, const ArgumentFields& fields) override;

 private:
  Detail::WriteLimit& limit_;
};

}  // namespace TextFormat
