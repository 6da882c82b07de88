// Fuzzes the backup workflow's step list: a plan and an environment read from their unit byte
// forms give a list in the step order with its flags and weights, the same list on a second
// build, and nothing but Common::Error on the way.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/workflow_steps_property.h"
#include "platform/logging_control.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every build logs each step it adds or skips.
  PlatformStandin::SetLogThreshold(6);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (!WorkflowStepsFuzz::PropertiesHold(data, size, why)) {
    std::fprintf(stderr, "workflow steps: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
