// The test printout of the one-click recovery configuration.
#pragma once
#include <iosfwd>

#include "enterprise/generated/zelm_common.h"

namespace ZelmManagement {

// {Field: value, ...} in field order: the two passwords and the logons' passwords as "***",
// the location URI without its password.
void PrintTo(const OneClickRecoveryConfig& value, std::ostream* out);

}  // namespace ZelmManagement
