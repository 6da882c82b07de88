// The interface of the message formatter's subformats, one per type keyword.
#pragma once
#include <array>

#include "core/common/string.h"
#include "text_format/argument.h"

namespace TextFormat {

// The texts the parser collects for one argument: 0 the literal text before it (already
// written), 1 the index as written, 2 the type keyword, 3 the style, 4 everything after the
// third comma without further unquoted commas. Quote characters (U+F800) inside the argument
// stay in these texts.
using ArgumentFields = std::array<Common::String, 5>;

// Subformats are members of their formatter and are never deleted through this interface.
// Bad input is reported through the safe assertion; the text written then is the fallback.
class Subformat {
 public:
  // Appends the text of `argument` to `output`.
  virtual void Format(Common::String& output, const Argument& argument, const ArgumentFields& fields) = 0;

 protected:
  ~Subformat() = default;
};

}  // namespace TextFormat
