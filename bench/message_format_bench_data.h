// The data of the message-format benchmark, shared by our side and ICU's.
#pragma once
#include <cstdint>

#include "core/common/string.h"

namespace MessageFormatBench {

inline constexpr const char16_t* kPattern = u"{0,number} files at {1,date,short} in {2}";
inline constexpr double kNumber = 1234.5;
inline constexpr int64_t kSeconds = 1579097045;  // 2020-01-15 15:04:05 in Berlin
inline constexpr const char16_t* kText = u"backup";

// ICU's default locale en_US and zone Europe/Berlin, TZ too.
void SetDefaults();

// ICU's message format's text of the data.
Common::String PeerText();

}  // namespace MessageFormatBench
