// The host's disk manager (service 149) as the module reaches it: the gui path under which a
// disk is known. Shared by the module and the host.
#pragma once
#include <cstdint>

#include "core/common/error.h"
#include "core/common/string.h"

namespace DiskManagement {

inline constexpr uint32_t kDiskManagerServiceId = 149;

class DiskManager {
 public:
  DiskManager() = default;
  DiskManager(const DiskManager&) = delete;
  DiskManager& operator=(const DiskManager&) = delete;
  virtual ~DiskManager() = default;

  // Fills `gui_path` with the gui path of the disk whose string id is `strid`; it may be empty.
  // A returned failure leaves `gui_path` meaningless. Any thread.
  virtual Common::Error FindGuiPath(const Common::String& strid, Common::String& gui_path) = 0;
};

}  // namespace DiskManagement
