/*
 * Resolves a handle to its unit and passes that to the virtual ReadObject, so a derived reader
 * implements only the plain form.
 */
#include "enterprise/common/zud/report_reader.h"

#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_handle.h"

namespace Zud {

void ReportReader::ReadObjectHandle(const Lyx::Unit& object) {
  const std::shared_ptr<Lyx::Construction::Unit> shared = object.GetShared();
  if (!shared) {
    [[maybe_unused]] Lyx::Construction::Unit& missing = object.GetUnit();  // throws
    return;
  }
  ReadObject(*shared);
}

}  // namespace Zud
