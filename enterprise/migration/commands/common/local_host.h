// This machine's host name, and whether a host text names this machine.
#pragma once
#include "core/common/string.h"

namespace MigrationManagement {

// The host name as the system gives it, from the local character set; the empty text when the
// system cannot give one. Any thread.
Common::String GetLocalHostName();

// True when `host` (a host name or address text) resolves to a loopback address or to an
// address of one of this machine's Ethernet or wireless links. Each UTF-16 unit is narrowed to
// its low 8 bits before resolution. Never throws; any failure answers false. Any thread; blocks
// on the resolver and the kernel.
bool IsLocalHostAddress(const Common::String& host);

}  // namespace MigrationManagement
