// A read-only unit without traits.
#include "enterprise/common/lyx/hide_traits_unit.h"

#include "enterprise/common/lyx/traits_holder.h"

namespace Lyx::View {
namespace {

// Constant-initialised, so it is there before any code runs; never changed, so any thread may
// read it.
constinit const TraitsHolder kNoTraits;

}  // namespace

const Traits& HideTraitsUnit::GetTraits() const { return kNoTraits; }

}  // namespace Lyx::View
