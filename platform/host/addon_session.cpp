/*
 * Drives one addon module from opening to closing. Load opens it and finds its entry, LoadAddons
 * runs that entry with a registrar that moves the addons into the session, and the other calls
 * search the held addons by name or interface. Run turns a factory and an argument into one
 * command, executed in a context of its own. Load has to succeed before LoadAddons, because the
 * entry pointer is called as it stands.
 */
#include "platform/host/addon_session.h"

#include <dlfcn.h>

#include <utility>

#include "enterprise/common/lyx/type_declaration_addon.h"
#include "enterprise/common/vum/command/base_factory.h"
#include "enterprise/common/vum/command/factory_addon.h"
#include "platform/host_services_control.h"

namespace Host {

class AddonSession::Registrar final : public Core::AddonRegistrar {
 public:
  Registrar(AddonSession& session, bool take) : session_(session), take_(take) {}
  // The offer is noted before the move, while the name can still be read. An addon that is not
  // taken stays in the caller's pointer.
  void RegisterAddon(std::unique_ptr<Core::Addon>& addon) override {
    session_.offers_.push_back(Offer{addon != nullptr ? addon->GetName() : std::string(), take_});
    if (!take_ || addon == nullptr) return;
    // Loaded addons are what the host's loaders visit.
    PlatformStandin::AddLoadedAddon(addon.get());
    session_.addons_.push_back(std::move(addon));
  }

 private:
  AddonSession& session_;
  bool take_;
};

AddonSession::AddonSession() = default;

AddonSession::~AddonSession() { Unload(); }

bool AddonSession::Load(const std::string& path, std::string& error) {
  // RTLD_NOW: every platform function the module refers to must be found in this process now.
  module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module_ == nullptr) {
    const char* reason = dlerror();
    error = reason != nullptr ? reason : "dlopen failed";
    return false;
  }
  entry_ = reinterpret_cast<void (*)(Core::AddonRegistrar&)>(dlsym(module_, "LoadAddons"));
  // The module stays open on this path until Unload closes it.
  if (entry_ == nullptr) {
    error = "the module has no LoadAddons entry";
    return false;
  }
  return true;
}

void AddonSession::LoadAddons(bool take) {
  Registrar registrar(*this, take);
  entry_(registrar);
}

std::vector<std::string> AddonSession::Names() const {
  std::vector<std::string> names;
  for (const auto& addon : addons_) names.push_back(addon->GetName());
  return names;
}

void AddonSession::InitializeAll(int32_t trace_level, Core::AddonLoaderProvider* provider) {
  const Core::AddonInitContext context{provider != nullptr ? provider : &PlatformStandin::StandinAddonLoaderProvider(),
                                       trace_level};
  for (const auto& addon : addons_) addon->Initialize(context);
}

Core::Addon* AddonSession::Find(const std::string& name) const {
  for (const auto& addon : addons_) {
    if (addon->GetName() == name) return addon.get();
  }
  return nullptr;
}

// Null has three causes: no addon of that name, an addon without the factory interface, or a
// failed call. Only the last writes to `error`.
Vum::CommandFactory* AddonSession::GetFactory(const std::string& addon_name, Common::Error* error) {
  Core::Addon* addon = Find(addon_name);
  if (addon == nullptr) return nullptr;
  // The text is the Itanium ABI name of the type Vum::FactoryAddon*, with 3 and 12 as the lengths
  // of its two parts. The cast from void* holds only if the addon answers with exactly that
  // pointer type.
  auto* part = static_cast<Vum::FactoryAddon*>(addon->DynamicCast("PN3Vum12FactoryAddonE"));
  if (part == nullptr) return nullptr;
  Vum::CommandFactory* factory = nullptr;
  Common::Error result =
      part->GetFactory(factory_services_ != nullptr ? factory_services_ : &services_, factory);
  if (error != nullptr) *error = result;
  return result.IsSuccess() ? factory : nullptr;
}

std::vector<std::string> AddonSession::DeclareTypes() {
  class Receiver final : public Lyx::TypeDeclarationReceiver {
   public:
    void DeclareType(const std::string& name, Lyx::DeclarationBuilder) override { names.push_back(name); }
    std::vector<std::string> names;
  } receiver;
  for (const auto& addon : addons_) {
    if (auto* part = static_cast<Lyx::TypeDeclarationAddon*>(addon->DynamicCast("PN3Lyx20TypeDeclarationAddonE"))) {
      (void)part->DeclareTypes(receiver);
    }
  }
  return receiver.names;
}

RunRecord AddonSession::Run(Vum::CommandFactory& factory, const Lyx::View::Unit& argument,
                            const Common::String* cancelled_by,
                            const std::function<void(const std::string&)>& printer, const RunSetup& setup) {
  RunRecord run;
  std::unique_ptr<Vum::Command> command;
  run.creation = factory.CreateCommand(argument, command);
  run.made = command != nullptr;
  if (command == nullptr) return run;
  ActivityContext context(setup.services != nullptr ? *setup.services : services_);
  context.SetActivity(setup.activity_id, setup.environment);
  if (printer) context.SetPrinter(printer);
  // No handler has been pushed yet, so this only marks the context; one the command pushes later
  // is cancelled within its push.
  if (cancelled_by != nullptr) context.Cancel(*cancelled_by);
  if (setup.context_observer) setup.context_observer(&context);
  run.result = command->Execute(context);
  // The context is a local of this call, so the observer has to drop its pointer here.
  if (setup.context_observer) setup.context_observer(nullptr);
  run.calls = context.Calls();
  const auto details = context.Details();
  if (!details.empty()) run.details = details.back();
  const auto results = context.Results();
  if (!results.empty()) run.result_unit = results.back();
  return run;
}

void* AddonSession::FindInterface(const char* type_name) const {
  for (const auto& addon : addons_) {
    if (void* found = addon->DynamicCast(type_name)) return found;
  }
  return nullptr;
}

// The loaders must forget the addons before these are deleted, and the addons must go while the
// module with their code is still mapped. A second call finds nothing held and a null module, and
// does nothing.
void AddonSession::Unload() {
  for (const auto& addon : addons_) PlatformStandin::RemoveLoadedAddon(addon.get());
  addons_.clear();
  if (module_ != nullptr) {
    dlclose(module_);
    module_ = nullptr;
    entry_ = nullptr;
  }
}

}  // namespace Host
