#include "enterprise/common/runtime/activity_client.h"

namespace Runtime {

AsyncHandle::~AsyncHandle() {
  if (job_) job_->Cancel();
}

}  // namespace Runtime
