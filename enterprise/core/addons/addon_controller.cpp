#include "enterprise/core/addons/addon_controller.h"

#include <utility>

#include "enterprise/core/addons/logging_bind.h"

namespace Core {
namespace {

class Controller final : public AddonController {
 public:
  void AddTrigger(std::unique_ptr<AddonLoadingTrigger>& trigger) override { triggers_.Add(trigger); }
  const TriggerList& Triggers() const { return triggers_; }

 private:
  Logging::Bind bind_;
  TriggerList triggers_;
};

Controller& GetController() {
  static Controller controller;
  return controller;
}

}  // namespace

void TriggerList::Add(std::unique_ptr<AddonLoadingTrigger>& trigger) {
  std::shared_ptr<AddonLoadingTrigger> shared(trigger.release());
  triggers_.push_back(std::move(shared));
  ++count_;
}

void TriggerList::RunAll(AddonRegistrar& registrar) const {
  for (const std::shared_ptr<AddonLoadingTrigger>& entry : triggers_) {
    const std::shared_ptr<AddonLoadingTrigger> trigger = entry;
    if (trigger != nullptr) trigger->Run(registrar);
  }
}

AddonController& GetAddonController() { return GetController(); }

void LoadModuleAddons(const TriggerList& triggers, AddonRegistrar& registrar) {
  Module module;
  triggers.RunAll(registrar);
  RegisterModuleAddons(module, registrar);
}

void LoadAddonsThroughController(AddonRegistrar& registrar) { LoadModuleAddons(GetController().Triggers(), registrar); }

}  // namespace Core
