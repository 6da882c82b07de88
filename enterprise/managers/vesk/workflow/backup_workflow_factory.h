// The backup workflow command's factory: reads the plan from the argument's "Root" and makes
// one command per run over the factory's service holder.
//
//   std::unique_ptr<Vum::CommandFactory> factory = BackupWorkflowCommandFactory(provider);
//   std::unique_ptr<Vum::Command> command;
//   factory->CreateCommand(plan_unit, command);
#pragma once
#include <memory>

#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/vum/command/base_factory.h"

namespace Runtime {
class ServiceProvider;
}  // namespace Runtime

namespace Vesk::Backup {

// "default_queue", number 2, kind "Infrastructural". No mutable state after construction; the
// commands it makes borrow its service holder, so it outlives them.
class BackupWorkflowCommandFactory final : public Vum::BaseCommandFactory {
 public:
  // `provider` is borrowed.
  explicit BackupWorkflowCommandFactory(Runtime::ServiceProvider* provider);

  // A command over the plan read from "Root" of `argument` (fields that fail to read keep their
  // defaults). Errors of the reader are thrown as Common::Error.
  std::unique_ptr<Vum::Command> CreateCommandFromArgument(const Lyx::View::Unit& argument) override;

  const Runtime::ServiceHolder& GetServices() const { return services_; }

 private:
  Runtime::ServiceHolder services_;
};

}  // namespace Vesk::Backup

// The factory the workflow addon hands the host, over `provider` (borrowed).
std::unique_ptr<Vum::CommandFactory> BackupWorkflowCommandFactory(Runtime::ServiceProvider* provider);
