// Gives the view unit factory stand-in in-memory units to make, before any test runs.
#include <memory>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "platform/lyx_view_control.h"

namespace {

// An in-memory factory of its own, not the default one, so tests can tell the two apart. Never
// destroyed: the stand-in may be asked for units until the process exits.
[[maybe_unused]] const bool kBackingInstalled =
    PlatformStandin::InstallViewUnitBacking(*Lyx::Construction::MakeInMemoryUnitFactory().release());

}  // namespace
