// The description of a piece of work: a text and the location that made it.
#pragma once
#include <utility>

#include "core/common/error_location.h"
#include "core/common/string.h"

namespace Async {

// A plain value; copies are independent. The default one reads "Undefined job" and points at
// its own constructor. Defined inline so that the host's jobs can make one too.
struct WorkDescription {
  WorkDescription() : location(COMMON_ERROR_LOCATION()), text(u"Undefined job") {}
  WorkDescription(Common::String description_text, const Common::ErrorLocation& description_location)
      : location(description_location), text(std::move(description_text)) {}

  Common::ErrorLocation location;
  Common::String text;
};

inline WorkDescription MakeWorkDescription(Common::String text, const Common::ErrorLocation& location) {
  return WorkDescription(std::move(text), location);
}

}  // namespace Async
