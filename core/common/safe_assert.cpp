// Safe assertions: the settings read once per process, and the handler that reports a failed
// check to the log stream, the event sink and the debugger.
#include "core/common/safe_assert.h"

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

#include "core/common/backtrace.h"
#include "core/common/diagnostics.h"
#include "core/common/safe_close.h"

namespace Common {
namespace {

constexpr uint64_t kBreak = 0x01;
constexpr uint64_t kDebug = 0x02;
constexpr uint64_t kLog = 0x04;
constexpr uint64_t kEvent = 0x08;
constexpr uint64_t kMsgBox = 0x10;
constexpr uint64_t kAbort = 0x20;
constexpr uint64_t kStack = 0x40;
constexpr uint64_t kDefaultMask = kDebug | kLog | kEvent | kStack;
constexpr uint64_t kSwitchedOff = ~uint64_t{0};

constexpr size_t kMessageLimit = 540;     // 539 characters and the NUL
constexpr size_t kWordListLimit = 127;    // characters of a word list that count
constexpr uint32_t kStackFrames = 32;
constexpr uint32_t kOwnFrames = 2;        // PrintBacktrace and the handler
constexpr uint32_t kEventLevel = 5;
constexpr uint32_t kEventFacility = 0;
constexpr uint32_t kEventCode = 27;
constexpr size_t kStackTextStep = 1024;

struct Word {
  std::string_view name;
  uint64_t bit;
};
constexpr Word kWords[] = {{"break", kBreak}, {"debug", kDebug},   {"log", kLog},     {"event", kEvent},
                           {"msgbox", kMsgBox}, {"abort", kAbort}, {"stack", kStack}};

// Written once under g_settings_once; only read afterwards.
uint64_t g_mask = kDefaultMask;
// The stream may be replaced by standard error when the module unloads, hence atomic.
std::atomic<FILE*> g_log_stream{nullptr};
FILE* g_log_file = nullptr;  // the file we opened, if any
std::once_flag g_settings_once;

std::atomic<SafeAssertEventSink> g_event_sink{nullptr};

// The report limit in force on this thread, if any.
constinit thread_local SafeAssertReportLimit* t_report_limit = nullptr;

FILE* LogStream() {
  FILE* stream = g_log_stream.load(std::memory_order_acquire);
  return stream != nullptr ? stream : stderr;
}

// Closes the log file when the module is unloaded; later assertions write to standard error.
struct LogFileCloser {
  ~LogFileCloser() {
    if (g_log_file == nullptr) return;
    g_log_stream.store(stderr, std::memory_order_release);
    SafeFClose(g_log_file);
    g_log_file = nullptr;
  }
};

void OpenLogStream() {
  if (g_log_file != nullptr) return;
  const char* name = std::getenv("BRIMTEL_SAFE_ASSERT_LOGFILE");
  if (name == nullptr || std::strcmp(name, "stderr") == 0) {
    g_log_stream.store(stderr, std::memory_order_release);
    return;
  }
  if (std::strcmp(name, "stdout") == 0) {
    g_log_stream.store(stdout, std::memory_order_release);
    return;
  }
  FILE* file = std::fopen(name, "ae");
  if (file == nullptr) return;  // standard error stays
  g_log_file = file;
  g_log_stream.store(file, std::memory_order_release);
  static LogFileCloser closer;
}

// The mask a whole hexadecimal number gives (an optional "0x" first), or 0 when `value` is not
// one.
uint64_t ParseHexMask(const char* value) {
  if (value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) value += 2;
  if (*value == '\0') return 0;
  uint64_t mask = 0;
  for (; *value != '\0'; ++value) {
    const char c = *value;
    uint64_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint64_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint64_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint64_t>(c - 'A' + 10);
    } else {
      return 0;
    }
    if (mask >> 60 != 0) return 0;  // does not fit
    mask = mask << 4 | digit;
  }
  return mask;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

uint64_t ParseWords(std::string_view list) {
  if (list.size() > kWordListLimit) list = list.substr(0, kWordListLimit);
  uint64_t mask = 0;
  while (!list.empty()) {
    if (IsBlank(list.front())) {
      list.remove_prefix(1);
      continue;
    }
    size_t end = 0;
    while (end < list.size() && !IsBlank(list[end])) ++end;
    const std::string_view word = list.substr(0, end);
    list.remove_prefix(end);
    if (mask == kSwitchedOff) continue;
    const Word* known = nullptr;
    for (const Word& candidate : kWords) {
      if (candidate.name == word) known = &candidate;
    }
    if (known == nullptr) {
      mask = kSwitchedOff;
      continue;
    }
    mask |= known->bit;
    if (known->bit == kLog) OpenLogStream();
  }
  return mask;
}

void ReadSettingsOnce() {
  const char* value = std::getenv("BRIMTEL_SAFE_ASSERT");
  if (value == nullptr || *value == '\0') return;
  const uint64_t mask = ParseHexMask(value);
  if (mask != 0) {
    g_mask = mask;
    if (mask != kSwitchedOff && (mask & kLog) != 0) OpenLogStream();
    return;
  }
  g_mask = ParseWords(value);
}

void WriteLine(const char* line) {
  FILE* stream = LogStream();
  std::fputs(line, stream);
  std::fputc('\n', stream);
  // Flushed at once: an abort that may follow must not lose the report.
  std::fflush(stream);
}

struct StackReport {
  bool log;
  std::string* event_text;  // null when the stack goes to no event sink
};

bool ReportFrame(uint32_t index, const char* line, void* user_data) {
  if (index < kOwnFrames) return true;
  auto& report = *static_cast<StackReport*>(user_data);
  if (report.log) WriteLine(line);
  if (report.event_text != nullptr) {
    std::string& text = *report.event_text;
    const size_t needed = text.size() + std::strlen(line) + 1;
    if (needed > text.capacity()) text.reserve((needed / kStackTextStep + 1) * kStackTextStep);
    if (!text.empty()) text += '\n';
    text += line;
  }
  return true;
}

// Writes `line` where the settings send assertion messages, without a stack trace or a stop.
void WriteNote(const char* line) {
  ReadSafeAssertSettings();
  const uint64_t mask = g_mask;
  if (mask == kSwitchedOff) return;
  if ((mask & kLog) != 0) WriteLine(line);
  const SafeAssertEventSink sink = (mask & kEvent) != 0 ? g_event_sink.load(std::memory_order_acquire) : nullptr;
  if (sink != nullptr) sink(kEventLevel, kEventFacility, kEventCode, line);
}

}  // namespace

SafeAssertReportLimit::SafeAssertReportLimit(uint32_t max_reports, const char* file, int line) noexcept
    : max_reports_(max_reports), file_(file), line_(line), in_force_(t_report_limit == nullptr) {
  if (in_force_) t_report_limit = this;
}

SafeAssertReportLimit::~SafeAssertReportLimit() {
  if (!in_force_) return;
  t_report_limit = nullptr;
  if (left_out_ == 0) return;
  char line[kMessageLimit];
  const int length = std::snprintf(line, sizeof line, "Failed assertions not reported: %llu, file %s, line %d",
                                   static_cast<unsigned long long>(left_out_), file_ != nullptr ? file_ : "", line_);
  if (length < 0) return;
  // The event sink may throw what allocating throws; a destructor lets nothing out, so the
  // line is then lost.
  try {
    WriteNote(line);
  } catch (...) {
  }
}

bool SafeAssertReportLimit::Admit() noexcept {
  if (reported_ < max_reports_) {
    ++reported_;
    return true;
  }
  ++left_out_;
  return false;
}

void ReadSafeAssertSettings() { std::call_once(g_settings_once, ReadSettingsOnce); }

void SetSafeAssertEventSink(SafeAssertEventSink sink) noexcept { g_event_sink.store(sink, std::memory_order_release); }

bool SafeAssert(const char* expression, const char* file, int line) {
  char message[kMessageLimit];
  const int length = std::snprintf(message, sizeof message, "Assertion failed: %s, file %s, line %d",
                                   expression != nullptr ? expression : "", file != nullptr ? file : "", line);
  return HandleSafeAssert(expression, file, line, length < 0 ? nullptr : message);
}

bool HandleSafeAssert(const char* expression, const char* /*file*/, int /*line*/, const char* message) {
  ReadSafeAssertSettings();
  const uint64_t mask = g_mask;
  if (mask == kSwitchedOff) return false;
  SafeAssertReportLimit* limit = t_report_limit;
  if (limit != nullptr && !limit->Admit()) return true;
  const bool log = (mask & kLog) != 0;
  const SafeAssertEventSink sink = (mask & kEvent) != 0 ? g_event_sink.load(std::memory_order_acquire) : nullptr;

  if (message != nullptr) {
    if (log) WriteLine(message);
    if (sink != nullptr) sink(kEventLevel, kEventFacility, kEventCode, message);
  }

  if ((mask & kStack) != 0 && (mask & (kDebug | kLog | kEvent)) != 0) {
    std::string stack_text;
    StackReport report{log, sink != nullptr ? &stack_text : nullptr};
    PrintBacktrace(StackWalkRequest{kStackFrames, &ReportFrame, &report});
    if (sink != nullptr) sink(kEventLevel, kEventFacility, kEventCode, stack_text.c_str());
  }

  if (((mask & kMsgBox) != 0 && expression != nullptr) || (mask & kBreak) != 0) {
    if (IsDebuggerAttached()) {
      raise(SIGTRAP);
      return false;
    }
  }

  if ((mask & kAbort) != 0) std::abort();
  return true;
}

}  // namespace Common
