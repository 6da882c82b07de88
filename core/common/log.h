// Log lines: printf-style lines at a level, each with a line tag, written by the logging
// library.
//
//   COMMON_LOG(Common::kLogError, "Cannot open %s: %s", path, description.c_str());
//   COMMON_LOG_ON(Logging_GetTracer("nrv"), Common::kLogFailure, "Too many events (%d)", count);
#pragma once
#include <cstdarg>
#include <cstdint>

#include "core/common/line_tag.h"

namespace Common {

// Levels of log lines and trace events.
inline constexpr uint32_t kLogDetail = 1;
inline constexpr uint32_t kLogInformation = 2;
inline constexpr uint32_t kLogFailure = 3;  // a failure that does not stop the work
inline constexpr uint32_t kLogError = 4;
inline constexpr uint32_t kLogAssertion = 5;

// Hands the line to the logging library, which writes it on `tracer` (null: the default
// channel) when `level` passes its threshold. A null `format` is reported through the safe
// assertion and nothing is written. Any thread.
void Log(uint32_t level, Logging::Tracer* tracer, LineTag tag, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void LogV(uint32_t level, Logging::Tracer* tracer, LineTag tag, const char* format, va_list arguments);

}  // namespace Common

// A line on the default channel, tagged with the line where it stands.
#define COMMON_LOG(level, ...) ::Common::Log((level), nullptr, COMMON_LINE_TAG(), __VA_ARGS__)
// A line on `tracer`, a channel of Logging_GetTracer.
#define COMMON_LOG_ON(tracer, level, ...) ::Common::Log((level), (tracer), COMMON_LINE_TAG(), __VA_ARGS__)
