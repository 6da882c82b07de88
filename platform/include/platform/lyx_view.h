// Object-model view library: the process-wide view unit factory.
#pragma once
#include "platform/api.h"

namespace Lyx::Construction {
class UnitFactory;
}  // namespace Lyx::Construction

// Writes the process-wide view unit factory into `*slot`: the same object on every call, from
// any thread, until the process exits. The caller does not own it. Any thread may call it.
PLATFORM_API void GetLyxViewUnitFactory(const Lyx::Construction::UnitFactory** slot);
