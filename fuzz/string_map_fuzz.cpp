// Fuzzes string maps of UTF-16 texts: map, composite, map, composite and map again agree.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/string_map_property.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (!StringMapFuzz::RoundTripAgrees(data, size, why)) {
    std::fprintf(stderr, "string_map: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
