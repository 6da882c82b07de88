// The text of a scalar unit's value, as string maps carry it.
//
//   Common::String text;
//   if (Serialization::UnitValueToString(unit, text)) ...  // a dword 7 gives "7"
#pragma once
#include "core/common/string.h"
#include "enterprise/common/lyx/forward.h"

namespace Serialization {

// Replaces `text` with the text of the unit's value and returns true for the kinds boolean to
// error: "1"/"0", integers in decimal, doubles as "%.16g", a blob's bytes read as UTF-8 up to
// the first zero (malformed bytes become U+FFFD), the GUID's text form, the string itself, an
// error as "<code in decimal>: <head text>". Nil, arrays and composites give false and leave
// `text` as it was. Traits are not looked at. Throws only on exhausted memory.
bool UnitValueToString(const Lyx::View::Unit& unit, Common::String& text);

}  // namespace Serialization
