// Fuzzes registry files: values read and set back survive the write-back, which settles after
// one round.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/registry_file_property.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("BRIMTEL_SAFE_ASSERT", "off", 1);  // damaged inputs assert by design
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (!RegistryFuzz::SetBackRoundTripHolds(data, size, why)) {
    std::fprintf(stderr, "registry_file: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
