// Fuzzes the agent configuration's readers on configurations from outside: a unit byte form laid
// over the default configuration, then its agent ID, user name, credentials and registration
// server read.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "enterprise/serialize/obscurer.h"
#include "fuzz/agent_configuration_property.h"

// Points the obscurer at a settings file with a fixed key, written for this run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char path[] = "/tmp/agent_configuration_settings_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  static const char kSettings[] = "key=0123456789ABCDEF\nprefix=FEDCBA98765\n";
  const bool written = write(fd, kSettings, sizeof kSettings - 1) == static_cast<ssize_t>(sizeof kSettings - 1);
  close(fd);
  if (written) setenv("BRIMTEL_OBSCURER_SETTINGS", path, 1);
  // The settings are read once, on the first obscurer call; the file is not needed after it.
  static_cast<void>(Serialization::CreateBlowfishObscurer()->Obscure(u"x"));
  unlink(path);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (!AgentConfigurationFuzz::ReadsHold(data, size, why)) {
    std::fprintf(stderr, "agent_configuration: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
