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
// off or the process stopped in the debugger. A report past the number a SafeAssertReportLimit
// allows is only counted (true).
bool HandleSafeAssert(const char* expression, const char* file, int line, const char* message);

// Reads BRIMTEL_SAFE_ASSERT and BRIMTEL_SAFE_ASSERT_LOGFILE; only the first call does anything.
void ReadSafeAssertSettings();

// Receives assertion messages and stack texts (level 5, facility 0, code 27) when the settings
// have "event". `text` is valid only during the call.
using SafeAssertEventSink = void (*)(uint32_t level, uint32_t facility, uint32_t code, const char* text);

// Installs the process's event sink (null removes it). Start-up code installs the trace
// forwarder. Any thread.
void SetSafeAssertEventSink(SafeAssertEventSink sink) noexcept;

// Caps the reports of failed assertions on the thread that made it, while it lives: the first
// `max_reports` are reported as the settings say, later ones are only counted (execution goes
// on), and the destructor writes one line with their number, when there are any, where the
// messages go (log stream, event sink), without a stack trace:
//   "Failed assertions not reported: N, file FILE, line LINE"
// with the file and line given here. A limit made while another one is in force on the thread
// changes nothing. Lives on the stack of the thread that made it.
class SafeAssertReportLimit {
 public:
  SafeAssertReportLimit(uint32_t max_reports, const char* file, int line) noexcept;
  ~SafeAssertReportLimit();

  SafeAssertReportLimit(const SafeAssertReportLimit&) = delete;
  SafeAssertReportLimit& operator=(const SafeAssertReportLimit&) = delete;

 private:
  friend bool HandleSafeAssert(const char* expression, const char* file, int line, const char* message);

  // True when one more report may go out; otherwise counts it as left out.
  bool Admit() noexcept;

  uint32_t max_reports_;
  uint32_t reported_ = 0;
  uint64_t left_out_ = 0;
  const char* file_;
  int line_;
  bool in_force_;
};

}  // namespace Common

// Checks `condition`; on failure reports it with its text, file and line. Evaluates to true
// when the condition held or execution should go on.
#define COMMON_SAFE_ASSERT(condition) \
  (static_cast<bool>(condition) || ::Common::SafeAssert(#condition, __FILE__, __LINE__))
