// Fuzzes what the backup workflow's last steps make of other components' answers: a backup
// result and two staging responses from their unit byte forms give the slices to eject, and a
// stream path and a location URI the archive file and archive names; nothing but Common::Error
// on the way.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/workflow_results_property.h"
#include "platform/logging_control.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Unknown location schemes log a detail line each.
  PlatformStandin::SetLogThreshold(6);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (!WorkflowResultsFuzz::PropertiesHold(data, size, why)) {
    std::fprintf(stderr, "workflow results: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
