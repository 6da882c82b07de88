// Component-wise resolution of a name against a path.
#include "core/common/normalize_path.h"

#include <cstring>

namespace Common {
namespace {

// Drops the last component; the root and an empty path stay as they are.
void DropLastComponent(std::string& path) {
  if (path.size() <= 1) {
    if (path != "/") path.clear();
    return;
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();  // trailing separators
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    path.clear();
  } else if (slash == 0) {
    path.resize(1);
  } else {
    path.resize(slash);
  }
}

}  // namespace

void NormalizePath(std::string& path, const char* name) {
  if (name == nullptr) return;
  const char* cursor = name;
  if (*cursor == '/') path.assign(1, '/');
  while (*cursor != 0) {
    while (*cursor == '/') ++cursor;
    const char* end = cursor;
    while (*end != 0 && *end != '/') ++end;
    const size_t length = static_cast<size_t>(end - cursor);
    if (length == 0 || (length == 1 && cursor[0] == '.')) {
      // skipped
    } else if (length == 2 && cursor[0] == '.' && cursor[1] == '.') {
      DropLastComponent(path);
    } else {
      // A relative one-byte path such as "a" still gets its separator: "a" and "b" make "a/b".
      if (!path.empty() && path.back() != '/') path.push_back('/');
      path.append(cursor, length);
    }
    cursor = end;
  }
}

}  // namespace Common
