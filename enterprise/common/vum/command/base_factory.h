// Command factories: the interface the host creates commands through, and the base that holds
// the command's identity and creates a command without argument (then gives it a copy of the
// host's argument) or from the argument.
//
//   class HelloFactory : public Vum::BaseCommandFactory {
//    public:
//     HelloFactory() : BaseCommandFactory({id, "default_queue", 0, u"Business"}) {}
//     std::unique_ptr<Vum::PublicCommand> CreateCommandWithoutArgument() override { return std::make_unique<Hello>(); }
//     std::unique_ptr<Vum::Command> CreateCommandFromArgument(const Lyx::View::Unit&) override { return nullptr; }
//   };
//   std::unique_ptr<Vum::Command> command;
//   Common::Error result = factory.CreateCommand(argument, command);
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/non_copyable.h"
#include "core/common/string.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/vum/command/command.h"

namespace Runtime {
class ServiceProvider;
}  // namespace Runtime

namespace Vum {

class PublicCommand;

inline constexpr uint32_t kCommandCreationFailedCode = 0x01350015;

// The host calls a factory from one thread at a time.
class CommandFactory : private Common::NonCopyable {
 public:
  virtual ~CommandFactory() = default;

  // A new command for `argument` in `out` (a different command held before is deleted); an
  // empty holder when the factory makes none. Never throws a Common::Error.
  virtual Common::Error CreateCommand(const Lyx::View::Unit& argument, std::unique_ptr<Command>& out) = 0;
  virtual Common::Guid GetID() const = 0;
  virtual std::string GetQueueName() const = 0;
  virtual uint32_t GetNumber() const = 0;
  // True exactly when the kind is "Business", case included.
  virtual bool IsBusiness() const = 0;
  // Null for every factory of the module.
  virtual std::shared_ptr<void> Query() const = 0;
  // The command made from the argument, or null.
  virtual std::unique_ptr<Command> CreateCommandFromArgument(const Lyx::View::Unit& argument) = 0;
  // A command that is given a copy of the argument after creation, or null.
  virtual std::unique_ptr<PublicCommand> CreateCommandWithoutArgument() = 0;

 protected:
  CommandFactory() = default;
};

class BaseCommandFactory : public CommandFactory {
 public:
  struct Parameters {
    Common::Guid id;
    std::string queue;
    uint32_t number;
    Common::String kind;
  };

  explicit BaseCommandFactory(const Parameters& parameters);

  // Tries CreateCommandWithoutArgument first: a command it makes gets a modifiable copy of
  // `argument` made with the host's unit factory, set through SetArgument. Otherwise the
  // result of CreateCommandFromArgument, null included. A Common::Error of either call or of
  // the argument's hook becomes 0x01350015 naming the command ID, with "TraceLevel" = 1 and
  // the error as reason; the half-made command is deleted and `out` left as it was.
  Common::Error CreateCommand(const Lyx::View::Unit& argument, std::unique_ptr<Command>& out) override;
  Common::Guid GetID() const override { return id_; }
  std::string GetQueueName() const override { return queue_; }
  uint32_t GetNumber() const override { return number_; }
  bool IsBusiness() const override;
  std::shared_ptr<void> Query() const override { return nullptr; }
  // Null.
  std::unique_ptr<PublicCommand> CreateCommandWithoutArgument() override;

  // The host's service provider, borrowed; null until set.
  void SetProvider(Runtime::ServiceProvider* provider) { provider_ = provider; }
  Runtime::ServiceProvider* GetProvider() const { return provider_; }

 private:
  std::unique_ptr<Command> Create(const Lyx::View::Unit& argument);

  Common::Guid id_;
  std::string queue_;
  uint32_t number_;
  Common::String kind_;
  Runtime::ServiceProvider* provider_;
};

// A command that keeps its argument unit and the factory that made it, and reports the
// argument as the activity's details.
class PublicCommand : public virtual CommandLogic {
 public:
  // Takes the unit out of `argument`; deletes the previous argument unless it is the same
  // object; then calls OnArgumentSet, whose exceptions pass to the caller.
  void SetArgument(std::unique_ptr<Lyx::Construction::Unit>& argument, const Lyx::Construction::UnitFactory& factory);
  // Null until SetArgument.
  const Lyx::Construction::Unit* GetArgument() const { return argument_.get(); }

  // A composite made with GetUnitFactory holding "Argument", a copy of the argument; null
  // while there is no argument.
  std::shared_ptr<const Lyx::View::Unit> GetActivityDetails() override;
  // Null.
  std::shared_ptr<const Lyx::View::Unit> GetInfoDetails() override;
  // Called with the new argument; nothing by default.
  virtual void OnArgumentSet(const Lyx::Construction::Unit& argument);
  // The argument's factory; the command base's until an argument is set.
  const Lyx::Construction::UnitFactory& GetUnitFactory() const override;

 private:
  std::unique_ptr<Lyx::Construction::Unit> argument_;
  const Lyx::Construction::UnitFactory* argument_factory_ = nullptr;
};

}  // namespace Vum
