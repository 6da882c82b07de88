// Localized texts: the current bundle and the language callback of the resource library.
#include "core/common/localized_text.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/resource_api.h"
#include "platform/text_bundle.h"

namespace Common {
namespace {

// Written by the language callback on the resource library's thread and read by lookups on
// any thread: published with release, read with acquire.
std::atomic<const unsigned char*> g_bundle{nullptr};
std::atomic<bool> g_delivered{false};

uint32_t ReadWord(const unsigned char* at) {
  uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

void OnLanguageChanged() {
  const auto* bundle = static_cast<const unsigned char*>(hrl_text_bundle_get_text());
  // Texts of another build would not match the keys: there is no way to go on.
  if (bundle == nullptr) {
    std::fputs("localized texts: the text bundle library gave no bundle\n", stderr);
    std::abort();
  }
  if (ReadWord(bundle + 4) != Detail::kLocalizableLiteralBlock[0]) {
    std::fputs("localized texts: the text bundle belongs to another build\n", stderr);
    std::abort();
  }
  g_bundle.store(bundle, std::memory_order_release);
  g_delivered.store(true, std::memory_order_release);
}

// Removes the callback when the module is unloaded.
struct LanguageUnsubscriber {
  ~LanguageUnsubscriber() { ResourceApi::UnsubscribeLanguageEvents(&OnLanguageChanged); }
};

const char16_t* TextOf(const unsigned char* bundle, uint32_t key) {
  if (bundle == nullptr) return nullptr;
  const unsigned char* at = bundle + key;
  return reinterpret_cast<const char16_t*>(at + ReadWord(at));
}

}  // namespace

const char16_t* LookupLocalizedText(uint32_t key) noexcept {
  if (!g_delivered.load(std::memory_order_acquire)) {
    const int saved_errno = errno;
    ResourceApi::SubscribeLanguageEvents(&OnLanguageChanged);
    static LanguageUnsubscriber unsubscriber;
    errno = saved_errno;
  }
  return TextOf(g_bundle.load(std::memory_order_acquire), key);
}

namespace Detail {

bool IsInsideLoadedBundle(const void* address) noexcept {
  const unsigned char* bundle = g_bundle.load(std::memory_order_acquire);
  if (bundle == nullptr || address == nullptr) return false;
  const auto a = reinterpret_cast<uintptr_t>(address);
  const auto start = reinterpret_cast<uintptr_t>(bundle);
  return a >= start && a < start + ReadWord(bundle);
}

}  // namespace Detail
}  // namespace Common
