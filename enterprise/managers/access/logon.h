// The logon record: a user name and a password.
#pragma once
#include <iosfwd>

#include "core/common/string.h"

namespace AccessManagement {

// The password is a secret: code that only passes the record on neither logs nor stores it.
struct Logon {
  Common::String UserName;
  Common::String Password;
};

// The record's unit form with the password shown as "***" (defined with the record's writer).
void PrintTo(const Logon& value, std::ostream* out);

}  // namespace AccessManagement
