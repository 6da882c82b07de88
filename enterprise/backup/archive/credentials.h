// The credentials record of a location or an archive.
#pragma once
#include <iosfwd>

#include "core/common/string.h"
#include "enterprise/serialize/optional.h"

namespace Common {

// Both texts empty by default. The password is a secret: code that only passes the record on
// neither logs nor stores it.
struct Credentials {
  String UserName;
  String Password;
};

// The record's unit form with the password shown as "***" (defined with the record's writer).
void PrintTo(const Credentials& value, std::ostream* out);
// "null" while empty, otherwise the record as above.
void PrintTo(const Core::Optional<Credentials>& value, std::ostream* out);

}  // namespace Common
