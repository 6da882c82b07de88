// Fuzzes the obscurer's readers: unobscured texts and bytes come back through the obscurer, and
// accepted base64 comes back through the encoder.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/obscured_form_property.h"

// Points the obscurer at a settings file with a fixed key, written for this run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char path[] = "/tmp/obscured_form_settings_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  static const char kSettings[] = "key=0123456789ABCDEF\nprefix=FEDCBA98765\n";
  const bool written = write(fd, kSettings, sizeof kSettings - 1) == static_cast<ssize_t>(sizeof kSettings - 1);
  close(fd);
  if (written) setenv("BRIMTEL_OBSCURER_SETTINGS", path, 1);
  // The settings are read once, on the first call; the file is not needed after it.
  std::string why;
  ObscuredFormFuzz::FormsAgree(nullptr, 0, why);
  unlink(path);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (!ObscuredFormFuzz::FormsAgree(data, size, why)) {
    std::fprintf(stderr, "obscured_form: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
