// Process diagnostics: the debugger test, the module's own path and '/'-separated path
// normalisation.
#pragma once
#include <string>
#include <string_view>

namespace Common {

// True when "/proc/self/status" names a tracer ("TracerPid:" followed by a number other than
// 0). A missing file or label means no debugger. Any thread.
bool IsDebuggerAttached() noexcept;

// The full path of the file this code was loaded from (the module, or the program it is linked
// into); empty when it cannot be found. Any thread.
std::string GetModulePath();

// Applies the '/'-separated `path` to `base`: a leading '/' resets `base` to "/"; empty and "."
// components are skipped; ".." removes the last component of `base` ("/" when nothing is
// left); any other component is appended, after a '/' unless `base` is empty or ends in one.
// Symbolic links are not followed.
//
//   std::string base = "/usr/lib";
//   NormalizePath(base, "../bin/./x");  // base == "/usr/bin/x"
void NormalizePath(std::string& base, std::string_view path);

}  // namespace Common
