#include "enterprise/managers/access/client/caller_identity.h"

#include <unistd.h>

#include "core/common/diagnostics.h"
#include "core/common/icu_text_services.h"

namespace {

constexpr size_t kExecutablePathLimit = 4096;

}  // namespace

CallerIdentity::CallerIdentity(const Common::ErrorLocation& location)
    : ExecutableName(GetFileNameOfPath(GetExecutablePath())),
      ModuleName(GetFileNameOfPath(GetModulePathWide())),
      LocationTag(location.id) {}

Common::String GetExecutablePath() {
  char buffer[kExecutablePathLimit + 1] = {};
  const ssize_t read = readlink("/proc/self/exe", buffer, kExecutablePathLimit);
  const size_t length = read < 0 ? 0 : static_cast<size_t>(read);
  buffer[length] = 0;
  Common::String path;
  (void)Common::ConvertFromCodepage(path, buffer, length);
  return path;
}

Common::String GetModulePathWide() { return Detail::WidenPathBytes(Common::GetModulePath()); }

Common::String GetFileNameOfPath(const Common::String& path) {
  const size_t slash = path.rfind(u'/');
  if (slash == Common::String::npos) return path;
  return path.substr(slash + 1);
}

namespace Detail {

Common::String WidenPathBytes(std::string_view bytes) {
  Common::String wide;
  wide.reserve(bytes.size());
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    wide.push_back(static_cast<char16_t>(value < 0x80 ? value : (0xF800 | value)));
  }
  return wide;
}

}  // namespace Detail
