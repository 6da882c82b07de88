// The "path_ellipsis" subformat: a path shortened by putting "..." for folders in its middle.
//
//   {0,path_ellipsis,16}   "/a/b/c/d/file.txt" -> "/.../d/file.txt"
#pragma once
#include "text_format/subformat.h"

namespace TextFormat {

// The style (field 3, blanks trimmed) is the longest text wanted, an unsigned decimal number.
// A longer path with at least three separators ("/" or "\") keeps a head up to a separator and
// a tail from one of its last two separators around "...": the longest tail, then the longest
// head that fit; when none fits, the head to the first separator and the tail from the last.
// Other kinds write nothing; they and a style that is not a number (the path is then written
// whole) are reported.
class PathEllipsisSubformat final : public Subformat {
 public:
  void Format(Common::String& output, const Argument& argument, const ArgumentFields& fields) override;
};

}  // namespace TextFormat
