// Log sections: entry and exit through the logging library.
#include "core/common/log_section.h"

#include <cstdarg>
#include <exception>

namespace Logging {

Section::Section(Tracer* tracer, uint32_t level, Common::LineTag tag) noexcept
    : tracer_(tracer),
      level_(level),
      enabled_(Logging_CheckLevel(tracer, level)),
      tag_(tag),
      uncaught_at_start_(std::uncaught_exceptions()) {}

Section::~Section() { Leave(); }

void Section::Enter(const char* format, ...) noexcept {
  if (!enabled_) return;
  va_list arguments;
  va_start(arguments, format);
  Logging_LogEnterSection(level_, tracer_, &state_, format, arguments, tag_);
  va_end(arguments);
}

void Section::Leave() noexcept {
  if (!enabled_) return;
  // More exceptions in flight than when the guard was made: this scope is being unwound.
  const bool exception_propagating = std::uncaught_exceptions() > uncaught_at_start_;
  Logging_LogLeaveSection(level_, tracer_, &state_, exception_propagating, tag_);
}

}  // namespace Logging
