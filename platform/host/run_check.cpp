/*
 * Checks a command run against its expected result in a fixed order (command made, code, reason,
 * user name) and reports only the first difference.
 */
#include "platform/host/run_check.h"

#include <cinttypes>
#include <cstdio>

#include "platform/host/host_errors.h"

namespace Host {
namespace {

std::string Code(uint32_t code) {
  // The prefix, eight padded digits and the terminator take 11 bytes: 10 gives 0x0000000A.
  char text[16];
  std::snprintf(text, sizeof text, "0x%08" PRIX32, code);
  return text;
}

}  // namespace

std::string CheckRun(const RunRecord& run, const ExpectedResult& expected) {
  if (!run.made) return "no command was made";
  if (run.result.GetCode() != expected.code) {
    return "expected the code " + Code(expected.code) + ", got " + Code(run.result.GetCode());
  }
  if (expected.reason_code != 0 && ReasonCode(run.result) != expected.reason_code) {
    return "expected the reason " + Code(expected.reason_code) + ", got " + Code(ReasonCode(run.result));
  }
  // The null test must come first, since building a string from a null pointer is undefined.
  if (expected.user_name != nullptr && WideParameter(run.result, "UserName") != expected.user_name) {
    return std::string("expected the user \"") + expected.user_name + "\", got \"" +
           WideParameter(run.result, "UserName") + "\"";
  }
  return std::string();
}

}  // namespace Host
