// The error class of the backup code and the codes of its online-URI operations.
#pragma once
#include <cstdint>

#include "core/common/error.h"

namespace Backup {

// The URI is not one of the provider that the caller asked for.
inline constexpr uint32_t kErrorOtherOnlineProvider = 0x400486;
// The URI is not a valid online storage URI for the operation.
inline constexpr uint32_t kErrorInvalidOnlineUri = 0x400286;

// A Common::Error under the backup code's name; it adds no data and shares the chain of the
// error it is made from. A handler of Common::Error catches it too.
class Error : public Common::Error {
 public:
  Error() = default;
  explicit Error(const Common::Error& error) noexcept : Common::Error(error) {}
};

}  // namespace Backup
