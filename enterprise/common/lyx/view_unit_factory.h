// The process-wide view unit factory of the host's object-model view library.
#pragma once
#include "enterprise/common/lyx/forward.h"

namespace Lyx {

// Asks the host (GetLyxViewUnitFactory) on every call and returns what it gives, not owned by
// the caller; null when it gives none. Any thread may call it.
const Construction::UnitFactory* GetViewUnitFactory();

}  // namespace Lyx
