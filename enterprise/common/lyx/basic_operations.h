// The small base by which components carry the unit factory they were given.
#pragma once
#include "enterprise/common/lyx/forward.h"

namespace Lyx::Util {

class BasicOperations {
 public:
  // `factory` is borrowed (it must outlive the component) and may be null.
  explicit BasicOperations(const Construction::UnitFactory* factory) : factory_(factory) {}

  // Throws Lyx::ModuleError 0xfa0001 "Unit factory is not defined" when there is none.
  const Construction::UnitFactory& GetUnitFactory() const;

 private:
  const Construction::UnitFactory* factory_;
};

}  // namespace Lyx::Util
