// An addon module beside ours: one addon that offers an archive-event handler factory, whose
// handlers record what they get and fail as the addon's control asks. The host program loads
// it, and the host's loaders visit its addon.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/common/dynamic_caster.h"
#include "core/common/error.h"
#include "core/common/error_location.h"
#include "enterprise/common/async/canceller.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/nrv/common/event_handler.h"
#include "enterprise/nrv/common/event_handler_factory.h"
#include "platform/addon.h"
#include "platform/event_handler_addon_control.h"

namespace {

// Shared by the addon and the handlers it made, which may outlive it.
struct Journal {
  mutable std::mutex lock;
  std::vector<std::string> records;
  std::map<std::string, uint32_t> failures;
  bool empty = false;
  size_t factory_calls = 0;

  void Record(const std::string& operation, const std::string& line) {
    uint32_t code = 0;
    {
      std::lock_guard<std::mutex> hold(lock);
      records.push_back(line);
      const auto failure = failures.find(operation);
      if (failure != failures.end()) code = failure->second;
    }
    if (code != 0) {
      throw Common::Error(code, ("The event handler addon failed in " + operation + ".").c_str(),
                          COMMON_ERROR_LOCATION());
    }
  }
};

std::string Line(const char* operation, const NRV::ArchiveEventInfo& event) {
  std::string line = std::string(operation) + " " + ConvertToUtf8(event.Uri) + " " +
                     ConvertToUtf8(event.ArchiveCredentials.UserName) + ":" +
                     ConvertToUtf8(event.ArchiveCredentials.Password) + " " +
                     ConvertToUtf8(event.LocationCredentials.UserName) + ":" +
                     ConvertToUtf8(event.LocationCredentials.Password);
  for (const auto& [key, value] : event.Attributes) line += " " + key + "=" + ConvertToUtf8(value);
  return line;
}

class RecordingHandler final : public NRV::EventHandler {
 public:
  explicit RecordingHandler(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}

  void ArchiveCreated(const NRV::ArchiveEventInfo& event) override { On("ArchiveCreated", event); }
  void ArchiveDeleted(const NRV::ArchiveEventInfo& event) override { On("ArchiveDeleted", event); }
  void SliceCreated(const NRV::ArchiveEventInfo& event) override { On("SliceCreated", event); }
  void SliceDeleted(const NRV::ArchiveEventInfo& event) override { On("SliceDeleted", event); }
  void SliceMetaUpdated(const NRV::ArchiveEventInfo& event) override { On("SliceMetaUpdated", event); }
  void Finalize(AppBackup::SelfCanceller&) override { journal_->Record("Finalize", "Finalize"); }

 private:
  void On(const char* operation, const NRV::ArchiveEventInfo& event) {
    journal_->Record(operation, Line(operation, event));
  }

  std::shared_ptr<Journal> journal_;
};

class EventHandlerAddon final : public Core::Addon,
                                public Common::DynamicCasterImpl,
                                public NRV::EventHandlerFactory,
                                public PlatformStandin::EventHandlerAddonControl {
 public:
  EventHandlerAddon() {
    RegisterInterface("PN3NRV19EventHandlerFactoryE", static_cast<NRV::EventHandlerFactory*>(this));
    RegisterInterface("PN15PlatformStandin24EventHandlerAddonControlE",
                      static_cast<PlatformStandin::EventHandlerAddonControl*>(this));
  }

  using Common::DynamicCasterImpl::DynamicCast;
  std::string GetName() const override { return "EventHandlerAddon"; }
  uint32_t GetVersion() const override { return 1; }
  void Initialize(const Core::AddonInitContext&) override {}

  std::shared_ptr<NRV::EventHandler> CreateEventHandler(Runtime::ServiceProvider&) override {
    std::lock_guard<std::mutex> hold(journal_->lock);
    ++journal_->factory_calls;
    if (journal_->empty) return nullptr;
    return std::make_shared<RecordingHandler>(journal_);
  }

  std::vector<std::string> Records() const override {
    std::lock_guard<std::mutex> hold(journal_->lock);
    return journal_->records;
  }
  void ClearRecords() override {
    std::lock_guard<std::mutex> hold(journal_->lock);
    journal_->records.clear();
  }
  void FailOn(const std::string& operation, uint32_t code) override {
    std::lock_guard<std::mutex> hold(journal_->lock);
    if (code == 0) {
      journal_->failures.erase(operation);
    } else {
      journal_->failures[operation] = code;
    }
  }
  void SetEmpty(bool empty) override {
    std::lock_guard<std::mutex> hold(journal_->lock);
    journal_->empty = empty;
  }
  size_t FactoryCalls() const override {
    std::lock_guard<std::mutex> hold(journal_->lock);
    return journal_->factory_calls;
  }

 private:
  std::shared_ptr<Journal> journal_ = std::make_shared<Journal>();
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void LoadAddons(Core::AddonRegistrar& registrar) {
  std::unique_ptr<Core::Addon> addon = std::make_unique<EventHandlerAddon>();
  registrar.RegisterAddon(addon);
}
