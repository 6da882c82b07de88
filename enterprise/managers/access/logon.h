// The logon record: a user name and a password.
#pragma once
#include "core/common/string.h"

namespace AccessManagement {

// The password is a secret: code that only passes the record on neither logs nor stores it.
struct Logon {
  Common::String UserName;
  Common::String Password;
};

}  // namespace AccessManagement
