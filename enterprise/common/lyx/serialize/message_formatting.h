// The error texts of the object-model serializer and deserializer: localized patterns with
// "{0}" and "{1}" filled from UTF-8 and UTF-16 arguments.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/common/string.h"

namespace Lyx::Serialization::Detail {

// Each fills the placeholders of `pattern` (null reads as empty); UTF-8 arguments are converted
// up to their first NUL byte. Throws std::bad_alloc when memory is exhausted.
Common::String FormatMessageWithNarrowArgument(const char16_t* pattern, std::string_view argument0);
// {1} = `index` in decimal.
Common::String FormatMessageWithPathAndIndex(const char16_t* pattern, std::string_view path, uint64_t index);
Common::String FormatMessageWithTextAndPath(const char16_t* pattern, const Common::String& text,
                                            std::string_view path);
Common::String FormatMessageWithTwoNarrowArguments(const char16_t* pattern, std::string_view argument0,
                                                   std::string_view argument1);

}  // namespace Lyx::Serialization::Detail
