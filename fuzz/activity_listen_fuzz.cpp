// Fuzzes activity listening: an object and a change read from the bytes go through a listen
// job's report, news and removal over an inline store stand-in.
//
// The store stand-in keeps Common::Error values in standard containers; the type's destructor is
// not virtual because its run-time identity is the host's, which clang warns about.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdelete-non-abstract-non-virtual-dtor"
#endif
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/activity_listen_property.h"
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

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
