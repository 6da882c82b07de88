// Removing the property a path names, and deep copies without a trait.
#include "enterprise/common/lyx/path_removal.h"

#include <vector>

#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_paths.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_path.h"
#include "enterprise/common/lyx/unit_path_text.h"

namespace Lyx::Util {

void RemovePropertyAtPath(Construction::Unit& unit, Common::String& path) {
  const StaticName name = SplitLastPathComponent(path);
  Construction::Unit* parent = FindUnitByPath(path, &unit);
  if (parent != nullptr) RemoveProperty(*parent, name);
}

std::unique_ptr<Construction::Unit> CopyWithoutTrait(const View::Unit& unit, const StaticName& trait_name,
                                                     const Construction::UnitFactory& factory) {
  std::vector<Common::String> paths;
  CollectTraitPaths(unit, trait_name, paths, false);
  std::unique_ptr<Construction::Unit> copy = Copy(unit, factory);
  if (copy == nullptr) return copy;
  // A path below one already removed finds no parent and is skipped.
  for (Common::String& path : paths) RemovePropertyAtPath(*copy, path);
  return copy;
}

}  // namespace Lyx::Util
