// Fuzzes the object-model deserializer: byte 0 picks a record, the rest is a unit byte form
// read as that record from "Root" through its field table without a fault; the record written
// and read again gives the same value and the same byte form.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/lyx_deserializer_rows.h"

// Points the obscurer at a settings file with a fixed key, written for this run, so the
// certificate row's key can be obscured.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Unknown enumerator names assert; their reports go to no sink: no log lines, no stack traces.
  setenv("BRIMTEL_SAFE_ASSERT", "event", 1);
  char path[] = "/tmp/lyx_deserializer_settings_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  static const char kSettings[] = "key=0123456789ABCDEF\nprefix=FEDCBA98765\n";
  const bool written = write(fd, kSettings, sizeof kSettings - 1) == static_cast<ssize_t>(sizeof kSettings - 1);
  close(fd);
  if (written) setenv("BRIMTEL_OBSCURER_SETTINGS", path, 1);
  // The settings are read once, on the first obscurer call; the file is not needed after it.
  try {
    (void)Serialization::ObscureBytes({1});
  } catch (const Common::Error&) {
    // Without settings the certificate row reports its failure on the first input.
  }
  unlink(path);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (!LyxDeserializerFuzz::RowAgrees(data, size, why)) {
    std::fprintf(stderr, "lyx deserializer: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
