// Files of the source tree that fuzz replay tests read.
#include "tests/support/fuzz_inputs.h"

#include <fstream>
#include <iterator>

namespace TestSupport {

namespace fs = std::filesystem;

// Climbs from the working directory first, then from the folder of the running program, so a test
// started outside the checkout can still find it. A start that cannot be read comes back as an
// empty path and its climb is skipped.
fs::path FindSourceRoot(const char* marker_dir) {
  std::error_code ignored;
  for (const fs::path& start : {fs::current_path(ignored), fs::read_symlink("/proc/self/exe", ignored).parent_path()}) {
    for (fs::path dir = start; !dir.empty(); dir = dir.parent_path()) {
      // The source root holds the top CMakeLists.txt; build/ holds a fuzz/corpus/ of fuzzer output.
      if (fs::is_directory(dir / marker_dir, ignored) && fs::is_regular_file(dir / "CMakeLists.txt", ignored)) {
        return dir;
      }
      // The parent of "/" is "/" itself, which is never empty, so without this the climb would not
      // end.
      if (dir == dir.parent_path()) break;
    }
  }
  return {};
}

std::vector<fs::path> RegularFilesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ignored;
  if (!fs::is_directory(dir, ignored)) return files;
  // The iterator gives entries in no specified order, so callers must not rely on one.
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  return files;
}

std::vector<uint8_t> FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<FuzzInput> ReadFuzzInputs(const char* dir) {
  std::vector<FuzzInput> inputs;
  const fs::path root = FindSourceRoot(dir);
  if (root.empty()) return inputs;
  // Only the bare file name is kept, enough to tell which input failed.
  for (const fs::path& file : RegularFilesIn(root / dir)) inputs.push_back({file.filename().string(), FileBytes(file)});
  return inputs;
}

}  // namespace TestSupport
