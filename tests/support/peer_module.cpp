/*
 * Loads an addon library with dlopen, collects the addons that its LoadAddons entry hands over and
 * lists them with the loaders. Registrar moves them into the PeerModule's own vector, which owns
 * them; the loaders get plain pointers. Teardown therefore runs backwards: unlist, delete, unload.
 */
#include "tests/support/peer_module.h"

#include <dlfcn.h>

#include <stdexcept>
#include <utility>

#include "platform/host_services_control.h"

namespace TestSupport {
namespace {

class Registrar final : public Core::AddonRegistrar {
 public:
  explicit Registrar(std::vector<std::unique_ptr<Core::Addon>>& addons) : addons_(addons) {}
  void RegisterAddon(std::unique_ptr<Core::Addon>& addon) override {
    if (addon != nullptr) addons_.push_back(std::move(addon));
  }

 private:
  std::vector<std::unique_ptr<Core::Addon>>& addons_;
};

}  // namespace

PeerModule::PeerModule(const std::string& path) {
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    throw std::runtime_error(reason != nullptr ? reason : "dlopen failed");
  }
  auto* entry = reinterpret_cast<void (*)(Core::AddonRegistrar&)>(dlsym(handle_, "LoadAddons"));
  if (entry == nullptr) {
    // A constructor that throws gets no destructor call, so the handle is closed here.
    dlclose(handle_);
    throw std::runtime_error(path + " has no LoadAddons entry");
  }
  Registrar registrar(addons_);
  entry(registrar);
  for (const auto& addon : addons_) PlatformStandin::AddLoadedAddon(addon.get());
}

PeerModule::~PeerModule() {
  for (const auto& addon : addons_) PlatformStandin::RemoveLoadedAddon(addon.get());
  // The addons' destructors are code inside the module, so they must run before dlclose unmaps it.
  addons_.clear();
  dlclose(handle_);
}

void* PeerModule::Find(const char* type_name) const {
  for (const auto& addon : addons_) {
    if (void* found = addon->DynamicCast(type_name)) return found;
  }
  return nullptr;
}

}  // namespace TestSupport
