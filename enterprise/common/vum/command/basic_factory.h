// The factory of a command class with a default constructor: each command is made without
// argument and then given a copy of the host's argument.
//
//   Vum::Factories::Basic<Hello> factory({id, "default_queue", 0, u"Business"});
#pragma once
#include <memory>
#include <type_traits>

#include "enterprise/common/vum/command/base_factory.h"

namespace Vum::Factories {

template <typename CommandClass>
class Basic : public BaseCommandFactory {
  static_assert(std::is_base_of_v<PublicCommand, CommandClass>, "the command keeps its argument");

 public:
  explicit Basic(const Parameters& parameters) : BaseCommandFactory(parameters) {}

  // Null: commands are made without argument.
  std::unique_ptr<Command> CreateCommandFromArgument(const Lyx::View::Unit&) override { return nullptr; }
  std::unique_ptr<PublicCommand> CreateCommandWithoutArgument() override { return std::make_unique<CommandClass>(); }
};

}  // namespace Vum::Factories
