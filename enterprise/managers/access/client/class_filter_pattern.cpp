#include "enterprise/managers/access/client/class_filter_pattern.h"

#include <vector>

#include "core/common/string.h"
#include "enterprise/common/configuration/option_records.h"
#include "enterprise/common/lyx/pattern_constraints.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_handle.h"

std::shared_ptr<const Lyx::View::Unit> MakeClassFilterPattern(const Configuration::Filter& filter) {
  const std::vector<Common::String> classes = filter.ReadIncludeClasses();
  Lyx::Unit classes_in;
  classes_in.ApplyConstraint(Lyx::MakeValueInConstraint(classes));
  Lyx::Unit pattern(Lyx::kNewCompositeRoot);
  pattern.GetTrait("Is").Add(classes_in);
  return pattern.GetShared();
}
