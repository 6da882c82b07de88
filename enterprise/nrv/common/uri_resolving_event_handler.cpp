// Resolving the locators of archive events into composite storage URIs.
#include "enterprise/nrv/common/uri_resolving_event_handler.h"

#include <string>
#include <string_view>
#include <vector>

#include "core/common/error.h"
#include "core/common/localized_text.h"
#include "core/common/log.h"
#include "core/common/safe_assert.h"
#include "core/common/uri/log_text.h"
#include "enterprise/nrv/common/errors.h"
#include "enterprise/nrv/storage_uri/archive_uri.h"
#include "platform/location_manager.h"

namespace NRV {
namespace {

constexpr std::u16string_view kLocatorPrefix = u"yuq:/";

// The locations whose URI equals the locator.
LocationManagement::LocationLookupOptions MakeLookupOptions() {
  LocationManagement::LocationLookupOptions options;
  options.IncludeDeleted = false;
  options.MatchUri = true;
  options.UriComparison = 2;
  options.DetailLevel = 1;
  options.CredentialsLevel = 1;
  options.StatusLevel = 1;
  return options;
}

}  // namespace

UriResolvingEventHandler::UriResolvingEventHandler(const std::shared_ptr<EventHandler>& inner,
                                                   LocationManagement::LocationManager* locations)
    : inner_(inner), locations_(locations) {
  if (inner_ != nullptr) return;
  Common::SafeAssert("Handler", __FILE__, __LINE__);
  throw Common::Error(kInternalErrorCode, "The event handler to wrap is null.", COMMON_ERROR_LOCATION());
}

void UriResolvingEventHandler::ArchiveCreated(const ArchiveEventInfo& event) {
  inner_->ArchiveCreated(Resolved(event));
}
void UriResolvingEventHandler::ArchiveDeleted(const ArchiveEventInfo& event) {
  inner_->ArchiveDeleted(Resolved(event));
}
void UriResolvingEventHandler::SliceCreated(const ArchiveEventInfo& event) { inner_->SliceCreated(Resolved(event)); }
void UriResolvingEventHandler::SliceDeleted(const ArchiveEventInfo& event) { inner_->SliceDeleted(Resolved(event)); }
void UriResolvingEventHandler::SliceMetaUpdated(const ArchiveEventInfo& event) {
  inner_->SliceMetaUpdated(Resolved(event));
}
void UriResolvingEventHandler::Finalize(AppBackup::SelfCanceller& canceller) { inner_->Finalize(canceller); }

ArchiveEventInfo UriResolvingEventHandler::Resolved(const ArchiveEventInfo& event) const {
  ArchiveEventInfo copy = event;
  copy.Uri = NormalizeEventUri(event.Uri);
  return copy;
}

Common::String UriResolvingEventHandler::NormalizeEventUri(const Common::String& uri) const {
  if (std::u16string_view(uri).substr(0, kLocatorPrefix.size()) == kLocatorPrefix) {
    return MakeBackupUri(ResolveStorageUri(uri), uri);
  }
  return NormalizeEventStorageUri(uri);
}

Common::String UriResolvingEventHandler::ResolveStorageUri(const Common::String& locator) const {
  try {
    const std::vector<Common::String> uris{locator};
    std::vector<LocationManagement::LocationDescription> found;
    const Common::Error error = locations_->FindLocationsByUri(uris, MakeLookupOptions(), found);
    if (error.GetCode() != 0) throw error;
    if (!found.empty()) return found.front().StorageUri;
    throw Common::Error(kStorageLocatorNotResolvedCode,
                        Common::LookupLocalizedText(Common::Texts::kNrvStorageLocatorNotResolved),
                        COMMON_ERROR_LOCATION());
  } catch (const Common::Error& error) {
    COMMON_LOG_ON(Logging_GetTracer("nrv"), Common::kLogFailure, "Failed to resolve yuq '%s': %s",
                  UriUtils::WithoutPasswordUtf8(locator).c_str(), Common::Error::GetDescriptionUtf8(error).c_str());
    return locator;
  }
}

}  // namespace NRV
