// File names between the program's UTF-16 and the local character set of the file system.
// A byte the local set cannot decode becomes U+F880 to U+F8FF (0xF800 | byte) and turns back
// into the same byte, so every existing name survives a round trip. A character of that range
// read from the bytes is escaped byte by byte too, so no two byte strings share a name.
//
//   std::string local = ConvertUnicodeToLocal(u"report.txt");
//   Common::String shown = ConvertLocalToUnicode(entry->d_name);
#pragma once
#include <string>

#include "core/common/string.h"

// The local bytes of a NUL-terminated UTF-16 name; empty when it cannot be converted or
// when its bytes would read back as another name (escapes that make a character, as U+F8C3
// U+F8A9 would in UTF-8). Names of ASCII only convert without opening the converter. Any
// thread.
std::string ConvertUnicodeToLocal(const char16_t* name);

// The UTF-16 form of NUL-terminated local bytes; empty when the conversion fails. Any thread.
Common::String ConvertLocalToUnicode(const char* bytes);

namespace Detail {
// True once the process's name converter has been opened.
bool IsFileNameConverterOpen() noexcept;
}  // namespace Detail
