#include "enterprise/common/vum/command/sub_command_environment.h"

#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_overlay.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/vum/command/activity_context.h"
#include "enterprise/common/vum/utils/not_supported_yet.h"

namespace Vum {

std::shared_ptr<const Lyx::View::Unit> MakeSubCommandEnvironment(ActivityContext& context,
                                                                 std::shared_ptr<const Lyx::View::Unit> patch) {
  std::shared_ptr<const Lyx::View::Unit> environment = context.GetEnvironment();
  if (patch == nullptr) return environment;
  const Runtime::ServiceHolder services(&context.GetServices());
  const Lyx::Construction::UnitFactory* factory = services.GetUnitFactory();
  if (environment == nullptr) return patch;
  if (factory == nullptr) throw NotSupportedYet();
  return std::shared_ptr<const Lyx::View::Unit>(Lyx::Util::OverlayUnit(*environment, *patch, *factory));
}

}  // namespace Vum
