// Stand-ins for the host's command factories and its feature registry (service 320), for
// tests and the host program: the registry hands out the factories it is given, or fails, or
// answers without a factory, as a test switches it. Not part of what a real host gives the
// module. Built into the program that includes it (it copies error values); any thread.
//
//   PlatformStandin::CommandFactoriesStandin factories;
//   factories.Add(std::make_shared<StepFactory>());
//   PlatformStandin::FeatureRegistryStandin features(factories);
//   component.Offer<Vum::FeatureRegistry>(&features);
#pragma once
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/guid.h"
#include "enterprise/common/vum/command/base_factory.h"
#include "enterprise/common/vum/command/command_activity.h"

namespace PlatformStandin {

// The host's factories, found by command ID.
class CommandFactoriesStandin {
 public:
  // A later factory with the same ID hides an earlier one.
  void Add(std::shared_ptr<Vum::CommandFactory> factory) {
    std::lock_guard<std::mutex> hold(lock_);
    factories_.push_back(std::move(factory));
  }
  // The factory for `id`, or null.
  std::shared_ptr<Vum::CommandFactory> Find(const Common::Guid& id) const {
    std::lock_guard<std::mutex> hold(lock_);
    for (auto it = factories_.rbegin(); it != factories_.rend(); ++it) {
      if ((*it)->GetID() == id) return *it;
    }
    return nullptr;
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::shared_ptr<Vum::CommandFactory>> factories_;
};

class FeatureRegistryStandin final : public Vum::FeatureRegistry {
 public:
  // `factories` is borrowed.
  explicit FeatureRegistryStandin(const CommandFactoriesStandin& factories) : factories_(&factories) {}

  // From now on lookups fail with `error` (a success error: they work again).
  void SetFailure(Common::Error error) {
    std::lock_guard<std::mutex> hold(lock_);
    failure_ = std::move(error);
  }
  // From now on lookups succeed without a factory (false: they find factories again).
  void SetNoFactory(bool no_factory) {
    std::lock_guard<std::mutex> hold(lock_);
    no_factory_ = no_factory;
  }
  // The command IDs asked for, oldest first.
  std::vector<Common::Guid> Lookups() const {
    std::lock_guard<std::mutex> hold(lock_);
    return lookups_;
  }

  // The factory for the ID; a failure of our own when there is none.
  Common::Error FindInprocessFactory(const Common::Guid& command_id, std::shared_ptr<Vum::CommandFactory>& out) override {
    std::lock_guard<std::mutex> hold(lock_);
    lookups_.push_back(command_id);
    if (failure_.IsFailure()) return failure_;
    if (no_factory_) {
      out.reset();
      return Common::Error();
    }
    std::shared_ptr<Vum::CommandFactory> found = factories_->Find(command_id);
    if (found == nullptr) {
      return Common::Error(0xE0000002u, u"The stand-in registry has no factory for the command.", COMMON_ERROR_LOCATION());
    }
    out = std::move(found);
    return Common::Error();
  }

 private:
  const CommandFactoriesStandin* factories_;
  mutable std::mutex lock_;
  Common::Error failure_;
  bool no_factory_ = false;
  std::vector<Common::Guid> lookups_;
};

}  // namespace PlatformStandin
