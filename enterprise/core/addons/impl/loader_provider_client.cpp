// The module-wide holder of the host's addon-loader provider.
#include "enterprise/core/addons/impl/loader_provider_client.h"

#include <cstdint>
#include <memory>
#include <string>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/safe_assert.h"
#include "core/common/unix/lazy_semaphore_mutex.h"
#include "core/common/unix/scoped_lock.h"
#include "platform/addon_loader.h"

namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x76780E8A52ACE506ull - 35;
constexpr uint32_t kNullAddonLoaderUsed = 0x00C10001;

class NullAddonLoader final : public Core::AddonsLoader {
 public:
  Common::Error LoadModule(const std::string&) override {
    return Common::Error(kNullAddonLoaderUsed, "Null AddonLoader is being used.",
                         COMMON_ERROR_LOCATION_AT(kFileConstant, "LoadModule", 35));
  }
  void VisitAddons(Core::AddonHandler<Core::Addon>&) override {}
};

class NullAddonLoaderProvider final : public Core::AddonLoaderProvider {
 public:
  std::shared_ptr<Core::AddonsLoader> CreateLoader(const std::string&, const std::string&) override {
    return std::make_shared<NullAddonLoader>();
  }
};

constinit Common::LazySemaphoreMutex g_mutex;
Core::AddonLoaderProvider* g_provider = nullptr;
NullAddonLoaderProvider g_null_provider;

}  // namespace

void AddonLoaderProviderClient::Set(Core::AddonLoaderProvider* provider) {
  const Common::ScopedLock guard(g_mutex);
  if (g_provider != nullptr && g_provider != provider) {
    Common::SafeAssert("!\"AddonLoaderProviderClient: global instance is being set more than once.\"", __FILE__, 79);
  }
  g_provider = provider;
}

Core::AddonLoaderProvider& AddonLoaderProviderClient::Get() {
  const Common::ScopedLock guard(g_mutex);
  if (g_provider != nullptr) return *g_provider;
  Common::SafeAssert(
      "!\"AddonLoaderProviderClient: global instance is not set but someone wants to acquire it. using local "
      "instance.\"",
      __FILE__, 66);
  return g_null_provider;
}
