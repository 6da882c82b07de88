// The error a new error unit holds.
#include "enterprise/common/lyx/detail/error_value_copy.h"

#include <cstdint>
#include <memory>

namespace Lyx::Detail {

Common::Error CopyErrorValue(const Common::Error& error) {
  const uint32_t success_code = Common::Success.GetCode();
  if (error.GetHead() != nullptr && error.GetHead()->code == success_code) return error;
  // A missing chain reads as success only if that code is 0.
  if (error.GetHead() == nullptr && success_code == 0) return Common::Error();
  uint32_t size = 0;
  // Reading back from bytes gives the result a chain of its own; Serialize must run first because
  // it sets size.
  const std::unique_ptr<uint8_t[]> bytes = error.Serialize(size);
  return Common::Error::Deserialize(bytes.get(), size);
}

}  // namespace Lyx::Detail
