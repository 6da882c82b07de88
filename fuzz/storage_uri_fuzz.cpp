// Fuzzes storage URIs with the input as UTF-8 text: the normalizer, the archive URI builders
// and the locator and tape readers let only Common::Error out, path-rule results normalize to
// themselves, and a locator of three GUIDs and a name reads back as them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/storage_uri_property.h"
#include "platform/logging_control.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A prefix count past the end is reported; no log lines or stack traces for it.
  setenv("BRIMTEL_SAFE_ASSERT", "event", 1);
  // The builders log arguments that form no archive URI; keep them off the fuzzer's output.
  PlatformStandin::SetLogThreshold(5);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (StorageUriFuzz::PropertiesHold(data, size, why)) return 0;
  std::fprintf(stderr, "storage uri: %s\n", why.c_str());
  std::abort();
}
