// Fuzzes the unit byte-form reader: any input is read without a fault, and the unit it gives,
// written and read again, is an equal unit with the same byte form.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/unit_byte_form_property.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (!UnitByteFormFuzz::ReadWriteReadAgrees(data, size, why)) {
    std::fprintf(stderr, "unit byte form: read, write, read again disagree: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
