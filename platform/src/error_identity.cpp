// The run-time identity of the error type: its one virtual operation is defined here, so its
// type information and virtual table live in the host and are shared by every module.
#include "core/common/error.h"

namespace Common {

void Error::DummyVirtualMethod() {}

}  // namespace Common
