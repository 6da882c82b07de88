// The backupers of the loaded addons.
#include "enterprise/managers/vesk/backupers/backup_command/backup_registry.h"

#include <exception>
#include <string>
#include <utility>

#include "core/common/error.h"
#include "core/common/log.h"
#include "core/common/trace.h"
#include "enterprise/core/addons/addon_type_filter.h"

namespace Vesk::Backup {
namespace {

// Collects the backupers the addons it is handed make.
class RegistryHelper final : public Core::AddonHandler<BackuperAddon> {
 public:
  RegistryHelper(const Lyx::Construction::UnitFactory& factory, Runtime::ServiceProvider& services)
      : factory_(&factory), services_(&services) {}

  void Handle(BackuperAddon& addon) override {
    std::shared_ptr<Backuper> backuper = addon.CreateBackuper(*factory_, *services_);
    if (backuper != nullptr) backupers_.push_back(std::move(backuper));
  }

  std::vector<std::shared_ptr<Backuper>> GetBackupers() const { return backupers_; }

 private:
  const Lyx::Construction::UnitFactory* factory_;
  Runtime::ServiceProvider* services_;
  std::vector<std::shared_ptr<Backuper>> backupers_;
};

class ShutdownHelper final : public Core::AddonHandler<BackuperAddon> {
 public:
  void Handle(BackuperAddon& addon) override { addon.Shutdown(); }
};

}  // namespace

BackupRegistry::BackupRegistry() : browser_(Core::AddonsBrowser::Create(std::string())) {}

BackupRegistry::~BackupRegistry() {
  if (browser_.GetLoader() == nullptr) return;
  // A destructor cannot pass a failure on: an addon that throws from Shutdown is traced.
  try {
    ShutdownHelper shutdown;
    Core::AddonTypeFilter<BackuperAddon> filter(shutdown);
    browser_.VisitAddons(filter);
  } catch (const Common::Error& error) {
    Common::TraceError(Common::kLogError, error);
  } catch (const std::exception& exception) {
    COMMON_LOG(Common::kLogError, "Backuper addon shutdown failed: %s", exception.what());
  }
}

std::vector<std::shared_ptr<Backuper>> BackupRegistry::GetBackupers(const Lyx::Construction::UnitFactory& factory,
                                                                    Runtime::ServiceProvider& services) {
  if (browser_.GetLoader() == nullptr) return {};
  RegistryHelper collected(factory, services);
  Core::AddonTypeFilter<BackuperAddon> filter(collected);
  browser_.VisitAddons(filter);
  return collected.GetBackupers();
}

}  // namespace Vesk::Backup
