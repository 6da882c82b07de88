// The process-wide view unit factory of the host's object-model view library.
#include "enterprise/common/lyx/view_unit_factory.h"

#include "platform/lyx_view.h"

namespace Lyx {

const Construction::UnitFactory* GetViewUnitFactory() {
  const Construction::UnitFactory* factory = nullptr;
  GetLyxViewUnitFactory(&factory);
  return factory;
}

}  // namespace Lyx
