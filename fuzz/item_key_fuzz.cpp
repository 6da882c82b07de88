// Fuzzes item keys and the readers of item units: keys built from the input keep their
// entries as added, and the unit readers refuse only with Common::Error and read a written
// item back equal.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/item_key_property.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (!ItemKeyFuzz::PropertiesHold(data, size, why)) {
    std::fprintf(stderr, "item key: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
