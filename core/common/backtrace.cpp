// Stack walk through the C library's backtrace and the C++ runtime's demangler.
#include "core/common/backtrace.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace Common {
namespace {

constexpr size_t kLineLimit = 4096;  // including the terminating NUL

struct FreeDeleter {
  void operator()(void* block) const { std::free(block); }
};

// The demangled symbol, or the symbol itself when it is not a mangled C++ name.
std::string Demangle(const std::string& symbol) {
  int status = 0;
  std::unique_ptr<char, FreeDeleter> demangled(abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status));
  if (status != 0 || demangled == nullptr) return symbol;
  return demangled.get();
}

}  // namespace

bool PrintBacktrace(const StackWalkRequest& request) {
  if (request.max_frames == 0 || request.callback == nullptr) return false;
  std::vector<void*> addresses(request.max_frames);
  const int count = backtrace(addresses.data(), static_cast<int>(addresses.size()));
  if (count <= 0) return false;
  std::unique_ptr<char*, FreeDeleter> symbols(backtrace_symbols(addresses.data(), count));
  if (symbols == nullptr) return false;
  bool go_on = false;
  for (int index = 0; index < count; ++index) {
    const std::string line = Detail::FormatFrameLine(symbols.get()[index]);
    go_on = request.callback(static_cast<uint32_t>(index), line.c_str(), request.user_data);
    if (!go_on) break;
  }
  return go_on;
}

namespace Detail {

std::string FormatFrameLine(const char* symbol_text) {
  const std::string_view text = symbol_text != nullptr ? symbol_text : "";
  char line[kLineLimit];
  const size_t close = text.rfind(')');
  const size_t open = close == std::string_view::npos ? std::string_view::npos : text.rfind('(', close);
  if (open == std::string_view::npos) {
    std::snprintf(line, sizeof line, "%-40s", std::string(text).c_str());
    return line;
  }
  const std::string module(text.substr(0, open));
  const std::string_view inside = text.substr(open + 1, close - open - 1);
  std::string_view rest = text.substr(close + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  const size_t plus = inside.rfind('+');
  if (plus == std::string_view::npos) {
    std::snprintf(line, sizeof line, "%-30s ( %-40s    %-6s) %s", module.c_str(), Demangle(std::string(inside)).c_str(),
                  "", std::string(rest).c_str());
    return line;
  }
  const std::string symbol = Demangle(std::string(inside.substr(0, plus)));
  const std::string offset(inside.substr(plus + 1));
  std::snprintf(line, sizeof line, "%-30s ( %-40s  + %-6s) %s", module.c_str(), symbol.c_str(), offset.c_str(),
                std::string(rest).c_str());
  return line;
}

}  // namespace Detail
}  // namespace Common
