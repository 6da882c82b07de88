// Host program stand-in: loads the addon module the way the agent process does and runs it.
//
// Usage: addon_host [MODULE_PATH]
// Without a path, the module is looked for beside this program.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

std::string DefaultModulePath() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  const auto dir = ec ? std::filesystem::current_path() : exe.parent_path();
  return (dir / "libbackup_addon_module.so").string();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : DefaultModulePath();
  std::printf("host: loading module %s\n", path.c_str());
  // RTLD_NOW: every platform function the module refers to must be found in this process now.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "host: cannot load module: %s\n", dlerror());
    return 1;
  }
  void* entry = dlsym(module, "LoadAddons");
  if (!entry) {
    std::printf("host: the module has no LoadAddons entry yet; nothing to run\n");
    dlclose(module);
    return 0;
  }
  std::printf("host: found LoadAddons; the host cannot drive addons yet\n");
  dlclose(module);
  return 0;
}
