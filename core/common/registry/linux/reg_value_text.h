// Registry values between their typed content and the type name and text a registry file
// stores.
//
//   Common::String type, text;
//   Registry::SerializeValue(Common::RegValueData(uint32_t{255}), type, text);  // "Tdword", "255"
#pragma once
#include "core/common/error.h"
#include "core/common/registry/reg_value_data.h"

namespace Registry {

// The type name of the alternative and its text form (without the surrounding quotes).
void SerializeValue(const Common::RegValueData& value, Common::String& type, Common::String& text);

// Reads `text` (quotes already removed) as a value of `type` into `value`: 0xBE0063 for an
// unknown type name, 0xBE0062 for a text that is no text form of the type; `value` is then
// unchanged.
[[nodiscard]] Common::Error DeserializeValue(const Common::String& type, const Common::String& text,
                                             Common::RegValueData& value);

// The part of a stored text strictly between its first and its last double quote; the text
// itself when it holds fewer than two.
Common::String StripQuotes(const Common::String& stored);

}  // namespace Registry
