// A handler of every addon that passes on only the addons of one interface.
//
//   Composer composer;                                        // a Core::AddonHandler<Factory>
//   Core::AddonTypeFilter<Factory> filter(composer);
//   browser.VisitAddons(filter);
#pragma once
#include <typeinfo>

#include "platform/addon.h"
#include "platform/addon_loader.h"

namespace Core {

// Asks each addon's own cast operation for T by the type-information name of T* (for
// NRV::EventHandlerFactory "PN3NRV19EventHandlerFactoryE") and hands the addons that answer to
// the target; the others are skipped. Borrows the target; what it throws passes through.
template <typename T>
class AddonTypeFilter final : public AddonHandler<Addon> {
 public:
  explicit AddonTypeFilter(AddonHandler<T>& target) : target_(&target) {}

  void Handle(Addon& addon) override {
    void* found = addon.DynamicCast(typeid(T*).name());
    if (found != nullptr) target_->Handle(*static_cast<T*>(found));
  }

 private:
  AddonHandler<T>* target_;
};

}  // namespace Core
