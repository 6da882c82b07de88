// Text bundle library: hands out the module's text bundle for the current language.
#pragma once
#include "platform/api.h"

// The bundle image of the current language (size word, stamp word, key table, UTF-16 texts),
// or null when there is none. The memory stays readable for the life of the process.
extern "C" PLATFORM_API const void* hrl_text_bundle_get_text(void);
