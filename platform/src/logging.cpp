// Stand-in logging library: writes time-stamped, tagged lines to a file or standard error,
// with a level threshold, named channels and indented log sections.
#include "platform/logging.h"

#include <sys/time.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/error.h"
#include "core/common/error_record.h"
#include "platform/logging_control.h"
#include "platform/utf8_text.h"

namespace {

constexpr uintptr_t kEnteredMark = 0x53454354;  // a state that recorded an entry
constexpr size_t kIndentPerSection = 2;
constexpr size_t kBufferBytesShown = 32;

using PlatformStandin::Utf8;
std::string ToUtf8(const char16_t* text) { return Utf8(text); }

// Formats in two passes: the first measures, the second writes. Measuring consumes an argument
// list, so it works on a copy and leaves the original for the second pass. A null format, a
// formatting error or an empty result all give an empty string.
std::string Format(const char* format, va_list arguments) {
  if (format == nullptr) return {};
  va_list measure;
  va_copy(measure, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) return {};
  // One byte more than the length, for the terminator vsnprintf writes; the resize below drops it
  // again.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, arguments);
  text.resize(static_cast<size_t>(length));
  return text;
}

// Digits is a minimum width, so Hex(0x1f, 4) gives 0x001f and longer values are not cut. The
// longest result, 18 characters and a terminator, fits the buffer.
std::string Hex(uint64_t value, int digits) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%0*llx", digits, static_cast<unsigned long long>(value));
  return text;
}

class ChannelTracer;

// Sections open on this thread; they indent its lines.
thread_local size_t t_section_depth = 0;

// The mutex guards the output, the channel map and the observer. The threshold is atomic so that
// filtered-out messages cost no lock.
struct State {
  std::mutex mutex;
  FILE* out = nullptr;  // null: standard error
  std::atomic<uint32_t> threshold{2};
  std::map<std::string, std::unique_ptr<ChannelTracer>, std::less<>> channels;
  std::shared_ptr<const PlatformStandin::LogObserver> observer;
};

State& GetState() {
  static State* state = new State;  // lives until exit, so late lines are safe
  return *state;
}

// Levels at or above the threshold pass: with the initial 2, levels 0 and 1 are dropped. One
// threshold serves all channels.
bool Passes(uint32_t level) { return level >= GetState().threshold.load(std::memory_order_relaxed); }

std::string TimeStamp() {
  timeval now{};
  gettimeofday(&now, nullptr);
  tm parts{};
  localtime_r(&now.tv_sec, &parts);
  char text[40];
  const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  // Microseconds are cut to milliseconds, not rounded: 45678 becomes .045.
  std::snprintf(text + length, sizeof text - length, ".%03ld", static_cast<long>(now.tv_usec / 1000));
  return text;
}

// "<file>:<line> <function>", or "-" for an empty tag.
std::string DescribeTag(const LoggingLineTag& tag) {
  const auto* file = reinterpret_cast<const char*>(tag.words[0]);
  const auto* function = reinterpret_cast<const char*>(tag.words[1]);
  if (file == nullptr && function == nullptr) return "-";
  std::string text = file != nullptr ? file : "?";
  text += ':' + std::to_string(tag.words[2]);
  text += ' ';
  text += function != nullptr ? function : "?";
  return text;
}

// Puts the same prefix before every line of the text, so "a\nb" yields two full log lines. One
// trailing newline is dropped first, and an empty text still gives one line because the loop tests
// at its end. Must be called without the state mutex held, as it takes it here.
void WriteLines(const std::string& channel, uint32_t level, const std::string& tag, std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  const std::string_view whole = text;
  const std::string prefix = TimeStamp() + ' ' + std::to_string(level) + ' ' + channel + ' ' + tag + " | " +
                             std::string(t_section_depth * kIndentPerSection, ' ');
  std::string block;
  do {
    const size_t end = text.find('\n');
    block += prefix;
    block += text.substr(0, end);
    block += '\n';
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  } while (!text.empty());
  State& state = GetState();
  std::shared_ptr<const PlatformStandin::LogObserver> observer;
  {
    // The block goes out in one write under the lock, so lines of messages from different threads
    // do not mix.
    std::lock_guard lock(state.mutex);
    FILE* out = state.out != nullptr ? state.out : stderr;
    std::fwrite(block.data(), 1, block.size(), out);
    std::fflush(out);
    // The shared copy keeps the observer alive if another thread replaces it meanwhile. It is
    // called after the lock is released, so it may itself call functions that take the mutex.
    observer = state.observer;
  }
  if (observer != nullptr && *observer) (*observer)(level, whole);
}

class ChannelTracer final : public Logging::Tracer {
 public:
  explicit ChannelTracer(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  void TraceText(uintptr_t context, uint32_t level, uint16_t facility, uint16_t code, const char16_t* text) override {
    if (!Passes(level)) return;
    WriteLines(name_, level, "-", Label(context, facility, code) + ToUtf8(text));
  }

  // Shows the size and at most 32 bytes in hex; a 40-byte buffer ends with " ..." after the 32nd.
  // With null data no bytes are listed, but the given size is still printed.
  void TraceBuffer(uintptr_t context, uint32_t level, uint16_t facility, uint16_t code, const char16_t* text,
                   const void* data, uint64_t size) override {
    if (!Passes(level)) return;
    std::string line = Label(context, facility, code) + ToUtf8(text) + " [" + std::to_string(size) + " bytes";
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (uint64_t i = 0; bytes != nullptr && i < size && i < kBufferBytesShown; ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02x", bytes[i]);
      line += hex;
    }
    if (size > kBufferBytesShown) line += " ...";
    WriteLines(name_, level, "-", line + "]");
  }

  void TraceError(uintptr_t context, uint32_t level, const Common::Error& error) override {
    if (!Passes(level)) return;
    std::string line = "[error ctx " + std::to_string(context) + "]";
    if (error.IsSuccess()) line += " success";
    // Follows the reason links from the outermost record to the root cause, joining them with
    // arrows, as in "0x00000012 <- 0x00000005". A record's text is added if it has one.
    for (const Common::ErrorRecord* record = error.GetHead(); record != nullptr; record = record->reason) {
      Common::String text;
      record->kind->GetText(text, record);
      line += (record == error.GetHead() ? " " : " <- ") + Hex(record->code, 8);
      if (!text.empty()) line += ' ' + ToUtf8(text.c_str());
    }
    WriteLines(name_, level, "-", line);
  }

 private:
  static std::string Label(uintptr_t context, uint16_t facility, uint16_t code) {
    return "[trace " + Hex(facility, 4) + ':' + Hex(code, 4) + " ctx " + std::to_string(context) + "] ";
  }

  std::string name_;
};

// The downcast relies on callers passing only tracers obtained from Logging_GetTracer, which are
// all ChannelTracer objects. Null selects the default channel. That lookup locks the state mutex,
// so it must finish before WriteLines locks it.
ChannelTracer* Channel(Logging::Tracer* tracer) {
  if (tracer == nullptr) return static_cast<ChannelTracer*>(Logging_GetTracer(nullptr));
  return static_cast<ChannelTracer*>(tracer);
}

}  // namespace

extern "C" {

// Stores the pointers, not the characters, so both strings must live until the tag has been used
// for output.
void Logging_BuildLineTag(LoggingLineTag* tag, const char* file, const char* function, uint32_t line) {
  if (tag == nullptr) return;
  tag->words[0] = reinterpret_cast<uintptr_t>(file);
  tag->words[1] = reinterpret_cast<uintptr_t>(function);
  tag->words[2] = line;
}

bool Logging_CheckLevel(Logging::Tracer* /*tracer*/, uint32_t level) { return Passes(level); }

// Creates a channel on first use; null and an empty name both mean "main". Channels are not
// removed and the map owns them through pointers, so a returned tracer stays valid while others
// are added.
Logging::Tracer* Logging_GetTracer(const char* name) {
  const std::string_view key = name != nullptr && *name != '\0' ? name : "main";
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  auto found = state.channels.find(key);
  if (found == state.channels.end()) {
    found = state.channels.emplace(std::string(key), std::make_unique<ChannelTracer>(std::string(key))).first;
  }
  return found->second.get();
}

void Logging_LogWithTag(Logging::Tracer* tracer, uint32_t level, const char* format, va_list arguments,
                        LoggingLineTag tag) {
  // Checked first, so a dropped message is neither formatted nor given a time stamp.
  if (!Passes(level)) return;
  WriteLines(Channel(tracer)->name(), level, DescribeTag(tag), Format(format, arguments));
}

// The size bounds the text, so it needs no terminator. Null text logs an empty line whatever the
// size.
void Logging_LogBuffer(Logging::Tracer* tracer, uint32_t level, const char* text, size_t size, LoggingLineTag tag) {
  if (!Passes(level)) return;
  WriteLines(Channel(tracer)->name(), level, DescribeTag(tag), text != nullptr ? std::string_view(text, size) : "");
}

// Writes the title, then saves the current depth in the state and goes one level deeper. A
// filtered entry leaves the state untouched, so the caller must pass it zeroed for the leave call
// to recognise that nothing was entered.
void Logging_LogEnterSection(uint32_t level, Logging::Tracer* tracer, LoggingSectionState* state, const char* format,
                             va_list arguments, LoggingLineTag tag) {
  if (state == nullptr || !Passes(level)) return;
  const std::string title = Format(format, arguments);
  WriteLines(Channel(tracer)->name(), level, DescribeTag(tag), title.empty() ? ">" : "> " + title);
  state->words[0] = kEnteredMark;
  state->words[1] = t_section_depth;
  // Raised after the title is written, so the title keeps the outer indent: at depth 1 it is
  // indented by 2 spaces and the lines inside by 4.
  ++t_section_depth;
}

// Does not look at the threshold: a section whose entry was logged gets its closing line even if
// the threshold rose in between. It must run on the thread that entered, because the depth is per
// thread.
void Logging_LogLeaveSection(uint32_t level, Logging::Tracer* tracer, LoggingSectionState* state,
                             bool exception_propagating, LoggingLineTag tag) {
  if (state == nullptr || state->words[0] != kEnteredMark) return;
  // Clearing the mark makes a second leave with the same state do nothing.
  state->words[0] = 0;
  // Restores the saved depth instead of subtracting one, which also discards inner sections that
  // were not left. Done before writing, so "<" lines up with its ">".
  t_section_depth = state->words[1];
  WriteLines(Channel(tracer)->name(), level, DescribeTag(tag), exception_propagating ? "< (exception)" : "<");
}

}  // extern "C"

namespace PlatformStandin {

bool SetLogFile(const std::string& path) {
  // Opened before the current output is touched, so a failure leaves logging as it was. The mode
  // appends to existing content and closes the descriptor on exec.
  FILE* file = std::fopen(path.c_str(), "ae");
  if (file == nullptr) return false;
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  // Closed under the lock, since WriteLines uses the file while holding it.
  if (state.out != nullptr) std::fclose(state.out);
  state.out = file;
  return true;
}

void SetLogToStandardError() {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  if (state.out != nullptr) std::fclose(state.out);
  state.out = nullptr;
}

void SetLogObserver(LogObserver observer) {
  // An empty observer is stored as null, which turns observation off.
  auto shared = observer ? std::make_shared<const LogObserver>(std::move(observer)) : nullptr;
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  state.observer = std::move(shared);
}

void SetLogThreshold(uint32_t threshold) { GetState().threshold.store(threshold, std::memory_order_relaxed); }

}  // namespace PlatformStandin
