// Resource library: language-change notification.
#pragma once
#include "platform/api.h"

namespace ResourceApi {

using LanguageEventCallback = void (*)();

// Adds `callback` (once; a second subscription of the same callback changes nothing) and calls
// it with the current language before returning; later calls come after each language change,
// on the thread that changed the language.
PLATFORM_API void SubscribeLanguageEvents(LanguageEventCallback callback);

// Removes `callback`; unknown callbacks are ignored.
PLATFORM_API void UnsubscribeLanguageEvents(LanguageEventCallback callback);

}  // namespace ResourceApi
