// Controls of the platform stand-in, for the host program and tests. Not part of what a real
// host gives the module.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace PlatformStandin {

// Switches the current language ("en", or the pseudo-translation "qps") and calls every
// subscribed language callback. False, and nothing changes, for an unknown language.
bool SetLanguage(std::string_view language);
std::string CurrentLanguage();

// Makes hrl_text_bundle_get_text return `image` (may be null) until reset with
// ResetBundleOverride; subscribers are not called.
void SetBundleOverride(const void* image);
void ResetBundleOverride();

// When false, a subscription does not call the new callback (default true).
void SetCallOnSubscribe(bool call);

size_t LanguageSubscriberCount();

}  // namespace PlatformStandin
