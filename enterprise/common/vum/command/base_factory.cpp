#include "enterprise/common/vum/command/base_factory.h"

#include <utility>

#include "core/common/localized_text.h"
#include "core/common/placeholders.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/vum/command/command_errors.h"

namespace Vum {
namespace {

const Lyx::StaticName kArgument("Argument");

constexpr uint64_t kFactoryFileConstant = 0x180cf35a6987222dull;
constexpr const char kFactoryFile[] = "enterprise/common/vum/command/base_factory.cpp";

constexpr Common::ErrorLocation FactoryLocation(const char* function, uint32_t line) {
  return Common::ErrorLocation{kFactoryFileConstant + line, kFactoryFile, function, line};
}

// The host's unit factory; the in-memory one when the host gives none.
const Lyx::Construction::UnitFactory& HostUnitFactory(Runtime::ServiceProvider* provider) {
  Runtime::ServiceHolder services(provider);
  const Lyx::Construction::UnitFactory* factory = services.GetUnitFactory();
  return factory != nullptr ? *factory : Lyx::GetDefaultUnitFactory();
}

Common::Error MakeCreationError(const Common::Guid& id) {
  const std::string narrow = id.ToString();
  const char16_t* pattern = Common::LookupLocalizedText(Common::Texts::kCommandCreationFailed);
  const Common::String text = Common::SubstitutePlaceholders(pattern == nullptr ? Common::String() : Common::String(pattern),
                                                             {Common::String(narrow.begin(), narrow.end())});
  return MakeTraceLevelError(kCommandCreationFailedCode, text.c_str(), FactoryLocation("CreateCommand", 50));
}

}  // namespace

BaseCommandFactory::BaseCommandFactory(const Parameters& parameters)
    : id_(parameters.id),
      queue_(parameters.queue),
      number_(parameters.number),
      kind_(parameters.kind),
      provider_(nullptr) {}

bool BaseCommandFactory::IsBusiness() const { return kind_ == u"Business"; }

std::unique_ptr<PublicCommand> BaseCommandFactory::CreateCommandWithoutArgument() { return nullptr; }

std::unique_ptr<Command> BaseCommandFactory::Create(const Lyx::View::Unit& argument) {
  if (std::unique_ptr<PublicCommand> command = CreateCommandWithoutArgument()) {
    std::unique_ptr<Lyx::Construction::Unit> copy = Lyx::Util::Copy(argument, HostUnitFactory(provider_));
    command->SetArgument(copy, HostUnitFactory(provider_));
    return std::unique_ptr<Command>(std::move(command));
  }
  return CreateCommandFromArgument(argument);
}

Common::Error BaseCommandFactory::CreateCommand(const Lyx::View::Unit& argument, std::unique_ptr<Command>& out) {
  std::unique_ptr<Command> command;
  try {
    command = Create(argument);
  } catch (const Common::Error& failure) {
    Common::Error result = MakeCreationError(GetID());
    result.SetReason(failure);
    return result;
  }
  if (command.get() == out.get()) {
    command.release();  // already held
  } else {
    out = std::move(command);
  }
  return Common::Success;
}

void PublicCommand::SetArgument(std::unique_ptr<Lyx::Construction::Unit>& argument,
                                const Lyx::Construction::UnitFactory& factory) {
  std::unique_ptr<Lyx::Construction::Unit> taken = std::move(argument);
  if (taken.get() != argument_.get()) {
    argument_ = std::move(taken);
  } else {
    taken.release();
  }
  argument_factory_ = &factory;
  if (argument_ != nullptr) OnArgumentSet(*argument_);
}

std::shared_ptr<const Lyx::View::Unit> PublicCommand::GetActivityDetails() {
  if (argument_ == nullptr) return nullptr;
  const Lyx::Construction::UnitFactory& factory = GetUnitFactory();
  std::unique_ptr<Lyx::Construction::Unit> details = factory.CreateComposite();
  Lyx::Util::AddProperty(*details, kArgument, Lyx::Util::Copy(*argument_, factory), factory);
  return std::shared_ptr<const Lyx::View::Unit>(std::move(details));
}

std::shared_ptr<const Lyx::View::Unit> PublicCommand::GetInfoDetails() { return nullptr; }

void PublicCommand::OnArgumentSet(const Lyx::Construction::Unit&) {}

const Lyx::Construction::UnitFactory& PublicCommand::GetUnitFactory() const {
  return argument_factory_ != nullptr ? *argument_factory_ : CommandBase::GetUnitFactory();
}

}  // namespace Vum
