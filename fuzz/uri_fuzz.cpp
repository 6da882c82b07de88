// Fuzzes the URI value: any UTF-8 text is read without a fault, and what it reads settles
// after one round of writing and reading.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/uri_property.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (!UriFuzz::ReadWriteReadAgrees(data, size, why)) {
    std::fprintf(stderr, "uri: read, write, read again disagree: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
