// Scratch folder of a test process: made with mkdtemp, named to children through the
// environment, removed at exit by its maker.
#include "tests/support/scratch_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace TestSupport {
namespace {

constexpr const char* kVariable = "MODULE_TESTS_SCRATCH_DIR";

struct Scratch {
  std::string path;
  bool owned = false;
  Scratch() {
    // A folder named by the environment belongs to another process, so owned stays false and this
    // process leaves it in place at exit. An empty value counts as unset.
    if (const char* inherited = std::getenv(kVariable); inherited != nullptr && *inherited != '\0') {
      path = inherited;
      return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "module_tests.XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
    owned = true;
    // Exported only after the folder exists, so that children started later take the branch above.
    setenv(kVariable, path.c_str(), 1);
  }
  ~Scratch() {
    if (!owned) return;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

const std::string& ScratchDir() {
  // Made on the first call and destroyed at normal exit, which removes the folder.
  static Scratch scratch;
  return scratch.path;
}

std::string ScratchPath(const std::string& name) { return ScratchDir() + "/" + name; }

std::string FreshScratchFolder(const std::string& name) {
  const std::string path = ScratchPath(name);
  std::error_code failed;
  std::filesystem::remove_all(path, failed);
  // create_directory also returns false when the folder is still there, so a failed removal gives
  // an empty result, not a folder with old files.
  if (!std::filesystem::create_directory(path, failed) || failed) return {};
  return path;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

bool WriteWholeFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  return static_cast<bool>(out);
}

}  // namespace TestSupport
