// Stand-ins of the operational context library and of the host's addon-loader provider.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/addon.h"

#include "platform/addon_loader.h"
#include "platform/host_services_control.h"
#include "platform/operational_context.h"

namespace {

// Nobody stands behind it to ask: every query is answered at once with a cancel. Keeps nothing
// and has no string values.
class StandinContext final : public Core::OperationalContext {
 public:
  // The refusal travels in code, while the returned Error stays default-constructed whatever the
  // query asks. The answer is cleared so that entries left by an earlier call cannot be taken for
  // this one's.
  Common::Error Query(const StringMap&, uint32_t& code, StringMap& answer) override {
    code = 1;
    answer.clear();
    return Common::Error();
  }
  void CancelQuery() override {}
  void Touch() override {}
  void SetProgress(const Core::Progress&) override {}
  void SetHandler(std::shared_ptr<Core::OperationalHandler>) override {}
  void GetStringMap(StringMap&) override {}
};

std::atomic<bool> g_context_present{true};
// Null means the built-in context is handed out. Not owned: a context set here has to outlive
// every caller that received it.
std::atomic<Core::OperationalContext*> g_context_override{nullptr};
std::atomic<size_t> g_context_calls{0};

// Never destroyed, so the context outlives every caller.
StandinContext& Context() {
  static StandinContext* const context = new StandinContext();
  return *context;
}

// Guards the failure, the empty switch, the last texts and the request count, so a request sees
// one consistent set of them.
std::mutex g_loader_mutex;
std::exception_ptr g_loader_failure;
bool g_loader_empty = false;
std::pair<std::string, std::string> g_last_texts;
size_t g_loader_requests = 0;
// Atomic and outside the mutex, because loaders are created and destroyed without holding it.
std::atomic<size_t> g_live_loaders{0};

std::mutex g_addons_mutex;
// Plain pointers without ownership. An addon must stay alive until it is removed and any walk that
// already copied the list has ended.
std::vector<Core::Addon*> g_loaded_addons;

class StandinLoader final : public Core::AddonsLoader {
 public:
  StandinLoader() { g_live_loaders.fetch_add(1, std::memory_order_relaxed); }
  ~StandinLoader() override { g_live_loaders.fetch_sub(1, std::memory_order_relaxed); }

  Common::Error LoadModule(const std::string& module_name) override {
    loaded_ = module_name;
    return Common::Error();
  }
  // Walks a copy of the list, so a handler may load or drop addons.
  void VisitAddons(Core::AddonHandler<Core::Addon>& handler) override {
    // The lock covers the copying alone. Handlers run without it, since AddLoadedAddon and
    // RemoveLoadedAddon take the same non-recursive mutex and would deadlock if called from a
    // handler.
    std::vector<Core::Addon*> addons;
    {
      const std::lock_guard<std::mutex> guard(g_addons_mutex);
      addons = g_loaded_addons;
    }
    for (Core::Addon* addon : addons) handler.Handle(*addon);
  }

 private:
  std::string loaded_;
};

class StandinProvider final : public Core::AddonLoaderProvider {
 public:
  std::shared_ptr<Core::AddonsLoader> CreateLoader(const std::string& name, const std::string& selection) override {
    std::exception_ptr failure;
    {
      const std::lock_guard<std::mutex> guard(g_loader_mutex);
      // Recorded before the outcome is decided, so requests that end in an exception or a null
      // loader are counted as well.
      g_last_texts = {name, selection};
      ++g_loader_requests;
      failure = g_loader_failure;
      // A set failure wins over the empty switch: with both set the caller gets the exception, not
      // null.
      if (failure == nullptr && g_loader_empty) return nullptr;
    }
    // Thrown from the local copy after the lock is released. The stored failure stays in place, so
    // later requests fail too until it is replaced by null.
    if (failure != nullptr) std::rethrow_exception(failure);
    return std::make_shared<StandinLoader>();
  }
};

}  // namespace

bool GetOperationalContext(Core::OperationalContext** context, int selector) {
  // Counted before the checks, so refused calls show up in the total. On refusal *context is left
  // as it was.
  g_context_calls.fetch_add(1, std::memory_order_relaxed);
  if (selector != 1 || context == nullptr || !g_context_present.load(std::memory_order_acquire)) return false;
  Core::OperationalContext* chosen = g_context_override.load(std::memory_order_acquire);
  *context = chosen != nullptr ? chosen : &Context();
  return true;
}

namespace PlatformStandin {

void SetOperationalContextPresent(bool present) { g_context_present.store(present, std::memory_order_release); }

Core::OperationalContext* StandinOperationalContext() { return &Context(); }

// Null brings the built-in context back. The release store pairs with the acquire load in
// GetOperationalContext, so a caller sees the context fully built.
void SetOperationalContext(Core::OperationalContext* context) {
  g_context_override.store(context, std::memory_order_release);
}

size_t OperationalContextCalls() { return g_context_calls.load(std::memory_order_relaxed); }

Core::AddonLoaderProvider& StandinAddonLoaderProvider() {
  static StandinProvider* const provider = new StandinProvider();
  return *provider;
}

void SetAddonLoaderFailure(std::exception_ptr failure) {
  const std::lock_guard<std::mutex> guard(g_loader_mutex);
  g_loader_failure = std::move(failure);
}

void SetAddonLoaderEmpty(bool empty) {
  const std::lock_guard<std::mutex> guard(g_loader_mutex);
  g_loader_empty = empty;
}

std::pair<std::string, std::string> LastAddonLoaderTexts() {
  const std::lock_guard<std::mutex> guard(g_loader_mutex);
  return g_last_texts;
}

size_t AddonLoaderRequests() {
  const std::lock_guard<std::mutex> guard(g_loader_mutex);
  return g_loader_requests;
}

// Duplicates are kept: an addon added twice is visited twice in one walk.
void AddLoadedAddon(Core::Addon* addon) {
  if (addon == nullptr) return;
  const std::lock_guard<std::mutex> guard(g_addons_mutex);
  g_loaded_addons.push_back(addon);
}

// Drops every entry equal to the pointer, so one call undoes repeated additions. An unknown
// pointer changes nothing.
void RemoveLoadedAddon(Core::Addon* addon) {
  const std::lock_guard<std::mutex> guard(g_addons_mutex);
  std::erase(g_loaded_addons, addon);
}

size_t LiveAddonLoaders() { return g_live_loaders.load(std::memory_order_relaxed); }

}  // namespace PlatformStandin
