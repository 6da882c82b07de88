// Logging library: log lines with line tags, log sections and tracers (named channels).
//
// Every function may be called from any thread. Lines below the library's level threshold are
// dropped; where lines go and the threshold are the host's choice.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "platform/api.h"

namespace Common {
class Error;
}  // namespace Common

// Where a log line comes from; three machine words that only the library reads. The texts it
// was built from must outlive every use of the tag (literals do).
struct LoggingLineTag {
  uintptr_t words[3];
};

// The library's record of one open log section. The caller owns it, zero-fills it before
// entry and keeps it unchanged until the section is left.
struct LoggingSectionState {
  uintptr_t words[4];
};

namespace Logging {

// A channel of the logging library, with trace entries for the module's trace sinks. Owned by
// the library; lives for the life of the process.
class PLATFORM_API Tracer {
 public:
  virtual void TraceText(uintptr_t context, uint32_t level, uint16_t facility, uint16_t code,
                         const char16_t* text) = 0;
  // `text` may be null; `data` holds `size` bytes.
  virtual void TraceBuffer(uintptr_t context, uint32_t level, uint16_t facility, uint16_t code, const char16_t* text,
                           const void* data, uint64_t size) = 0;
  // Writes the code and text of every record of the chain, outermost first.
  virtual void TraceError(uintptr_t context, uint32_t level, const Common::Error& error) = 0;

 protected:
  ~Tracer() = default;
};

}  // namespace Logging

extern "C" {

// Fills `tag` from the source file, the function signature and the line.
PLATFORM_API void Logging_BuildLineTag(LoggingLineTag* tag, const char* file, const char* function, uint32_t line);

// True when lines of `level` are written on `tracer` (null: the default channel).
PLATFORM_API bool Logging_CheckLevel(Logging::Tracer* tracer, uint32_t level);

// The channel called `name`, made on first request; null or "" gives the default channel.
PLATFORM_API Logging::Tracer* Logging_GetTracer(const char* name);

// Writes the printf-style line on `tracer` (null: the default channel) when `level` passes.
PLATFORM_API void Logging_LogWithTag(Logging::Tracer* tracer, uint32_t level, const char* format, va_list arguments,
                                     LoggingLineTag tag);

// Writes the `size` bytes of `text` as a line, as Logging_LogWithTag does.
PLATFORM_API void Logging_LogBuffer(Logging::Tracer* tracer, uint32_t level, const char* text, size_t size,
                                    LoggingLineTag tag);

// Opens a log section with a printf-style title (`format` may be null) when `level` passes:
// writes the entry line and indents the calling thread's later lines.
PLATFORM_API void Logging_LogEnterSection(uint32_t level, Logging::Tracer* tracer, LoggingSectionState* state,
                                          const char* format, va_list arguments, LoggingLineTag tag);

// Closes the section that `state` records (nothing when it was not entered) on the thread
// that entered it, saying whether an exception is propagating.
PLATFORM_API void Logging_LogLeaveSection(uint32_t level, Logging::Tracer* tracer, LoggingSectionState* state,
                                          bool exception_propagating, LoggingLineTag tag);

}  // extern "C"
