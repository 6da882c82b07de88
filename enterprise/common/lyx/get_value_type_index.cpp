// The kind index of a unit's value.
#include "enterprise/common/lyx/get_value_type_index.h"

#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"

namespace Lyx::Util {

uint32_t GetValueTypeIndex(const View::Unit& unit) {
  // An in-memory unit's tag is one more than its kind.
  if (const uint32_t tag = unit.InMemoryTag(); tag != 0) return tag - 1;
  GetValueTypeIndexVisitor visitor;
  View::Detail::UnitVisitorAdaptor<GetValueTypeIndexVisitor> reader(visitor);
  unit.Accept(reader);
  return visitor.GetIndex();
}

}  // namespace Lyx::Util
