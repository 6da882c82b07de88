// Safe assertions: a failed internal check is reported (log, trace event, stack trace) and
// execution goes on, unless the process was set up to stop in the debugger or to abort.
//
//   if (!(count > 0)) { COMMON_SAFE_ASSERT(count > 0); return kFallback; }
#pragma once
#include <string>

namespace Common {

// Formats "Assertion failed: %s, file %s, line %d" (at most 539 characters) and hands it to
// HandleSafeAssert. True when execution should simply go on.
bool SafeAssert(const char* expression, const char* file, int line);

// Reports an assertion as the process settings say (first call reads them). `expression` and
// `message` may be null. True when execution should go on; false when the handler is switched
// off or the process stopped in the debugger.
bool HandleSafeAssert(const char* expression, const char* file, int line, const char* message);

// Reads BRIMTEL_SAFE_ASSERT and BRIMTEL_SAFE_ASSERT_LOGFILE; only the first call does anything.
void ReadSafeAssertSettings();

}  // namespace Common

// Checks `condition`; on failure reports it with its text, file and line. Evaluates to true
// when the condition held or execution should go on.
#define COMMON_SAFE_ASSERT(condition) \
  (static_cast<bool>(condition) || ::Common::SafeAssert(#condition, __FILE__, __LINE__))
