// Fuzzes the object-model deserializer: a unit read from any byte form is read as a record
// without a fault, is not changed by the reading, and the record written and read again gives
// the same byte form.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/lyx_deserializer_property.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (!LyxDeserializerFuzz::ReadWriteReadAgrees(data, size, why)) {
    std::fprintf(stderr, "lyx deserializer: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
