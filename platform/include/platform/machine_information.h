// The host's machine information (service 145) as the module reaches it: a record about the
// machine the agent runs on. Shared by the module and the host.
#pragma once
#include <cstdint>

#include "core/common/error.h"
#include "core/common/string.h"

namespace MachineManagement {

// What the text and the first field mean is the host's. The module reads bit 0 of Flags
// (kMachineFlag).
struct MachineInformation {
  Common::String Text;
  uint32_t First = 0;
  uint32_t Flags = 0;
};

inline constexpr uint32_t kMachineFlag = 0x1;

class Information {
 public:
  Information() = default;
  Information(const Information&) = delete;
  Information& operator=(const Information&) = delete;
  virtual ~Information() = default;

  // Fills `record`, which the caller passes fresh. A returned error whose head code is not 0 is
  // a failure. Blocks the calling thread until the host answers; any thread.
  virtual Common::Error GetMachineInformation(MachineInformation& record) = 0;
};

}  // namespace MachineManagement
