// Safe assertions: a failed internal check is reported (log, trace event, stack trace) and
// execution goes on, unless the process was set up to stop in the debugger or to abort.
//
//   if (!(count > 0)) { COMMON_SAFE_ASSERT(count > 0); return kFallback; }
//
// The process settings come from BRIMTEL_SAFE_ASSERT, read at the first assertion: unset or
// empty gives the words debug, log, event and stack; a hexadecimal number other than 0 (an
// optional "0x" first) is the mask itself; anything else is a list of blank-separated words
// (the first 127 characters count): "break" 0x01, "debug" 0x02, "log" 0x04, "event" 0x08,
// "msgbox" 0x10, "abort" 0x20, "stack" 0x40. An unknown word switches the handler off. With
// "log", BRIMTEL_SAFE_ASSERT_LOGFILE picks the log stream: "stdout", "stderr" (the default)
// or a file opened for appending (standard error when it cannot be opened).
#pragma once
#include <cstdint>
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

// Receives assertion messages and stack texts (level 5, facility 0, code 27) when the settings
// have "event". `text` is valid only during the call.
using SafeAssertEventSink = void (*)(uint32_t level, uint32_t facility, uint32_t code, const char* text);

// Installs the process's event sink (null removes it). Start-up code installs the trace
// forwarder. Any thread.
void SetSafeAssertEventSink(SafeAssertEventSink sink) noexcept;

}  // namespace Common

// Checks `condition`; on failure reports it with its text, file and line. Evaluates to true
// when the condition held or execution should go on.
#define COMMON_SAFE_ASSERT(condition) \
  (static_cast<bool>(condition) || ::Common::SafeAssert(#condition, __FILE__, __LINE__))
