// Visitors that throw the type mismatch.
#include "enterprise/common/lyx/type_mismatch_throwing_visitor.h"

#include "enterprise/common/lyx/types_mismatch.h"

namespace Lyx::Util {

void TypeMismatchThrowingVisitor::Throw(uint32_t actual) const {
  throw Detail::MakeTypeMismatchError(expected_, actual);
}

}  // namespace Lyx::Util
