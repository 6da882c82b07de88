// Error chains as multi-line text.
//
//   TextFormat::CreateErrorFormat()->Format(error);
//   // u"Bad value\n    Error code: 0xFC0031\n    Run : core/run.cpp(12)"
#pragma once
#include <memory>

#include "core/common/error.h"
#include "core/common/string.h"

namespace TextFormat {

// No state; any thread.
class ErrorFormat {
 public:
  virtual ~ErrorFormat() = default;

  // A block per record, outermost first, each ended by the next one's line break: the text,
  // the code, one line per parameter and the source location (or the location id). The chain
  // ends at a record without reason or with a reason of code 0; an empty error gives the
  // block of code 0 with the location id 0.
  virtual Common::String Format(const Common::Error& error) = 0;
};

// Never null.
std::unique_ptr<ErrorFormat> CreateErrorFormat();

}  // namespace TextFormat
