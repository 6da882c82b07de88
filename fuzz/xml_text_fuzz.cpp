// Fuzzes the XML text reader and writer: what loads settles after one round of saving and
// loading.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/xml_text_property.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("BRIMTEL_SAFE_ASSERT", "off", 1);  // damaged inputs assert by design
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (!XmlFuzz::TextRoundTripHolds(data, size, why)) {
    std::fprintf(stderr, "xml_text: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
