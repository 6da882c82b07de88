// Host program stand-in: loads the addon module the way the agent process does and runs it.
//
// Usage: addon_host [MODULE_PATH]
// Without a path, the module is looked for beside this program; when the program cannot tell
// where it is, it says so and exits with 2 rather than load a module from another folder.
#include <dlfcn.h>

#include <cstdio>
#include <optional>
#include <string>

#include "platform/host/module_path.h"

int main(int argc, char** argv) {
  std::string path;
  if (argc > 1) {
    path = argv[1];
  } else {
    const std::optional<std::string> beside = Host::ModulePathBesideProgram();
    if (!beside) {
      std::fprintf(stderr, "host: cannot read /proc/self/exe to find the module beside this program; "
                           "give the module's path\n");
      return 2;
    }
    path = *beside;
  }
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
