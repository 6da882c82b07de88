// The backup workflow command and its factory. The command's body reports "not supported
// yet" for now.
#pragma once
#include <memory>

#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/vum/command/base_factory.h"

namespace Runtime {
class ServiceProvider;
}  // namespace Runtime

namespace Vesk::Workflow {

// "F30407D6-601F-11E0-9C67-FF46DFD72085".
Common::Guid BackupWorkflowCommandId();

// Keeps the plan's unit as it is given.
class BackupWorkflowCommand : public virtual Vum::PublicCommand {
 public:
  Common::Guid GetID() const override;
  // "Backup workflow".
  Common::String GetName() const override;
  Common::String GetDescription() const override;
  // False: the details are marked "Infrastructural".
  bool IsBusiness() const override;
  // Throws 0x01350002.
  std::unique_ptr<Lyx::Construction::Unit> ExecuteLogic() override;
};

}  // namespace Vesk::Workflow

// The workflow command's factory: "default_queue", number 2, kind "Infrastructural", with
// `provider` (borrowed) as its service provider.
std::unique_ptr<Vum::CommandFactory> BackupWorkflowCommandFactory(Runtime::ServiceProvider* provider);
