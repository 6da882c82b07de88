// Fuzzes the error byte-form reader: any input is read without a fault, and what it gives,
// written and read again, is the same chain.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "fuzz/error_byte_form_property.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > std::numeric_limits<uint32_t>::max()) return 0;
  std::string why;
  if (!ErrorByteFormFuzz::ReadWriteReadAgrees(data, static_cast<uint32_t>(size), why)) {
    std::fprintf(stderr, "error byte form: read, write, read again disagree: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
