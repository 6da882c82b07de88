// Locations in a reboot environment: the disks mounted by the mount-points file, and location
// URIs moved from a disk's gui path to the folder where the disk is mounted.
//
//   Common::String uri = u"/media/disk1/backups/a.tib";
//   RebootManagement::RestoreLocationUriInRebootEnvironment(uri, services);  // "/mnt/a/backups/a.tib"
#pragma once
#include <map>

#include "core/common/string.h"

namespace Runtime {
class ServiceHolder;
}

namespace RebootManagement {

inline constexpr const char* kMountPointsPath = "/etc/mount_points";
inline constexpr const char* kRebootMarkerPath = "/etc/reboot_magic_file";

// Mount point to the disk's string id, ordered by code unit (a text before its continuations).
using MountPoints = std::map<Common::String, Common::String>;

// Adds to `mounts` the "mount_point" children of the "mount_points" root of the XML document
// (text or byte form) at `path`: attribute "mount_point" to attribute "strid" (a missing one
// reads as empty), the first for a mount point winning, and one already in `mounts` staying.
// Other children are logged and skipped. False, with a log line, when the file cannot be
// opened or loaded or its root has another name.
bool GetMountPoints(MountPoints& mounts, const char* path = kMountPointsPath);

// Where the files of a reboot environment are.
struct RebootFiles {
  const char* marker = kRebootMarkerPath;
  const char* mount_points = kMountPointsPath;
};

// In a reboot environment, and when `services` hold the disk manager (service 149): the URI
// that equals a disk's gui path, or goes on after it with "/" or "\" (or whose gui path ends
// in one), gets the mount point of that disk in place of the gui path; the first mount in
// mount-point order that matches wins. Otherwise `uri` stays as it was. Only a service 149 of
// another type throws (the service holder's error). The file is read anew on every call.
void RestoreLocationUriInRebootEnvironment(Common::String& uri, const Runtime::ServiceHolder& services);
// The same with the files at `files`; the marker is looked for anew on every call.
void RestoreLocationUriInRebootEnvironment(Common::String& uri, const Runtime::ServiceHolder& services,
                                           const RebootFiles& files);

}  // namespace RebootManagement
