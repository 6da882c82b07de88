// Fuzzes volume URIs and volume names with the input as UTF-8 text: a volume URI splits or is
// refused with a Common::Error, and an online one made again splits the same way; a
// current-scheme name made again from its fields reads the same; both archive name parsers
// take any name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/volume_name_property.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A removable path without a separator is reported; no log lines or stack traces for it.
  setenv("BRIMTEL_SAFE_ASSERT", "event", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (VolumeNameFuzz::PropertiesHold(data, size, why)) return 0;
  std::fprintf(stderr, "volume name: %s\n", why.c_str());
  std::abort();
}
