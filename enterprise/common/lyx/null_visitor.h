// Null visitors of the three layers: every Visit does nothing.
//
// The base of cast visitors, which override the one Visit of the kind they look for and leave
// their result empty for every other kind.
#pragma once
#include "enterprise/common/lyx/detail/value_interface_list.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/unit_visitor.h"

#define LYX_NULL_VISIT_CONST(type) \
  void Visit(const type&) override {}
#define LYX_NULL_VISIT(type) \
  void Visit(type&) override {}

namespace Lyx {
namespace View {

class NullVisitor : public UnitReader {
 public:
  LYX_FOR_EACH_VALUE_INTERFACE(LYX_NULL_VISIT_CONST)
};

}  // namespace View

namespace Modification {

class NullVisitor : public UnitWriter {
 public:
  LYX_FOR_EACH_VALUE_INTERFACE(LYX_NULL_VISIT)
};

}  // namespace Modification

namespace Construction {

class NullVisitor : public UnitBuilder {
 public:
  LYX_FOR_EACH_VALUE_INTERFACE(LYX_NULL_VISIT)
};

}  // namespace Construction
}  // namespace Lyx

#undef LYX_NULL_VISIT_CONST
#undef LYX_NULL_VISIT
