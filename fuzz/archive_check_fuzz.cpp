// Fuzzes the archive check: any input, as a stream file in a tmpfs folder, is checked and
// restored into a fresh folder; a restore that succeeds has a check that succeeds alike.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/archive_check_property.h"

namespace {

// Sparse blocks can seek far; the file-size limit makes such entries fail instead of filling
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
  std::string pattern = "/dev/shm/archive_check_fuzz.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  g_root = pattern;
  std::atexit(RemoveRoot);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (!ArchiveCheckFuzz::CheckAndRestoreAgree(data, size, g_root, why)) {
    std::fprintf(stderr, "archive_check: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
