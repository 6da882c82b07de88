// Fuzzes the chunk stream: an item restored from any input into a tmpfs folder, backed up and
// restored elsewhere, comes out the same, and nothing appears outside the targets.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/chunk_stream_property.h"

namespace {

// Sparse blocks can seek far; the file-size limit makes such items fail instead of filling
// memory.
constexpr rlim_t kFileSizeLimit = rlim_t{8} << 20;

std::string g_root;

void RemoveRoot() {
  std::error_code ignored;
  std::filesystem::remove_all(g_root, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("BRIMTEL_SAFE_ASSERT", "off", 1);  // records of unknown kinds assert by design
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{kFileSizeLimit, kFileSizeLimit};
  setrlimit(RLIMIT_FSIZE, &limit);
  std::string pattern = "/dev/shm/chunk_stream_fuzz.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  g_root = pattern;
  std::atexit(RemoveRoot);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (!ChunkStreamFuzz::RestoreBackupRestoreAgrees(data, size, g_root, why)) {
    std::fprintf(stderr, "chunk_stream: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
