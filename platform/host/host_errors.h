// Error values as the host reads them: through their records alone, without module code.
#pragma once
#include <string>

#include "core/common/error.h"

namespace Host {

// "0x01350016 text {CommandID=..., UserName=...} <- 0x01350002 text", outermost first; the
// parameters shown are those of the record's kind but "$module"; "success" for success.
std::string ErrorText(const Common::Error& error);

// The head record's parameter, or "" when it has none.
std::string AsciiParameter(const Common::Error& error, const char* name);
std::string WideParameter(const Common::Error& error, const char* name);

// The code of the head's reason, or 0.
uint32_t ReasonCode(const Common::Error& error);

}  // namespace Host
