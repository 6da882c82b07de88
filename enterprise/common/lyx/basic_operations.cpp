// The small base by which components carry their unit factory.
#include "enterprise/common/lyx/basic_operations.h"

#include <cstdint>

#include "enterprise/common/lyx/module_error.h"

namespace Lyx::Util {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0xd7bc2601151d428cull;

}  // namespace

const Construction::UnitFactory& BasicOperations::GetUnitFactory() const {
  if (factory_ != nullptr) return *factory_;
  throw ModuleError(::Lyx::Detail::MakeObjectModelError(kErrorMissingOrInvalid, u"Unit factory is not defined",
                                                        COMMON_ERROR_LOCATION_AT(kFileConstant, "GetUnitFactory", 57)));
}

}  // namespace Lyx::Util
