#include "enterprise/core/addons/addon_impl.h"

#include "core/common/trace.h"
#include "enterprise/core/addons/impl/loader_provider_client.h"

namespace Core {

void AddonImpl::Initialize(const AddonInitContext& context) {
  AddonLoaderProviderClient::Set(context.loader_provider);
  Common::SetTraceLevel(context.trace_level);
}

}  // namespace Core
