// A localized message pattern with a GUID in its "{0}".
//
//   Common::String text = FormatMessageWithGuid(Common::LookupLocalizedText(key), activity_id);
#pragma once
#include "core/common/guid.h"
#include "core/common/string.h"

// Every "{0}" of `pattern` (read up to its NUL) becomes the GUID's upper-case text without
// braces; inserted text is not scanned again, and a placeholder with a higher index ends the
// substitution, the rest kept as it stands. A null pattern throws std::logic_error.
Common::String FormatMessageWithGuid(const char16_t* pattern, const Common::Guid& guid);
