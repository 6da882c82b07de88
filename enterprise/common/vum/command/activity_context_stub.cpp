#include "enterprise/common/vum/command/activity_context_stub.h"

#include "enterprise/common/vum/utils/not_supported_yet.h"

namespace Vum {
namespace {

constinit ActivityContextStub stub;

}  // namespace

Common::Error ActivityContextStub::Escalate(const Lyx::View::Unit&, EscalationDecision&) { return NotSupportedYet(); }
Common::DynamicCaster& ActivityContextStub::ReservedQueryReference() { throw NotSupportedYet(); }
Runtime::ServiceProvider& ActivityContextStub::GetServices() { throw NotSupportedYet(); }
CancelInfo& ActivityContextStub::GetCancelInfo() { throw NotSupportedYet(); }
Common::Error ActivityContextStub::PushCancelHandler(CancelHandler&) { return NotSupportedYet(); }
Common::Error ActivityContextStub::PopCancelHandler() { return NotSupportedYet(); }

ActivityContextStub& GetActivityContextStub() { return stub; }

}  // namespace Vum
