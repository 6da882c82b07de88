// The system's text type: a string of UTF-16 code units.
#pragma once
#include <cstddef>
#include <string>

namespace Common {

// UTF-16 text; characters above U+FFFF are surrogate pairs.
using String = std::u16string;

// A length argument with this value means: up to the terminating NUL.
inline constexpr size_t kUpToNul = static_cast<size_t>(-1);

}  // namespace Common
