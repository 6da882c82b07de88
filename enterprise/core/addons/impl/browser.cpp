// A shared handle on an addon loader that the host's addon-loader provider makes.
#include "enterprise/core/addons/impl/browser.h"

#include <cstdint>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/localized_text.h"
#include "core/common/log.h"
#include "core/common/trace.h"
#include "enterprise/core/addons/impl/loader_provider_client.h"
#include "platform/addon_loader.h"

namespace Core {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0xE28443DF9FC72FA5ull - 49;
constexpr uint32_t kBrowserInitializationFailed = 0xC10004;

}  // namespace

AddonsBrowser AddonsBrowser::Create(const std::string& selection) {
  AddonsBrowser browser;
  browser.Initialize(std::string(), selection);
  return browser;
}

void AddonsBrowser::Initialize(const std::string& name, const std::string& selection) {
  try {
    loader_ = AddonLoaderProviderClient::Get().CreateLoader(name, selection);
  } catch (const Common::Error& cause) {
    Common::Error error(kBrowserInitializationFailed,
                        Common::LookupLocalizedText(Common::Texts::kAddonsBrowserInitializationFailed),
                        COMMON_ERROR_LOCATION_AT(kFileConstant, "Initialize", 49));
    error.SetReason(cause);
    Common::TraceError(Common::kLogError, error);
  }
}

void AddonsBrowser::VisitAddons(AddonHandler<Addon>& handler) const {
  if (loader_ != nullptr) loader_->VisitAddons(handler);
}

}  // namespace Core
