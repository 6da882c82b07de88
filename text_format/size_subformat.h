// The "size" subformat: a number of bytes in a unit the style names or the size picks.
#pragma once
#include <memory>

#include "text_format/size_format.h"
#include "text_format/subformat.h"

namespace TextFormat {

// Styles (field 3, blanks trimmed): none picks the unit; "bytes", "KB", "MB", "GB" and "TB"
// fix it; any other is reported and picks the unit. Other kinds than numbers are reported and
// write nothing.
class SizeSubformat final : public Subformat {
 public:
  void Format(Common::String& output, const Argument& argument, const ArgumentFields& fields) override;

 private:
  std::unique_ptr<SizeFormat> sizes_;
};

}  // namespace TextFormat
