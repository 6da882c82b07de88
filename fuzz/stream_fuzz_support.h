// What the fuzz targets that write their input into files share: a tmpfs folder of their own,
// removed at exit, a file-size limit, and the sorted listing of a folder.
#pragma once
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace StreamFuzzSupport {

// Sparse blocks can seek far; the file-size limit makes such writes fail instead of filling
// memory.
inline constexpr rlim_t kFileSizeLimit = rlim_t{8} << 20;

// The names in `folder`, sorted.
inline std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct Target {
  std::string name;
  std::string root;
};

inline Target& TheTarget() {
  static Target target;
  return target;
}

inline void RemoveRoot() {
  std::error_code ignored;
  std::filesystem::remove_all(TheTarget().root, ignored);
}

// Sets the process up for the target `name`: its folder /dev/shm/NAME_fuzz.XXXXXX.
inline void Initialize(const char* name) {
  setenv("BRIMTEL_SAFE_ASSERT", "off", 1);  // records of unknown kinds assert by design
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{kFileSizeLimit, kFileSizeLimit};
  setrlimit(RLIMIT_FSIZE, &limit);
  std::string pattern = std::string("/dev/shm/") + name + "_fuzz.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  TheTarget().name = name;
  TheTarget().root = pattern;
  std::atexit(RemoveRoot);
}

// The target's folder.
inline const std::string& Root() { return TheTarget().root; }

// Aborts with "NAME: WHY" unless the property `holds`.
inline void Require(bool holds, const std::string& why) {
  if (holds) return;
  std::fprintf(stderr, "%s: %s\n", TheTarget().name.c_str(), why.c_str());
  std::abort();
}

}  // namespace StreamFuzzSupport
