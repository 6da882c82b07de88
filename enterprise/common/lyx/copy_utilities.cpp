// Deep copies of composites and under shared ownership.
#include "enterprise/common/lyx/copy_utilities.h"

#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/types_mismatch.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_factory.h"

namespace Lyx::Util {

// Both functions leave the copying to Copy. CopyComposite settles the null and wrong-kind cases
// beforehand, so no copy is started for a unit it would reject, and CopyShared moves the finished
// copy into a shared pointer.
std::unique_ptr<Construction::Unit> CopyComposite(const View::Unit* unit, const Construction::UnitFactory& factory) {
  if (unit == nullptr) return factory.CreateComposite();
  const uint32_t kind = GetValueTypeIndex(*unit);
  // The expected kind goes first, the actual one second.
  if (kind != IndexOf(ValueTypeIndex::kComposite)) Detail::ThrowTypeMismatch(IndexOf(ValueTypeIndex::kComposite), kind);
  return Copy(*unit, factory);
}

std::shared_ptr<Construction::Unit> CopyShared(const View::Unit& unit, const Construction::UnitFactory& factory) {
  return std::shared_ptr<Construction::Unit>(Copy(unit, factory));
}

}  // namespace Lyx::Util
