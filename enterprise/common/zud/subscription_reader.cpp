/*
 * Bridges the handle forms of the notices to the plain forms that readers implement, resolving
 * each handle through one helper. The shared pointers stay in locals until the plain call returns,
 * so the units outlive it even if the handles let go of them.
 */
#include "enterprise/common/zud/subscription_reader.h"

#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_handle.h"

namespace Zud {
namespace {

// The handle's unit, shared; a handle without one throws its missing-unit error.
std::shared_ptr<Lyx::Construction::Unit> SharedUnitOf(const Lyx::Unit& handle) {
  std::shared_ptr<Lyx::Construction::Unit> shared = handle.GetShared();
  if (!shared) {
    [[maybe_unused]] Lyx::Construction::Unit& missing = handle.GetUnit();  // throws
  }
  return shared;
}

}  // namespace

void SubscriptionReader::ObjectCreatedHandle(const Lyx::Unit& object) {
  const auto shared = SharedUnitOf(object);
  if (shared) ObjectCreated(*shared);
}

void SubscriptionReader::ObjectChangedHandle(const Lyx::Unit& object, const Lyx::Unit& change) {
  const auto shared_object = SharedUnitOf(object);
  // Both handles are resolved before the reader is called, so it never sees an object whose change
  // is missing.
  const auto shared_change = SharedUnitOf(change);
  if (shared_object && shared_change) ObjectChanged(*shared_object, *shared_change);
}

void SubscriptionReader::ObjectDeletedHandle(const Lyx::Unit& object) {
  const auto shared = SharedUnitOf(object);
  if (shared) ObjectDeleted(*shared);
}

}  // namespace Zud
