// Reboot-environment locations: reading the mount-points file and restoring location URIs.
#include "enterprise/hrl/managers/reboot/utils.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/common/error.h"
#include "core/common/file_object.h"
#include "core/common/log.h"
#include "core/common/reboot_marker.h"
#include "core/common/trace.h"
#include "core/common/uri/log_text.h"
#include "core/file/name_encoding.h"
#include "core/file/unix/posix_dir.h"
#include "core/xml/xml.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/strings/utf8.h"
#include "platform/disk_manager.h"

namespace RebootManagement {
namespace {

constexpr const char* kFile = "utils";
constexpr const char* kRootName = "mount_points";
constexpr const char* kMountName = "mount_point";

Common::LineTag Tag(const char* function, uint32_t line) { return Common::MakeLineTag(kFile, function, line); }

// True when `gui_path` leads `uri` as whole path components.
bool LeadsWithComponents(const Common::String& uri, const Common::String& gui_path) {
  if (!std::u16string_view(uri).starts_with(gui_path)) return false;
  if (uri.size() == gui_path.size()) return true;
  const char16_t next = uri[gui_path.size()];
  const char16_t last = gui_path.back();
  return next == u'/' || next == u'\\' || last == u'/' || last == u'\\';
}

void Restore(Common::String& uri, const Runtime::ServiceHolder& services, bool in_reboot_environment,
             const char* mount_points_path) {
  if (!in_reboot_environment) return;
  if (!services.HasService(DiskManagement::kDiskManagerServiceId)) return;
  auto* disks = services.GetService<DiskManagement::DiskManager>(DiskManagement::kDiskManagerServiceId);
  MountPoints mounts;
  if (!GetMountPoints(mounts, mount_points_path)) return;
  for (const auto& [mount_point, strid] : mounts) {
    Common::String gui_path;
    const Common::Error error = disks->FindGuiPath(strid, gui_path);
    if (error.IsFailure()) {
      Common::Log(Common::kLogError, nullptr, Tag("RestoreLocationUriInRebootEnvironment", 262),
                  "[reboot] failed to find gui path for %s: %s", ConvertToUtf8(strid).c_str(),
                  Common::Error::GetDescriptionUtf8(error).c_str());
      continue;
    }
    if (gui_path.empty() || !LeadsWithComponents(uri, gui_path)) continue;
    uri = mount_point + uri.substr(gui_path.size());
    Common::Log(Common::kLogInformation, nullptr, Tag("RestoreLocationUriInRebootEnvironment", 268),
                "[reboot] restored location uri: %s", UriUtils::WithoutPasswordUtf8(uri).c_str());
    return;
  }
}

}  // namespace

bool GetMountPoints(MountPoints& mounts, const char* path) {
  Common::Log(Common::kLogInformation, nullptr, Tag("GetMountPoints", 203), "[reboot] open mount points file at %s",
              path);
  std::unique_ptr<posix_dir> cwd(OpenCurrentDirectory());
  std::unique_ptr<ri_file> file;
  Common::Error error;
  if (cwd == nullptr) {
    error = FileError::Make(FileError::kOutOfMemory, COMMON_ERROR_LOCATION());
  } else {
    file.reset(cwd->OpenFile(ConvertLocalToUnicode(path).c_str(), /*noLock=*/true));
    if (file == nullptr) error = TakeFileObjectError(*cwd);
  }
  if (file == nullptr) {
    Common::Log(Common::kLogInformation, nullptr, Tag("GetMountPoints", 208),
                "[reboot] failed to open moint points file:");
    Common::TraceError(Common::kLogInformation, error);
    return false;
  }

  XmlTag* loaded = nullptr;
  uint32_t line = 0;
  uint32_t column = 0;
  const bool parsed = LoadXml(loaded, file.get(), line, column);
  const std::unique_ptr<XmlTag> root(loaded);
  if (!parsed || root == nullptr) {
    Common::Log(Common::kLogError, nullptr, Tag("GetMountPoints", 217),
                "[reboot] failed to parse mount points file at line %u, column %u", line, column);
    return false;
  }
  if (root->Name != kRootName) {
    Common::Log(Common::kLogError, nullptr, Tag("GetMountPoints", 224),
                "[reboot] failed to parse mount points file: expected tag %s, got %s", kRootName, root->Name.c_str());
    return false;
  }
  for (const XmlTag* child : root->Children) {
    if (child->Name != kMountName) {
      Common::Log(Common::kLogError, nullptr, Tag("GetMountPoints", 233), "[reboot] unknown tag in mount points %s",
                  child->Name.c_str());
      continue;
    }
    mounts.emplace(child->getString(kMountName, Common::String()), child->getString("strid", Common::String()));
  }
  return true;
}

void RestoreLocationUriInRebootEnvironment(Common::String& uri, const Runtime::ServiceHolder& services) {
  Restore(uri, services, Common::IsRebootEnvironment(), kMountPointsPath);
}

void RestoreLocationUriInRebootEnvironment(Common::String& uri, const Runtime::ServiceHolder& services,
                                           const RebootFiles& files) {
  Restore(uri, services, Common::Detail::RebootMarkerPresent(files.marker), files.mount_points);
}

}  // namespace RebootManagement
