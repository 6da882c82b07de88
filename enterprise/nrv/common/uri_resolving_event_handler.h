// A handler that gives every event's URI the composite storage form before passing it on: a
// locator resolved through the host's location manager, any other URI normalized.
#pragma once
#include <memory>

#include "core/common/string.h"
#include "enterprise/nrv/common/event_handler.h"

namespace LocationManagement {
class LocationManager;
}  // namespace LocationManagement

namespace NRV {

// No cache: each event whose URI is a locator costs one lookup. No lock of its own; calls are
// as safe as the inner handler and the location manager allow.
class UriResolvingEventHandler final : public EventHandler {
 public:
  // Keeps a share of `inner`; `locations` is borrowed and must outlive the handler. A null
  // `inner` fails the safe assertion "Handler" and throws Common::Error kInternalErrorCode.
  UriResolvingEventHandler(const std::shared_ptr<EventHandler>& inner, LocationManagement::LocationManager* locations);

  // Each hands a copy whose Uri is NormalizeEventUri of the event's to the inner operation of
  // the same name. Errors of the normal forms (not of the lookup) and of the inner handler
  // pass through.
  void ArchiveCreated(const ArchiveEventInfo& event) override;
  void ArchiveDeleted(const ArchiveEventInfo& event) override;
  void SliceCreated(const ArchiveEventInfo& event) override;
  void SliceDeleted(const ArchiveEventInfo& event) override;
  void SliceMetaUpdated(const ArchiveEventInfo& event) override;
  void Finalize(AppBackup::SelfCanceller& canceller) override;

  // The storage URI of the first location that holds `locator`; the locator itself, after a
  // level-3 line on "nrv", when the lookup fails or finds nothing.
  Common::String ResolveStorageUri(const Common::String& locator) const;
  // A text beginning with "yuq:/" (exactly) joined with its resolved storage, any other text
  // in its normal event form.
  Common::String NormalizeEventUri(const Common::String& uri) const;

 private:
  ArchiveEventInfo Resolved(const ArchiveEventInfo& event) const;

  const std::shared_ptr<EventHandler> inner_;
  LocationManagement::LocationManager* const locations_;
};

}  // namespace NRV
