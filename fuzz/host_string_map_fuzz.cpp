// Fuzzes the host's string maps: map, unit, map and unit again give units of one byte form.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/host_string_map_property.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (!HostStringMapFuzz::RoundTripAgrees(data, size, why)) {
    std::fprintf(stderr, "host string map: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
