// The "error" subformat: the text of an error chain.
#pragma once
#include <memory>

#include "text_format/error_format.h"
#include "text_format/subformat.h"

namespace TextFormat {

// Writes an error as the error formatter does (made at first use and kept); the style is not
// read. Other kinds are reported and write nothing.
class ErrorSubformat final : public Subformat {
 public:
  void Format(Common::String& output, const Argument& argument, const ArgumentFields& fields) override;

 private:
  std::unique_ptr<ErrorFormat> errors_;
};

}  // namespace TextFormat
