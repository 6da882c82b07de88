// The credentials record of a location or an archive.
#pragma once
#include "core/common/string.h"

namespace Common {

// Both texts empty by default. The password is a secret: code that only passes the record on
// neither logs nor stores it.
struct Credentials {
  String UserName;
  String Password;
};

}  // namespace Common
