// A report reader that keeps a copy of the first object and counts them all.
//
//   std::unique_ptr<Lyx::Construction::Unit> found;
//   Zud::SingleObjectReader reader(&factory, &found);
//   ... report into reader ...; found holds the first object when reader.GetCount() > 0
#pragma once
#include <cstdint>
#include <memory>

#include "enterprise/common/lyx/basic_operations.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/zud/report_reader.h"

namespace Zud {

class SingleObjectReader final : public ReportReader, private Lyx::Util::BasicOperations {
 public:
  // Both borrowed; `destination` must outlive the reader. A null factory makes the first
  // object throw the object model's missing-factory error.
  SingleObjectReader(const Lyx::Construction::UnitFactory* factory,
                     std::unique_ptr<Lyx::Construction::Unit>* destination)
      : BasicOperations(factory), destination_(destination) {}

  // Counts the object; the first one's deep copy replaces what the destination held. A
  // failing copy leaves the destination as it was (and counts the object).
  void ReadObject(const Lyx::View::Unit& object) override;

  // Objects seen so far.
  uint32_t GetCount() const { return count_; }

 private:
  std::unique_ptr<Lyx::Construction::Unit>* destination_;
  uint32_t count_ = 0;
};

}  // namespace Zud
