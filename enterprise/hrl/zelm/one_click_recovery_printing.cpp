// The test printout of the one-click recovery configuration.
#include "enterprise/hrl/zelm/one_click_recovery_printing.h"

#include <ostream>

#include "core/common/uri/log_text.h"
#include "enterprise/serialize/record_members.h"

namespace ZelmManagement {

void PrintTo(const OneClickRecoveryConfig& value, std::ostream* out) {
  OneClickRecoveryConfig shown = value;
  shown.LocationUri = UriUtils::WithoutPassword(value.LocationUri);
  Serialization::MemberValue<OneClickRecoveryConfig>::Print(shown, *out);
}

}  // namespace ZelmManagement
