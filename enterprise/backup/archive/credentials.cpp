// The printout of an optional credentials record.
#include "enterprise/backup/archive/credentials.h"

#include <ostream>

namespace Common {

void PrintTo(const Core::Optional<Credentials>& value, std::ostream* out) {
  if (value.IsNull) {
    *out << "null";
    return;
  }
  PrintTo(value.Value, out);
}

}  // namespace Common
