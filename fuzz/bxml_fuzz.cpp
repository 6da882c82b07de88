// Fuzzes the BXML reader and writer: what loads reads back alike and saves to the same bytes
// again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/bxml_property.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("BRIMTEL_SAFE_ASSERT", "off", 1);  // damaged inputs assert by design
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (!XmlFuzz::BinaryRoundTripHolds(data, size, why)) {
    std::fprintf(stderr, "bxml: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
