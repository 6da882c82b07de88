// Fuzzes the inputs a backup run reads from the machine: the first byte picks meminfo text,
// a mount-points file (text or byte form) or the item-progress news.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/backup_inputs_property.h"
#include "platform/logging_control.h"

namespace {

// The mount-points row's file, in a folder of this process's own.
std::string g_scratch_folder;
std::string g_scratch_file;

void RemoveScratch() {
  std::remove(g_scratch_file.c_str());
  rmdir(g_scratch_folder.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("BRIMTEL_SAFE_ASSERT", "off", 1);  // damaged inputs assert by design
  PlatformStandin::SetLogThreshold(6);      // every input logs what it reads
  char folder[] = "/tmp/backup_inputs_fuzz_XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    std::perror("backup_inputs: mkdtemp");
    std::abort();
  }
  g_scratch_folder = folder;
  g_scratch_file = g_scratch_folder + "/mount_points";
  std::atexit(RemoveScratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (!BackupInputsFuzz::InputHolds(data, size, g_scratch_file, why)) {
    std::fprintf(stderr, "backup_inputs: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
