// Fuzzes the task execution window: the selection of the preset in force agrees with a walk
// over the timetable, the observer refuses only with Common::Error, and a preset read, written
// and read again is equal.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/task_window_property.h"
#include "platform/logging_control.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every observer logs the key it listens to, and failed news are traced.
  PlatformStandin::SetLogThreshold(5);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (!TaskWindowFuzz::PropertiesHold(data, size, why)) {
    std::fprintf(stderr, "task window: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
