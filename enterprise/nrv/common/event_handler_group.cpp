// The handler group and the factory over the loaded addons.
#include "enterprise/nrv/common/event_handler_group.h"

#include <string>
#include <utility>

#include "core/common/error.h"
#include "core/common/log.h"
#include "enterprise/core/addons/addon_type_filter.h"
#include "enterprise/core/addons/impl/browser.h"
#include "enterprise/nrv/common/event_handler_factory.h"
#include "platform/logging.h"

namespace NRV {
namespace {

class EventHandlerGroup final : public EventHandler {
 public:
  explicit EventHandlerGroup(std::vector<std::shared_ptr<EventHandler>> handlers) : handlers_(std::move(handlers)) {}

  void ArchiveCreated(const ArchiveEventInfo& event) override {
    ForAllHandlers([&](EventHandler& h) { h.ArchiveCreated(event); }, false);
  }
  void ArchiveDeleted(const ArchiveEventInfo& event) override {
    ForAllHandlers([&](EventHandler& h) { h.ArchiveDeleted(event); }, false);
  }
  void SliceCreated(const ArchiveEventInfo& event) override {
    ForAllHandlers([&](EventHandler& h) { h.SliceCreated(event); }, false);
  }
  void SliceDeleted(const ArchiveEventInfo& event) override {
    ForAllHandlers([&](EventHandler& h) { h.SliceDeleted(event); }, false);
  }
  void SliceMetaUpdated(const ArchiveEventInfo& event) override {
    ForAllHandlers([&](EventHandler& h) { h.SliceMetaUpdated(event); }, false);
  }
  void Finalize(AppBackup::SelfCanceller& canceller) override {
    ForAllHandlers([&](EventHandler& h) { h.Finalize(canceller); }, true);
  }

 private:
  template <typename Call>
  void ForAllHandlers(const Call& call, bool finalizing) {
    Common::Error failure;
    for (const std::shared_ptr<EventHandler>& handler : handlers_) {
      try {
        call(*handler);
      } catch (const Common::Error& error) {
        Logging::Tracer* tracer = Logging_GetTracer("nrv");
        if (Logging_CheckLevel(tracer, Common::kLogDetail)) {
          const std::string description = Common::Error::GetDescriptionUtf8(error);
          if (finalizing) {
            COMMON_LOG_ON(tracer, Common::kLogDetail, "EventHandler::Finalize failed: %s", description.c_str());
          } else {
            COMMON_LOG_ON(tracer, Common::kLogDetail, "%s", description.c_str());
          }
        }
        // A success that one handler throws after another's failure must not hide it.
        if (error.GetCode() != 0) failure = error;
      }
    }
    if (failure.GetCode() != 0) throw failure;
  }

  const std::vector<std::shared_ptr<EventHandler>> handlers_;
};

// Collects the non-empty handlers of the factories it is handed.
class EventHandlerComposer final : public Core::AddonHandler<EventHandlerFactory> {
 public:
  explicit EventHandlerComposer(Runtime::ServiceProvider& services) : services_(&services) {}

  void Handle(EventHandlerFactory& factory) override {
    std::shared_ptr<EventHandler> handler = factory.CreateEventHandler(*services_);
    if (handler != nullptr) handlers_.push_back(std::move(handler));
  }

  std::vector<std::shared_ptr<EventHandler>> Take() { return std::move(handlers_); }

 private:
  Runtime::ServiceProvider* services_;
  std::vector<std::shared_ptr<EventHandler>> handlers_;
};

class EventHandlerFactoryOverAddons final : public EventHandlerFactory {
 public:
  EventHandlerFactoryOverAddons() : browser_(Core::AddonsBrowser::Create(std::string())) {}

  std::shared_ptr<EventHandler> CreateEventHandler(Runtime::ServiceProvider& services) override {
    EventHandlerComposer composer(services);
    if (browser_.GetLoader() != nullptr) {
      Core::AddonTypeFilter<EventHandlerFactory> filter(composer);
      browser_.VisitAddons(filter);
    }
    return std::shared_ptr<EventHandler>(MakeEventHandlerGroup(composer.Take()));
  }

 private:
  Core::AddonsBrowser browser_;
};

}  // namespace

std::unique_ptr<EventHandler> MakeEventHandlerGroup(const std::vector<std::shared_ptr<EventHandler>>& handlers) {
  return std::make_unique<EventHandlerGroup>(handlers);
}

std::unique_ptr<EventHandler> MakeEventHandlerPair(const std::shared_ptr<EventHandler>& first,
                                                   const std::shared_ptr<EventHandler>& second) {
  return std::make_unique<EventHandlerGroup>(std::vector<std::shared_ptr<EventHandler>>{first, second});
}

std::unique_ptr<EventHandlerFactory> CreateEventHandlerFactoryOverAddons() {
  return std::make_unique<EventHandlerFactoryOverAddons>();
}

}  // namespace NRV
