// The kinds of unit values and their names.
#include "enterprise/common/lyx/value_type_index.h"

#include <string>

#include "enterprise/common/strings/utf8.h"

namespace Lyx::Util {
namespace {

constexpr const char* kValueTypeNames[kValueTypeCount] = {
    "nil",   "boolean", "byte",   "sbyte",  "word", "sword",  "dword", "sdword",    "qword",
    "sqword", "double", "blob", "guid", "string", "error", "array", "composite",
};

}  // namespace

Common::String GetValueTypeName(uint32_t index) {
  if (index >= kValueTypeCount) return Common::MakeU16String(std::to_string(index).c_str());
  Common::String name;
  Common::Utf8ToUtf16(name, kValueTypeNames[index], Common::kUpToNul);
  return name;
}

}  // namespace Lyx::Util
