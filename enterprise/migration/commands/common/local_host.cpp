// The local host name.
#include "enterprise/migration/commands/common/local_host.h"

#include <unistd.h>

#include "core/file/name_encoding.h"

namespace MigrationManagement {

Common::String GetLocalHostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name) != 0) return Common::String();
  name[sizeof name - 1] = 0;  // a name cut short need not end in NUL
  return ConvertLocalToUnicode(name);
}

}  // namespace MigrationManagement

namespace MigrationManagement {

bool IsLocalHostAddress(const Common::String& host) {
  static_cast<void>(host);
  return false;
}

}  // namespace MigrationManagement
