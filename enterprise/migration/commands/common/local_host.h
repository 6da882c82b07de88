// This machine's host name.
#pragma once
#include "core/common/string.h"

namespace MigrationManagement {

// The host name as the system gives it, from the local character set; the empty text when the
// system cannot give one. Any thread.
Common::String GetLocalHostName();

}  // namespace MigrationManagement
