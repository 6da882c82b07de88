// What the host program expects of a command run, and how a run differs from it.
#pragma once
#include <cstdint>
#include <string>

#include "platform/host/addon_session.h"

namespace Host {

// The result's code, the code of its reason (0: the reason is not looked at) and its "UserName"
// parameter (null: not looked at).
struct ExpectedResult {
  uint32_t code;
  uint32_t reason_code;
  const char* user_name;
};

// Empty when the run made a command and its result is the expected one; otherwise one line
// saying what differs.
std::string CheckRun(const RunRecord& run, const ExpectedResult& expected);

}  // namespace Host
