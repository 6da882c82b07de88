// Module start: the addon-loading triggers that static initialisation registers, the
// controller that keeps them, and the run of LoadAddons.
//
//   std::unique_ptr<Core::AddonLoadingTrigger> trigger = std::make_unique<MyTrigger>();
//   Core::GetAddonController().AddTrigger(trigger);  // in a static initialiser
#pragma once
#include <cstdint>
#include <list>
#include <memory>

#include "core/common/non_copyable.h"
#include "platform/addon.h"

namespace Core {

// Hands the registrar addons when LoadAddons runs.
class AddonLoadingTrigger : private Common::NonCopyable {
 public:
  virtual ~AddonLoadingTrigger() = default;
  virtual void Run(AddonRegistrar& registrar) = 0;

 protected:
  AddonLoadingTrigger() = default;
};

class AddonController : private Common::NonCopyable {
 public:
  virtual ~AddonController() = default;
  // Takes the trigger by clearing `trigger` and appends it to the list.
  virtual void AddTrigger(std::unique_ptr<AddonLoadingTrigger>& trigger) = 0;

 protected:
  AddonController() = default;
};

// The object on whose behalf the module's own addons are registered.
class Module : private Common::NonCopyable {
 public:
  Module() = default;
  virtual ~Module() = default;
};

// Triggers in the order they were added. No lock: filled during static initialisation, only
// read afterwards.
class TriggerList {
 public:
  // Takes the trigger out of `trigger`; when the list entry cannot be made the trigger is
  // deleted and the failure passes on.
  void Add(std::unique_ptr<AddonLoadingTrigger>& trigger);
  // Runs each trigger with the registrar, in order; a null entry is skipped. Exceptions pass.
  void RunAll(AddonRegistrar& registrar) const;
  uint64_t Size() const { return count_; }

 private:
  std::list<std::shared_ptr<AddonLoadingTrigger>> triggers_;
  uint64_t count_ = 0;
};

// The module's controller, built on first call; it also registers the module's forwarding
// trace sink, removed when the controller is destroyed at unload.
AddonController& GetAddonController();

// What LoadAddons does: runs `triggers`, then registers the module's own addons. An exception
// of a trigger ends it before the module's addons are built.
void LoadModuleAddons(const TriggerList& triggers, AddonRegistrar& registrar);
// LoadModuleAddons over the controller's triggers.
void LoadAddonsThroughController(AddonRegistrar& registrar);

// Hands the registrar the backup-command addon, then the workflow addon; an addon the
// registrar leaves in its holder is deleted. An exception of the registrar passes on after
// the addons it did not take are deleted.
void RegisterModuleAddons(Module& module, AddonRegistrar& registrar);

}  // namespace Core
