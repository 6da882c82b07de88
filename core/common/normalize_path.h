// Resolving a '/'-separated name against a POSIX path.
//
//   std::string path = "/usr/lib";
//   Common::NormalizePath(path, "../share/./doc");  // "/usr/share/doc"
#pragma once
#include <string>

namespace Common {

// Resolves `name` against `path`, in place: a leading '/' restarts at the root, empty and "."
// components are skipped, ".." drops the last component (never above the root), any other
// component is appended behind one '/' (none is added to an empty path or one ending in '/',
// such as the root). A null name changes nothing. Never fails.
void NormalizePath(std::string& path, const char* name);

}  // namespace Common
