#include "enterprise/common/vum/command/command.h"

#include <string>
#include <utility>
#include <vector>

#include "core/common/localized_text.h"
#include "core/common/log.h"
#include "core/common/placeholders.h"
#include "core/common/trace.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/kind_checks.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/runtime/activity_client.h"
#include "enterprise/common/vum/command/activity_context_stub.h"
#include "enterprise/common/vum/command/command_errors.h"
#include "enterprise/common/vum/command/detail/command_location.h"
#include "enterprise/common/vum/command/lock_batch.h"

namespace Vum {
namespace {

const Lyx::StaticName kSpecific("Specific");
const Lyx::StaticName kAgentNameProperty("{ABD33027-EF4E-487e-83C3-E632AD9F8B4B}");

Common::String LocalizedText(uint32_t key) {
  const char16_t* text = Common::LookupLocalizedText(key);
  return text == nullptr ? Common::String() : Common::String(text);
}

// Puts the run's context in place and the previous one back on every way out.
class ContextInstall {
 public:
  ContextInstall(ActivityContext*& slot, ActivityContext* context) : slot_(slot), previous_(slot) { slot_ = context; }
  ~ContextInstall() { slot_ = previous_; }
  ContextInstall(const ContextInstall&) = delete;
  ContextInstall& operator=(const ContextInstall&) = delete;

 private:
  ActivityContext*& slot_;
  ActivityContext* previous_;
};

}  // namespace

CommandBase::CommandBase()
    : context_(&GetActivityContextStub()),
      unit_factory_(&Lyx::GetDefaultUnitFactory()),
      cancel_handler_(std::make_shared<CommandCancelHandler>(*this)) {
  cancel_stack_.Push(*cancel_handler_);
}

CommandBase::~CommandBase() = default;

Common::String CommandBase::GetName() const { return Common::String(); }
std::shared_ptr<const Lyx::View::Unit> CommandBase::GetActivityDetails() { return nullptr; }
std::shared_ptr<const Lyx::View::Unit> CommandBase::GetInfoDetails() { return nullptr; }
void CommandBase::DefineLinks(Runtime::LinkDefinition&) {}
void CommandBase::PrepareExecution() {}
bool CommandBase::IsBusiness() const { return true; }
void CommandBase::CollectLocks(LockList&) {}
const Lyx::Construction::UnitFactory& CommandBase::GetUnitFactory() const { return *unit_factory_; }
void CommandBase::OnCancel() {}

bool CommandBase::IsCancelled() const { return cancel_handler_->IsCancelled(); }

void CommandBase::AddChild(std::shared_ptr<Runtime::ActivityClient> child) {
  std::lock_guard<std::mutex> hold(child_lock_);
  children_.push_back(std::move(child));
}

Common::Error CommandBase::Execute(ActivityContext& context) {
  try {
    ContextInstall install(context_, &context);
    return Run(context);
  } catch (const Common::Error& failure) {
    return MapFailure(failure, context);
  }
}

Common::Error CommandBase::Run(ActivityContext& context) {
  PrepareExecution();
  if (std::shared_ptr<const Lyx::View::Unit> details = GetActivityDetails()) {
    context.SetDetails(ResetSpecific(std::move(details)));
  }
  DefineRunLinks();
  CancelHandlerScope scope(context, cancel_stack_);
  const std::unique_ptr<LockBatch> locks = MakeLockBatch();
  if (IsCancelled()) return MakeCancelledResult(GetID(), context);
  const Common::Error body = SafeExecute(context);
  if (body.IsFailure()) throw body;
  return Common::Success;
}

Common::Error CommandBase::MapFailure(const Common::Error& failure, ActivityContext& context) {
  if (Async::ChainHoldsCode(failure, kCommandCancelledCode)) return failure;
  if (IsCancelled()) {
    Common::Error result = MakeCancelledResult(GetID(), context);
    result.SetReason(failure);
    return result;
  }
  if (IsPassThroughError(failure)) return failure;
  // A context that throws instead of giving its environment cannot name the agent; the
  // result must not escape Execute as an exception.
  std::shared_ptr<const Lyx::View::Unit> environment;
  try {
    environment = context.GetEnvironment();
  } catch (...) {
    environment = nullptr;
  }
  Common::Error result = environment ? MakeFailResultWithName(*environment) : MakeFailResult();
  result.SetReason(failure);
  return result;
}

Common::Error CommandBase::MakeFailResult() const {
  const Common::String text = Common::SubstitutePlaceholders(LocalizedText(Common::Texts::kCommandFailed), {GetName()});
  const std::string id = GetID().ToString();
  return MakeCommandIdError(kCommandFailedCode, text.c_str(), id.c_str(),
                            Detail::CommandLocation("MakeFailResult", 508));
}

Common::Error CommandBase::MakeFailResultWithName(const Lyx::View::Unit& environment) const {
  const Common::String text = Common::SubstitutePlaceholders(LocalizedText(Common::Texts::kCommandFailed), {GetName()});
  const std::string id = GetID().ToString();
  static const Common::String kNoAgent;
  const Common::String* agent = &kNoAgent;
  if (Lyx::Util::IsComposite(environment)) {
    if (const Lyx::View::Property* property = Lyx::Util::FindProperty(environment, kAgentNameProperty)) {
      agent = Lyx::Util::GetValueOr<Common::String>(property->GetValue(), &kNoAgent);
    }
  }
  return MakeAgentNameError(kCommandFailedCode, text.c_str(), id.c_str(), agent->c_str(),
                            Detail::CommandLocation("MakeFailResultWithName", 515));
}

Common::Error CommandBase::MakeCancelledResult(const Common::Guid& command_id, ActivityContext& context) {
  const std::string id = command_id.ToString();
  Common::String user;
  Common::Error asked;
  // A context that throws instead of answering cannot name the user either; the run's result
  // must not escape Execute as an exception.
  try {
    asked = context.GetCancelInfo().GetCancelledBy(user);
  } catch (const Common::Error& thrown) {
    asked = thrown;
  }
  if (asked.IsFailure()) {
    return MakeCommandIdError(kCommandCancelledCode, LocalizedText(Common::Texts::kCommandCancelled).c_str(),
                              id.c_str(), Detail::CommandLocation("MakeCancelledResult", 502));
  }
  const Common::String text =
      Common::SubstitutePlaceholders(LocalizedText(Common::Texts::kCommandCancelledBy), {user});
  return MakeUserNameError(kCommandCancelledByCode, text.c_str(), id.c_str(), user.c_str(),
                           Detail::CommandLocation("MakeCancelledResult", 495));
}

std::shared_ptr<const Lyx::View::Unit> CommandBase::ResetSpecific(
    std::shared_ptr<const Lyx::View::Unit> details) const {
  const char16_t* marker = IsBusiness() ? u"Business" : u"Infrastructural";
  if (details != nullptr && !Lyx::Util::IsComposite(*details)) {
    const Common::String text =
        Common::SubstitutePlaceholders(LocalizedText(Common::Texts::kCommandDetailsNotComposite), {GetDescription()});
    Common::TraceError(Common::kLogDetail, Common::Error(kCommandDetailsNotCompositeCode, text.c_str(),
                                                         Detail::CommandLocation("ResetSpecific", 821)));
    return details;
  }
  if (details != nullptr && Lyx::Util::HasProperty(*details, kSpecific)) return details;
  const Lyx::Construction::UnitFactory& factory = GetUnitFactory();
  std::unique_ptr<Lyx::Construction::Unit> marked =
      details == nullptr ? factory.CreateComposite() : Lyx::Util::Copy(*details, factory);
  Lyx::Util::AddProperty(*marked, kSpecific, factory.CreateString(Common::String(marker)), factory);
  return std::shared_ptr<const Lyx::View::Unit>(std::move(marked));
}

CommandInfo CommandBase::GetInfo() {
  return CommandInfo{GetID(), GetName(), GetDescription(), ResetSpecific(GetInfoDetails())};
}

Common::Error CommandBase::CommandCancelHandler::Cancel(const Common::Error&) {
  cancelled_.store(true, std::memory_order_release);
  std::list<std::shared_ptr<Runtime::ActivityClient>> taken;
  {
    std::lock_guard<std::mutex> hold(command_->child_lock_);
    taken.swap(command_->children_);
  }
  // Every child and OnCancel get their turn whatever an earlier one threw.
  Common::Error first;
  auto keep = [&first](const Common::Error& failure) {
    if (first.IsFailure()) {
      Common::TraceError(Common::kLogDetail, failure);
    } else {
      first = failure;
    }
  };
  for (const std::shared_ptr<Runtime::ActivityClient>& child : taken) {
    try {
      child->Cancel();
    } catch (const Common::Error& thrown) {
      keep(thrown);
    }
  }
  try {
    command_->OnCancel();
  } catch (const Common::Error& thrown) {
    keep(thrown);
  }
  return first;
}

Common::Error CommandLogic::SafeExecute(ActivityContext&) {
  std::unique_ptr<Lyx::Construction::Unit> result = ExecuteLogic();
  if (result != nullptr) GetActivityContext()->SetResult(*result);
  return Common::Success;
}

void ThrowIfError(const Common::Error& error) {
  if (error.IsSuccess()) return;
  Common::TraceError(Common::kLogDetail, error);
  throw error;
}

}  // namespace Vum
