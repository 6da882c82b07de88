// The module's own command addons and their registration.
#include <memory>
#include <string>
#include <utility>

#include "core/common/string.h"
#include "enterprise/common/vum/command/basic_addons.h"
#include "enterprise/core/addons/addon_controller.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_command.h"
#include "enterprise/managers/vesk/workflow/backup_workflow_factory.h"

namespace {

const Common::String kBusiness = u"Business";

class BackupWorkflowCommandAddon final : public Vum::BaseFactoryAddon {
 public:
  using BaseFactoryAddon::CreateFactory;
  std::string GetName() const override { return "BackupWorkflowCommandAddon"; }
  std::unique_ptr<Vum::CommandFactory> CreateFactory(Runtime::ServiceProvider* provider) override {
    return BackupWorkflowCommandFactory(provider);
  }
};

void Offer(std::unique_ptr<Core::Addon>& addon, Core::AddonRegistrar& registrar) {
  std::unique_ptr<Core::Addon> holder = std::move(addon);
  registrar.RegisterAddon(holder);  // an addon left in the holder is deleted with it
}

}  // namespace

namespace Core {

void RegisterModuleAddons(Module&, AddonRegistrar& registrar) {
  std::unique_ptr<Addon> backup = std::make_unique<Vum::Addons::IsolatedBusiness<Vesk::Backup::BackupCommand>>(
      Vesk::Backup::BackupCommandId(), "default_queue", 0, &kBusiness);
  std::unique_ptr<Addon> workflow = std::make_unique<BackupWorkflowCommandAddon>();
  Offer(backup, registrar);
  Offer(workflow, registrar);
}

}  // namespace Core
