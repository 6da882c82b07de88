#include "enterprise/common/vum/utils/not_supported_yet.h"

#include "core/common/localized_text.h"

namespace Vum {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x03E2F753BCD09C79ull;

}  // namespace

Common::Error NotSupportedYet() {
  return Common::Error(kNotSupportedYetCode, Common::LookupLocalizedText(Common::Texts::kNotSupportedYet),
                       COMMON_ERROR_LOCATION_AT(kFileConstant, "NotSupportedYet", 27));
}

}  // namespace Vum
