// Log lines: the checked hand-over to the logging library.
#include "core/common/log.h"

#include "core/common/safe_assert.h"

namespace Common {

void Log(uint32_t level, Logging::Tracer* tracer, LineTag tag, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  LogV(level, tracer, tag, format, arguments);
  va_end(arguments);
}

void LogV(uint32_t level, Logging::Tracer* tracer, LineTag tag, const char* format, va_list arguments) {
  if (format == nullptr) {
    static_cast<void>(COMMON_SAFE_ASSERT(format));
    return;
  }
  Logging_LogWithTag(tracer, level, format, arguments, tag);
}

}  // namespace Common
