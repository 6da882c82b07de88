/*
 * Counts each object before copying, so after a failed copy the next one is not mistaken for the
 * first.
 */
#include "enterprise/common/zud/single_object_reader.h"

#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"

namespace Zud {

void SingleObjectReader::ReadObject(const Lyx::View::Unit& object) {
  ++count_;
  if (count_ != 1) return;
  *destination_ = Lyx::Util::Copy(object, GetUnitFactory());
}

}  // namespace Zud
