// Fuzzes activity listening: an object and a change read from the bytes go through a listen
// job's report, news and removal over an inline store stand-in.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/activity_listen_property.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ActivityListenFuzz::Case input;
  if (!ActivityListenFuzz::ReadCase(data, size, input)) return 0;
  std::string why;
  if (!ActivityListenFuzz::ListeningAgrees(input, why)) {
    std::fprintf(stderr, "activity listening: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
