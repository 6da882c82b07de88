// Line tags: where a log line comes from (source file, function signature, line), built by
// the logging library.
//
//   Common::Log(Common::kLogInformation, nullptr, COMMON_LINE_TAG(), "Opened %s", name);
#pragma once
#include <cstdint>

#include "platform/logging.h"

namespace Common {

// Three machine words, opaque to the module; passed by value.
using LineTag = LoggingLineTag;

// The tag of `file` (project-relative), `function` (its full signature) and `line`. The texts
// must outlive the tag; literals do.
inline LineTag MakeLineTag(const char* file, const char* function, uint32_t line) noexcept {
  LineTag tag{};
  Logging_BuildLineTag(&tag, file, function, line);
  return tag;
}

}  // namespace Common

// The tag of the line where it stands, naming the enclosing function's full signature.
#define COMMON_LINE_TAG() (::Common::MakeLineTag(__FILE__, __PRETTY_FUNCTION__, __LINE__))
