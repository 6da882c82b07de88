// A report reader that keeps a copy of each reported object.
//
//   std::vector<Lyx::Unit> objects;
//   Zud::ObjectsReader reader(&factory, objects);
//   Zud::Report(holder, CORE_ENTRY_POINT(), view, reader);   // objects in report order
#pragma once
#include <vector>

#include "enterprise/common/lyx/basic_operations.h"
#include "enterprise/common/lyx/unit_handle.h"
#include "enterprise/common/zud/report_reader.h"

namespace Zud {

// The factory and the target are borrowed and must outlive the reader. One report at a time.
class ObjectsReader final : public ReportReader, private Lyx::Util::BasicOperations {
 public:
  ObjectsReader(const Lyx::Construction::UnitFactory* factory, std::vector<Lyx::Unit>& target)
      : BasicOperations(factory), target_(&target) {}

  // Appends a new unit read from the object's "Root" with the factory. A failure closing
  // "Root" is traced at level 4 and dropped; other failures pass through, nothing appended.
  void ReadObject(const Lyx::View::Unit& object) override;

 private:
  std::vector<Lyx::Unit>* target_;
};

}  // namespace Zud
