#include "enterprise/common/vum/replica/activity_context_bridge.h"

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/vum/history/activity.h"
#include "enterprise/common/vum/replica/detail/activity_context_callback.h"
#include "enterprise/common/vum/replica/escalation_logic.h"

namespace Vum {

ActivityContextBridge::CancelLogic::CancelLogic(MessageProcessor* processor, ActivityContext& context)
    : Vum::CancelLogic(processor), context_(&context), pushed_(context_->PushCancelHandler(*this).IsSuccess()) {}

// After a refused push the context's last handler is someone else's.
ActivityContextBridge::CancelLogic::~CancelLogic() {
  if (pushed_) (void)context_->PopCancelHandler();
}

Common::Error ActivityContextBridge::CancelLogic::Cancel(const Common::Error& reason) {
  Vum::CancelLogic::Cancel(reason);
  return Common::Error();
}

ActivityContextBridge::ActivityContextBridge(const Common::LineTag& location, ActivityContext& context,
                                             MessageProcessor* processor)
    : ServiceHolder(&context.GetServices()),
      context_(&context),
      processor_(processor),
      cancel_logic_(std::make_unique<CancelLogic>(processor, context)),
      location_(location) {}

ActivityContextBridge::~ActivityContextBridge() = default;

void ActivityContextBridge::OnActivity(const Vum::History::Plain::Activity& record) {
  cancel_logic_->Follow(record.GetID());
}

void ActivityContextBridge::OnCompleted(const Common::Guid& activity_id) { cancel_logic_->Unfollow(activity_id); }

void ActivityContextBridge::OnProgress(const Common::Guid&, const Lyx::View::Unit& progress) {
  context_->SetProgress(progress);
}

void ActivityContextBridge::OnBottleneck(const Common::Guid&, const Lyx::View::Unit& bottleneck) {
  context_->SetBottleneck(bottleneck);
}

void ActivityContextBridge::OnResult(const Common::Guid&, const Lyx::View::Unit& result) {
  context_->SetResult(result);
}

// A host without a unit factory gets the in-memory one, as the replica does.
void ActivityContextBridge::OnEscalation(const Common::Guid& activity_id, const Lyx::View::Unit& issue) {
  Detail::ActivityContextCallback callback(*context_);
  const Lyx::Construction::UnitFactory* factory = GetUnitFactory();
  EscalationLogic logic(&GetPostOffice(), factory != nullptr ? factory : &Lyx::GetDefaultUnitFactory(), processor_);
  const Common::Error result = logic.Escalate(location_, activity_id, issue, callback);
  if (result.IsFailure()) throw result;
}

}  // namespace Vum
