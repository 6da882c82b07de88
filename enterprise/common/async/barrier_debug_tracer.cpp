#include "enterprise/common/async/barrier_debug_tracer.h"

#include "core/common/log.h"
#include "core/common/trace.h"

namespace Async {

void BarrierDebugTracer::Accumulate(const Action* /*action*/, const Common::Error& result) {
  if (result.IsFailure()) Common::TraceError(Common::kLogDetail, result);
}

BarrierDebugTracer& GetBarrierDebugTracer() {
  static BarrierDebugTracer tracer;
  return tracer;
}

}  // namespace Async
