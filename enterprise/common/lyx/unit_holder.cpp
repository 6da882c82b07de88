// A private deep copy of a view unit, kept alive for asynchronous work.
#include "enterprise/common/lyx/unit_holder.h"

#include <utility>

#include "core/common/error.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_handle.h"

namespace Lyx::View {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x7511cf3635d2f849ull;

}  // namespace

SafeUnitHolder::SafeUnitHolder(const Unit& unit) {
  // The temporary handle's root is the copy; its shared pointer keeps the copy alive.
  const Lyx::Unit copy(unit);
  shared_ = copy.AsConstUnit().GetShared();
  unit_ = shared_.get();
  Validate();
}

SafeUnitHolder::SafeUnitHolder(std::shared_ptr<const Unit> copy) : shared_(std::move(copy)), unit_(shared_.get()) {
  Validate();
}

void SafeUnitHolder::Validate() const {
  if (unit_ == nullptr) throw Common::Error(kErrorEmptyUnitHolder, COMMON_ERROR_LOCATION_AT(kFileConstant, "Validate", 103));
}

}  // namespace Lyx::View
