// Process diagnostics: "/proc/self/status", the dynamic loader's name of this module and
// "/proc/self/exe".
#include "core/common/diagnostics.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "core/common/safe_close.h"

namespace Common {
namespace {

constexpr size_t kStatusReadLimit = 1024;
constexpr size_t kPathLimit = 4096;

// An address inside this module, for the dynamic loader to name the file it came from.
const char kModuleAnchor = 0;

// The loader's name of this module; the text belongs to the loader and lives as long as the
// module is loaded.
const char* LookUpModuleFileName() noexcept {
  Dl_info info{};
  if (dladdr(&kModuleAnchor, &info) == 0 || info.dli_fname == nullptr) return nullptr;
  return info.dli_fname;
}

// Recorded at start-up; looked up again when that found nothing.
std::atomic<const char*> g_module_file_name{LookUpModuleFileName()};

std::string ReadOwnExecutableLink() {
  char buffer[kPathLimit];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return {};
  return std::string(buffer, static_cast<size_t>(length));
}

void RemoveLastComponent(std::string& base) {
  // Trailing separators belong to the last component: "/a/" goes up to "/".
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const size_t slash = base.rfind('/');
  if (slash == std::string::npos || slash == 0) {
    base = "/";
    return;
  }
  base.resize(slash);
}

}  // namespace

bool IsDebuggerAttached() noexcept {
  const int descriptor = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  char buffer[kStatusReadLimit + 1];
  size_t filled = 0;
  while (filled < kStatusReadLimit) {
    const ssize_t got = read(descriptor, buffer + filled, kStatusReadLimit - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<size_t>(got);
  }
  SafeClose(descriptor);
  buffer[filled] = '\0';
  const char* label = std::strstr(buffer, "TracerPid:");
  if (label == nullptr) return false;
  return std::strtol(label + std::strlen("TracerPid:"), nullptr, 10) != 0;
}

std::string GetModulePath() {
  const char* name = g_module_file_name.load(std::memory_order_acquire);
  if (name == nullptr) {
    name = LookUpModuleFileName();
    g_module_file_name.store(name, std::memory_order_release);
  }
  if (name == nullptr || std::strchr(name, '/') == nullptr) return ReadOwnExecutableLink();
  std::string path;
  if (name[0] != '/') {
    char directory[kPathLimit];
    if (getcwd(directory, sizeof directory) == nullptr) return {};
    path = directory;
  }
  NormalizePath(path, name);
  return path;
}

void NormalizePath(std::string& base, std::string_view path) {
  if (!path.empty() && path.front() == '/') base = "/";
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view component = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      RemoveLastComponent(base);
      continue;
    }
    // A one-character relative base ("a") needs its separator as much as a longer one does;
    // only an empty base or one ending in '/' (the root) takes the component directly.
    if (!base.empty() && base.back() != '/') base += '/';
    base += component;
  }
}

}  // namespace Common
