/*
 * Carries notices about followed activities into the operational context and the context's answers
 * and cancels back. Activity records and completions go to the cancel logic, which is the
 * context's handler, so a cancel reaches the ids noted at that moment. Progress is converted and
 * set on the context. An escalation runs synchronously: a callback made for that one issue turns
 * it into a query and the answer into a decision for the escalation logic. Failures leave the
 * notification methods as exceptions.
 */
#include "enterprise/common/vum/replica/operational_context_bridge.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "core/common/error_location.h"
#include "core/common/localized_text.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/vum/escalation_utils.h"
#include "enterprise/common/vum/history/activity.h"
#include "enterprise/common/vum/replica/escalation_callback.h"
#include "enterprise/common/vum/replica/escalation_logic.h"
#include "enterprise/common/vum/unit_to_core_progress.h"
#include "enterprise/core/workers/progresses/progress_common.h"

namespace Vum {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x6C2D08A1F39B574Eull;
constexpr const char kSource[] = "enterprise/common/vum/replica/operational_context_bridge";
constexpr uint32_t kBridgeFailureCode = 0x01350001;

// Wraps a cause: the outer error has the bridge's code and localized text, and `reason` stays
// reachable beneath it. Query and progress failures share the code and differ in text and
// location.
Common::Error MakeFailure(uint32_t text_key, const char* function, uint32_t line, const Common::Error& reason) {
  Common::Error error(kBridgeFailureCode, Common::LookupLocalizedText(text_key),
                      Common::ErrorLocation{kFileConstant + line, kSource, function, line});
  error.SetReason(reason);
  return error;
}

// Puts one escalated issue to the context; lives for one escalation.
class OperationalContextCallback final : public EscalationCallback {
 public:
  OperationalContextCallback(Core::OperationalContext* context, const Lyx::Construction::UnitFactory* factory)
      : context_(context), factory_(factory) {}

  // The issue as a string map to Query; code 1 is a cancel, any other code a solution. Both
  // kinds carry the answer map's unit. A failed Query is thrown, the decision untouched.
  Common::Error Escalate(const Common::Guid&, const Lyx::View::Unit& issue, EscalationDecision& decision) override {
    StringMap request;
    UnitToStringMap(issue, request);
    // Starts at 0, so a successful query that leaves the code alone counts as a solution.
    uint32_t code = 0;
    StringMap answer;
    const Common::Error queried = context_->Query(request, code, answer);
    if (queried.IsFailure()) throw MakeFailure(Common::Texts::kOperationalBridgeQueryFailed, "Execute", 59, queried);
    decision.Kind = code == 1 ? kDecisionCancel : kDecisionSolve;
    std::unique_ptr<Lyx::Construction::Unit> unit(factory_->CreateComposite());
    StringMapToUnit(answer, unit, *factory_);
    decision.Solution = std::shared_ptr<const Lyx::View::Unit>(std::move(unit));
    return Common::Error();
  }
  Common::Error CancelEscalation() override {
    context_->CancelQuery();
    return Common::Error();
  }

 private:
  Core::OperationalContext* context_;
  const Lyx::Construction::UnitFactory* factory_;
};

}  // namespace

std::shared_ptr<OperationalContextBridge::CancelLogic> OperationalContextBridge::CancelLogic::Create(
    MessageProcessor* processor, Core::OperationalContext* context) {
  // The handler is installed here and not in the constructor because shared_from_this needs a
  // shared_ptr that already owns the object. make_shared needs a public constructor; the private
  // Token steers callers to Create.
  auto logic = std::make_shared<CancelLogic>(Token{}, processor, context);
  context->SetHandler(std::static_pointer_cast<Core::OperationalHandler>(logic->shared_from_this()));
  return logic;
}

OperationalContextBridge::CancelLogic::~CancelLogic() { context_->SetHandler(nullptr); }

Common::Error OperationalContextBridge::CancelLogic::Cancel(const Common::Error& reason) {
  // The qualified name picks the base's method; a plain Cancel would call this override again
  // without end.
  Vum::CancelLogic::Cancel(reason);
  return Common::Error();
}

Common::Error OperationalContextBridge::CancelLogic::Wake() { return Common::Error(); }

// Installs the context's handler while the bridge is still being built. The logic has its own
// pointers and none to the bridge, so an early cancel on another thread touches no unfinished
// member.
OperationalContextBridge::OperationalContextBridge(const Common::LineTag& location, Core::OperationalContext* context,
                                                   const Lyx::Construction::UnitFactory* factory,
                                                   Zud::PostOffice* post_office, MessageProcessor* processor)
    : context_(context),
      factory_(factory),
      post_office_(post_office),
      processor_(processor),
      cancel_logic_(CancelLogic::Create(processor, context)),
      location_(location) {}

OperationalContextBridge::~OperationalContextBridge() {
  // Reset by hand because members are destroyed after this body, which would put the handler's
  // removal behind the withdrawal of the query.
  cancel_logic_.reset();
  context_->CancelQuery();
}

void OperationalContextBridge::OnActivity(const Vum::History::Plain::Activity& record) {
  cancel_logic_->Follow(record.GetID());
}

void OperationalContextBridge::OnCompleted(const Common::Guid& activity_id) { cancel_logic_->Unfollow(activity_id); }

void OperationalContextBridge::OnProgress(const Common::Guid&, const Lyx::View::Unit& progress) {
  if (!IsCoreProgressUnit(progress)) return;
  Core::Progress record;
  const Common::Error converted = Unit2CoreProgress(progress, record, *factory_);
  if (converted.IsFailure()) {
    throw MakeFailure(Common::Texts::kOperationalBridgeProgressUnreadable, "OnProgress", 158, converted);
  }
  // Reached after a complete conversion, so a unit that cannot be read leaves the context's
  // previous progress in place.
  context_->SetProgress(record);
}

void OperationalContextBridge::OnEscalation(const Common::Guid& activity_id, const Lyx::View::Unit& issue) {
  // The callback and the logic live on the stack, which suffices because Escalate blocks until the
  // escalation is over.
  OperationalContextCallback callback(context_, factory_);
  EscalationLogic logic(post_office_, factory_, processor_);
  const Common::Error result = logic.Escalate(location_, activity_id, issue, callback);
  // Thrown as it came, without the bridge's own code around it.
  if (result.IsFailure()) throw result;
}

}  // namespace Vum
