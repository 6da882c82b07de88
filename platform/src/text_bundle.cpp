// Stand-in text bundle and resource libraries: bundles per language and the language callbacks.
#include "platform/text_bundle.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "bundles.h"
#include "platform/resource_api.h"
#include "platform/standin_control.h"

namespace {

struct State {
  std::mutex mutex;
  std::string language = "en";
  bool overridden = false;
  const void* override_image = nullptr;
  bool call_on_subscribe = true;
  std::vector<ResourceApi::LanguageEventCallback> callbacks;
};

State& GetState() {
  static State* state = new State;  // lives until exit, so late unsubscriptions are safe
  return *state;
}

const PlatformStandin::Detail::BundleImage* FindBundle(std::string_view language) {
  for (unsigned i = 0; i < PlatformStandin::Detail::kBundleCount; ++i) {
    if (language == PlatformStandin::Detail::kBundles[i].language) return &PlatformStandin::Detail::kBundles[i];
  }
  return nullptr;
}

}  // namespace

extern "C" const void* hrl_text_bundle_get_text(void) {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  if (state.overridden) return state.override_image;
  const auto* bundle = FindBundle(state.language);
  return bundle ? bundle->image : nullptr;
}

namespace ResourceApi {

void SubscribeLanguageEvents(LanguageEventCallback callback) {
  if (!callback) return;
  State& state = GetState();
  bool call = false;
  {
    std::lock_guard lock(state.mutex);
    if (std::find(state.callbacks.begin(), state.callbacks.end(), callback) == state.callbacks.end()) {
      state.callbacks.push_back(callback);
    }
    call = state.call_on_subscribe;
  }
  if (call) callback();
}

void UnsubscribeLanguageEvents(LanguageEventCallback callback) {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  std::erase(state.callbacks, callback);
}

}  // namespace ResourceApi

namespace PlatformStandin {

bool SetLanguage(std::string_view language) {
  State& state = GetState();
  std::vector<ResourceApi::LanguageEventCallback> callbacks;
  {
    std::lock_guard lock(state.mutex);
    if (!FindBundle(language)) return false;
    state.language = std::string(language);
    callbacks = state.callbacks;
  }
  // Called outside the lock: a callback fetches the bundle through hrl_text_bundle_get_text.
  for (auto callback : callbacks) callback();
  return true;
}

std::string CurrentLanguage() {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  return state.language;
}

void SetBundleOverride(const void* image) {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  state.overridden = true;
  state.override_image = image;
}

void ResetBundleOverride() {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  state.overridden = false;
  state.override_image = nullptr;
}

void SetCallOnSubscribe(bool call) {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  state.call_on_subscribe = call;
}

size_t LanguageSubscriberCount() {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  return state.callbacks.size();
}

}  // namespace PlatformStandin
