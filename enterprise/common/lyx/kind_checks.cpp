// Questions about the kind of a unit's value.
#include "enterprise/common/lyx/kind_checks.h"

#include <cstdint>

#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/object.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/value_type_index.h"

namespace Lyx::Util {
namespace {

const StaticName kSearchable("Searchable");

}  // namespace

// Only the indexes are compared, so two arrays of different lengths or with different elements
// still have the same kind.
bool HaveSameKind(const View::Unit& a, const View::Unit& b) { return GetValueTypeIndex(a) == GetValueTypeIndex(b); }

// An in-memory unit's tag names its kind: no call for those.
bool IsArray(const View::Unit& unit) {
  // A nonzero tag settles the answer, false included; zero means the unit has no such tag, and its
  // kind is then asked for through GetValueTypeIndex.
  if (const uint32_t tag = unit.InMemoryTag(); tag != 0) {
    return tag == ::Lyx::Detail::InMemoryTag(ValueTypeIndex::kArray);
  }
  return GetValueTypeIndex(unit) == IndexOf(ValueTypeIndex::kArray);
}

bool IsComposite(const View::Unit& unit) {
  // Same order as in IsArray: tag first, index only when the tag is zero.
  if (const uint32_t tag = unit.InMemoryTag(); tag != 0) {
    return tag == ::Lyx::Detail::InMemoryTag(ValueTypeIndex::kComposite);
  }
  return GetValueTypeIndex(unit) == IndexOf(ValueTypeIndex::kComposite);
}

// The kind is tested first, so traits are looked up for arrays only; a composite carrying the
// trait gives false.
bool IsSearchableArray(const View::Unit& unit) { return IsArray(unit) && HasTrait(unit, kSearchable); }

}  // namespace Lyx::Util
