// Something whose run can be ended from any thread.
#pragma once
#include "core/common/error.h"
#include "core/common/non_copyable.h"

namespace Vum {

class Cancelable : private Common::NonCopyable {
 public:
  Cancelable() = default;
  virtual ~Cancelable() = default;

  // Ends the run with `reason`; any thread.
  virtual void Cancel(const Common::Error& reason) = 0;
};

}  // namespace Vum
