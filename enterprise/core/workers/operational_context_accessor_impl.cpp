// The operational-context accessor that asks the host's operational context library.
#include "enterprise/core/workers/operational_context_accessor_impl.h"

#include <cstdint>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/log.h"
#include "core/common/trace.h"
#include "platform/operational_context.h"

namespace Core {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x53719EEC37E2C4B8ull - 46;
constexpr uint32_t kNoOperationalContext = 0xB70008;
// What the host's library is asked for: the context of the current operation.
constexpr int kCurrentContext = 1;

// Constant-initialised, so it serves callers of every file's static initialiser.
constinit OperationalContextAccessorImpl g_accessor;

}  // namespace

OperationalContext* OperationalContextAccessorImpl::GetContext() const {
  OperationalContext* context = nullptr;
  if (GetOperationalContext(&context, kCurrentContext)) return context;
  const Common::Error error(kNoOperationalContext, COMMON_ERROR_LOCATION_AT(kFileConstant, "GetContext", 46));
  Common::TraceError(Common::kLogDetail, error);
  return nullptr;
}

OperationalContextAccessor& GetOperationalContextAccessor() { return g_accessor; }

}  // namespace Core
