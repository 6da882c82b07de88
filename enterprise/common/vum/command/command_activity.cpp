// Sub-command starts: the request, the start through the host, the in-process run in a trap over
// the caller's context, the client of such a run, and the proxy that lists a child with its
// command.
#include "enterprise/common/vum/command/command_activity.h"

#include <mutex>
#include <utility>

#include "core/common/localized_text.h"
#include "core/common/placeholders.h"
#include "enterprise/common/lyx/data_accessor.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/kind_checks.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_overlay.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/runtime/activity_listener.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/vum/command/activity_context_delegate.h"
#include "enterprise/common/vum/command/base_factory.h"
#include "enterprise/common/vum/command/command.h"
#include "enterprise/common/vum/command/detail/command_location.h"

namespace Vum {
namespace {

const Lyx::StaticName kMessageId("MessageID");

Common::String TextWithId(uint32_t key, const Common::Guid& id) {
  const char16_t* text = Common::LookupLocalizedText(key);
  const std::string id_text = id.ToString();
  return Common::SubstitutePlaceholders(text == nullptr ? Common::String() : Common::String(text),
                                        {Common::String(id_text.begin(), id_text.end())});
}

// The host's view unit factory; the in-memory one when the host gives none.
const Lyx::Construction::UnitFactory& ViewUnitFactory() {
  const Lyx::Construction::UnitFactory* factory = Runtime::ServiceHolder::GetUnitFactory();
  return factory != nullptr ? *factory : Lyx::GetDefaultUnitFactory();
}

// Keeps the in-process child's last result, gives it its own environment and keeps its details
// away from the caller's context. Used on the child's thread only.
class ActivityContextTrap final : public ActivityContextDelegate {
 public:
  ActivityContextTrap(ActivityContext& caller, std::shared_ptr<const Lyx::View::Unit> environment,
                      const Lyx::Construction::UnitFactory& factory)
      : ActivityContextDelegate(caller),
        environment_(std::move(environment)),
        factory_(&factory),
        result_(factory.CreateNil()) {}

  void SetResult(const Lyx::View::Unit& result) override {
    result_ = Lyx::Util::Copy(result, *factory_);
    Target().SetResult(result);
  }
  std::shared_ptr<const Lyx::View::Unit> GetEnvironment() override { return environment_; }
  void SetDetails(std::shared_ptr<const Lyx::View::Unit>) override {}

  std::unique_ptr<Lyx::Construction::Unit> TakeResult() { return std::move(result_); }

 private:
  std::shared_ptr<const Lyx::View::Unit> environment_;
  const Lyx::Construction::UnitFactory* factory_;
  std::unique_ptr<Lyx::Construction::Unit> result_;
};

// The client of an in-process run, finished when made.
class StaticActivityClient final : public Runtime::ActivityClient {
 public:
  StaticActivityClient(std::unique_ptr<Lyx::Construction::Unit> result,
                       std::unique_ptr<Lyx::Construction::Unit> completion_result, const Common::Guid& id)
      : result_(std::move(result)), completion_result_(std::move(completion_result)), id_(id) {}

  const Lyx::View::Unit& GetResult() override {
    const Lyx::View::Unit& held = Lyx::ConstDataAccessor(completion_result_.get()).Get();
    const Common::Error* error = Lyx::Util::GetValue<Common::Error>(held);
    if (error->IsFailure()) throw *error;
    return *result_;
  }
  void Cancel() override {}
  Common::Guid GetActivityId() override { return id_; }
  std::shared_ptr<Runtime::AsyncHandle> Listen(std::shared_ptr<Runtime::ActivityListener> listener, uint32_t) override {
    listener->OnResult(id_, *result_);
    listener->OnCompletionResult(id_, *completion_result_);
    listener->OnCompleted(id_);
    return nullptr;
  }

 private:
  std::unique_ptr<Lyx::Construction::Unit> result_;
  std::unique_ptr<Lyx::Construction::Unit> completion_result_;
  Common::Guid id_;
};

// What a command hands out for a child it keeps for cancelling.
class ActivityClientProxy final : public Runtime::ActivityClient {
 public:
  explicit ActivityClientProxy(std::shared_ptr<Runtime::ActivityClient> client) : client_(std::move(client)) {}

  const Lyx::View::Unit& GetResult() override { return client_->GetResult(); }
  void Cancel() override { client_->Cancel(); }
  Common::Guid GetActivityId() override { return client_->GetActivityId(); }
  std::shared_ptr<Runtime::AsyncHandle> Listen(std::shared_ptr<Runtime::ActivityListener> listener,
                                               uint32_t flags) override {
    return client_->Listen(std::move(listener), flags);
  }

 private:
  std::shared_ptr<Runtime::ActivityClient> client_;
};

std::unique_ptr<Runtime::ActivityClient> MakeActivityClientProxy(CommandBase& command,
                                                                 std::unique_ptr<Runtime::ActivityClient>& holder) {
  // A failed allocation of the share deletes the client through the holder.
  std::shared_ptr<Runtime::ActivityClient> shared(std::move(holder));
  auto proxy = std::make_unique<ActivityClientProxy>(shared);
  command.AddChild(std::move(shared));
  return proxy;
}

std::unique_ptr<Runtime::ActivityClient> StartThroughHost(const Runtime::ServiceHolder& services,
                                                          const CommandActivityRequest& request) {
  Runtime::Facade& facade = services.GetFacade();
  std::unique_ptr<Runtime::ActivityClient> client = facade.StartActivity(request);
  // A null client listed as a child would be called when the command is cancelled.
  if (client == nullptr) {
    throw Common::Error(kFacadeGaveNoClientCode,
                        TextWithId(Common::Texts::kFacadeGaveNoClient, request.CommandId).c_str(),
                        COMMON_ERROR_LOCATION());
  }
  return client;
}

// The factory for an in-process run, or null when the child starts through the host.
std::shared_ptr<CommandFactory> FindCommandFactoryForInprocessExecution(const Runtime::ServiceHolder& services,
                                                                        const Common::Guid& command_id) {
  if (!services.HasFeatures()) return nullptr;
  std::shared_ptr<CommandFactory> factory;
  if (services.GetFeatures().FindInprocessFactory(command_id, factory).IsFailure()) return nullptr;
  if (factory == nullptr) {
    throw Common::Error(kNoInprocessFactoryCode,
                        TextWithId(Common::Texts::kInprocessFactoryMissing, command_id).c_str(),
                        Detail::CommandLocation("FindCommandFactoryForInprocessExecution", 479));
  }
  if (factory->GetNumber() != 2 || factory->IsBusiness()) return nullptr;
  return factory;
}

Common::Error InprocessCreationError(const Common::Guid& command_id) {
  return Common::Error(kInprocessCreationFailedCode,
                       TextWithId(Common::Texts::kInprocessCommandNotCreated, command_id).c_str(),
                       Detail::CommandLocation("ProcessInOriginalContext", 459));
}

std::unique_ptr<Runtime::ActivityClient> RunInProcess(CommandFactory& factory, ActivityContext& caller,
                                                      const CommandActivityRequest& request) {
  std::unique_ptr<Command> child;
  const Common::Error created = factory.CreateCommand(*request.Argument, child);
  if (created.IsFailure()) {
    Common::Error thrown = InprocessCreationError(request.CommandId);
    thrown.SetReason(created);
    throw thrown;
  }
  // A factory may succeed without a command; there is nothing to run then.
  if (child == nullptr) throw InprocessCreationError(request.CommandId);
  const Lyx::Construction::UnitFactory& factory_of_units = ViewUnitFactory();
  ActivityContextTrap trap(caller, request.Environment, factory_of_units);
  const Common::Error completion = child->Execute(trap);
  child.reset();
  Common::Guid id;
  id.Generate(Common::GuidKind::kRandom);
  return std::make_unique<StaticActivityClient>(trap.TakeResult(), factory_of_units.CreateError(completion), id);
}

}  // namespace

CommandActivityRequest MakeCommandActivityRequest(CommandBase& command, const Common::Guid& command_id,
                                                  const Lyx::View::Unit& argument,
                                                  std::shared_ptr<const Lyx::View::Unit> environment) {
  ActivityContext& context = *command.GetActivityContext();
  const Runtime::ServiceHolder services(&context.GetServices());
  const Lyx::Construction::UnitFactory& factory = ViewUnitFactory();
  std::shared_ptr<const Lyx::View::Unit> child_environment = context.GetEnvironment();
  if (environment != nullptr) {
    child_environment = child_environment == nullptr
                            ? std::move(environment)
                            : std::shared_ptr<const Lyx::View::Unit>(
                                  Lyx::Util::OverlayUnit(*child_environment, *environment, factory));
  }
  CommandActivityRequest request;
  request.CommandId = command_id;
  request.Argument = Lyx::Util::Copy(argument, factory);
  request.ParentProcess = context.GetProcessId();
  request.ParentActivity = context.GetActivityId();
  request.Environment = std::move(child_environment);
  if (request.Environment != nullptr && Lyx::Util::IsComposite(*request.Environment)) {
    if (const Lyx::View::Property* id = Lyx::Util::FindProperty(*request.Environment, kMessageId)) {
      static const Common::String kNone;
      request.MessageId = *Lyx::Util::GetValueOr<Common::String>(id->GetValue(), &kNone);
    }
  }
  return request;
}

std::unique_ptr<Runtime::ActivityClient> StartCommandActivity(CommandBase& command, const Common::Guid& command_id,
                                                              const Lyx::View::Unit& argument,
                                                              std::shared_ptr<const Lyx::View::Unit> environment) {
  const CommandActivityRequest request =
      MakeCommandActivityRequest(command, command_id, argument, std::move(environment));
  const Runtime::ServiceHolder services(&command.GetActivityContext()->GetServices());
  std::unique_ptr<Runtime::ActivityClient> client = StartThroughHost(services, request);
  return MakeActivityClientProxy(command, client);
}

std::unique_ptr<Runtime::ActivityClient> ProcessInOriginalContext(CommandBase& command, const Common::Guid& command_id,
                                                                  const Lyx::View::Unit& argument,
                                                                  std::shared_ptr<const Lyx::View::Unit> environment) {
  const CommandActivityRequest request =
      MakeCommandActivityRequest(command, command_id, argument, std::move(environment));
  ActivityContext& context = *command.GetActivityContext();
  const Runtime::ServiceHolder services(&context.GetServices());
  std::unique_ptr<Runtime::ActivityClient> client;
  if (std::shared_ptr<CommandFactory> factory = FindCommandFactoryForInprocessExecution(services, command_id)) {
    client = RunInProcess(*factory, context, request);
  } else {
    client = StartThroughHost(services, request);
  }
  return MakeActivityClientProxy(command, client);
}

}  // namespace Vum
