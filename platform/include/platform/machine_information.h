// The host's machine information (service 145) as the module reaches it. Shared by the module
// and the host.
#pragma once
#include <cstdint>

#include "core/common/error.h"
#include "core/common/string.h"

namespace MachineManagement {

// What the fields mean is the host's; the module reads bit 0 of Flags.
struct MachineInformationRecord {
  Common::String Name;
  uint32_t Kind = 0;
  uint32_t Flags = 0;
};

class Information {
 public:
  Information() = default;
  Information(const Information&) = delete;
  Information& operator=(const Information&) = delete;
  virtual ~Information() = default;

  // Fills `record`. A returned error whose head code is not 0 is a failure. Blocks the caller.
  virtual Common::Error GetMachineInformation(MachineInformationRecord& record) = 0;
};

}  // namespace MachineManagement
