// Walking the calling thread's stack and handing each frame to a callback as one text line.
#pragma once
#include <cstdint>
#include <string>

namespace Common {

// A stack walk: at most `max_frames` frames, each handed to `callback` with its index (0 is
// the innermost), its line and `user_data`. Returning false from the callback ends the walk.
struct StackWalkRequest {
  uint32_t max_frames = 0;
  bool (*callback)(uint32_t index, const char* line, void* user_data) = nullptr;
  void* user_data = nullptr;
};

// Captures the stack and calls the request's callback per frame, innermost first. Returns the
// last callback result; false when no frame was captured. The line is only valid during the
// call. Any thread.
bool PrintBacktrace(const StackWalkRequest& request);

namespace Detail {

// The line of one frame from the C library's symbol text. "module(symbol+offset) rest" gives
// "%-30s ( %-40s  + %-6s) %s" of module, symbol (demangled when it can be), offset and rest;
// without an offset "%-30s ( %-40s    %-6s) %s" with an empty offset; a text without the
// parentheses "%-40s". At most 4095 characters.
std::string FormatFrameLine(const char* symbol_text);

}  // namespace Detail
}  // namespace Common
