// The handler that stamps fixed attribute values on the events it passes on.
#include "enterprise/nrv/common/overriding_event_handler.h"

#include <utility>

#include "core/common/error.h"
#include "enterprise/nrv/common/errors.h"

namespace NRV {
namespace {

class OverridingEventHandler final : public EventHandler {
 public:
  OverridingEventHandler(std::shared_ptr<EventHandler> inner, EventAttributes values)
      : inner_(std::move(inner)), values_(std::move(values)) {}

  void ArchiveCreated(const ArchiveEventInfo& event) override { inner_->ArchiveCreated(WithValues(event)); }
  void ArchiveDeleted(const ArchiveEventInfo& event) override { inner_->ArchiveDeleted(WithValues(event)); }
  void SliceCreated(const ArchiveEventInfo& event) override { inner_->SliceCreated(WithValues(event)); }
  void SliceDeleted(const ArchiveEventInfo& event) override { inner_->SliceDeleted(WithValues(event)); }
  void SliceMetaUpdated(const ArchiveEventInfo& event) override { inner_->SliceMetaUpdated(WithValues(event)); }
  void Finalize(AppBackup::SelfCanceller& canceller) override { inner_->Finalize(canceller); }

 private:
  // A copy of `event` with every value whose key it lacks; its own entries stay.
  ArchiveEventInfo WithValues(const ArchiveEventInfo& event) const {
    ArchiveEventInfo copy = event;
    for (const auto& [key, value] : values_) copy.Attributes.emplace(key, value);
    return copy;
  }

  const std::shared_ptr<EventHandler> inner_;
  const EventAttributes values_;
};

}  // namespace

std::unique_ptr<EventHandler> CreateOverridingEventHandler(const std::shared_ptr<EventHandler>& inner,
                                                           const EventAttributes& values) {
  if (inner == nullptr) {
    throw Common::Error(kInternalErrorCode, "The event handler to wrap is null.", COMMON_ERROR_LOCATION());
  }
  return std::make_unique<OverridingEventHandler>(inner, values);
}

}  // namespace NRV
