// Addons of the host for tests of the event-handler chain: handler factories and addons of
// another kind, visited by the stand-in loaders while a LoadedAddons lives.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "enterprise/core/addons/impl/loader_provider_client.h"
#include "enterprise/nrv/common/event_handler_factory.h"
#include "platform/addon.h"
#include "platform/host_services_control.h"

namespace NrvTest {

// A factory of `handler` when `is_factory`, an addon of another kind otherwise; counts how
// often its factory was asked and throws `failure` when set.
class TestAddon final : public Core::Addon, public NRV::EventHandlerFactory {
 public:
  TestAddon(bool is_factory, std::shared_ptr<NRV::EventHandler> handler)
      : is_factory_(is_factory), handler_(std::move(handler)) {}
  void* DynamicCast(const char* type_name) override {
    if (is_factory_ && std::string(type_name) == "PN3NRV19EventHandlerFactoryE") {
      return static_cast<NRV::EventHandlerFactory*>(this);
    }
    return nullptr;
  }
  std::string GetName() const override { return "TestAddon"; }
  uint32_t GetVersion() const override { return 1; }
  void Initialize(const Core::AddonInitContext&) override {}
  std::shared_ptr<NRV::EventHandler> CreateEventHandler(Runtime::ServiceProvider& services) override {
    ++asked;
    seen_services = &services;
    if (failure) throw *failure;
    return handler_;
  }

  int asked = 0;
  Runtime::ServiceProvider* seen_services = nullptr;
  std::optional<Common::Error> failure;

 private:
  bool is_factory_;
  std::shared_ptr<NRV::EventHandler> handler_;
};

// Makes the stand-in provider the module's and lists its addons with the stand-in loaders
// until it is destroyed.
class LoadedAddons {
 public:
  LoadedAddons() { AddonLoaderProviderClient::Set(&PlatformStandin::StandinAddonLoaderProvider()); }
  ~LoadedAddons() {
    for (const auto& addon : addons_) PlatformStandin::RemoveLoadedAddon(addon.get());
    PlatformStandin::SetAddonLoaderEmpty(false);
  }
  LoadedAddons(const LoadedAddons&) = delete;
  LoadedAddons& operator=(const LoadedAddons&) = delete;

  TestAddon& Load(bool is_factory, std::shared_ptr<NRV::EventHandler> handler) {
    addons_.push_back(std::make_unique<TestAddon>(is_factory, std::move(handler)));
    PlatformStandin::AddLoadedAddon(addons_.back().get());
    return *addons_.back();
  }

 private:
  std::vector<std::unique_ptr<TestAddon>> addons_;
};

}  // namespace NrvTest
