// Source location of an error site: a location id plus file, function and line.
#pragma once
#include <cstdint>
#include <type_traits>

namespace Common {

// Identifies the call site that made an error record. The id is a per-source-file constant
// plus the line, so two sites of one file differ by exactly the difference of their lines.
struct ErrorLocation {
  uint64_t id = 0;
  const char* file = nullptr;      // not owned: a literal of the program or an interned text
  const char* function = nullptr;  // same ownership
  uint32_t line = 0;               // 0 means none
};

namespace Detail {

// The per-file constant of location ids: FNV-1a over the project-relative source path.
constexpr uint64_t SourceFileConstant(const char* path) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (; *path != 0; ++path) {
    h ^= static_cast<unsigned char>(*path);
    h *= 0x100000001b3ull;
  }
  return h;
}

}  // namespace Detail
}  // namespace Common

// The location of the line where it stands, with the file's constant computed at compile time.
#define COMMON_ERROR_LOCATION()                                                                           \
  (::Common::ErrorLocation{                                                                               \
      std::integral_constant<uint64_t, ::Common::Detail::SourceFileConstant(__FILE__)>::value + __LINE__, \
      __FILE__, __func__, __LINE__})

// A location whose file constant and line are fixed by the error's definition rather than by
// where the code happens to stand.
#define COMMON_ERROR_LOCATION_AT(file_constant, function_name, line_number) \
  (::Common::ErrorLocation{(file_constant) + (line_number), __FILE__, (function_name), (line_number)})
