// Fuzzes the texts of scalar values: a value's text, read back into a value, gives that text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/value_text_property.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (!ValueTextFuzz::TextReadsBack(data, size, why)) {
    std::fprintf(stderr, "value_text: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
