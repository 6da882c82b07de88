#include "enterprise/common/runtime/activity_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "enterprise/common/async/base_job.h"

namespace {

class CountingJob final : public Async::BaseJob {
 public:
  void Cancel() override { cancels.fetch_add(1); }
  std::atomic<int> cancels{0};
};

TEST(AsyncHandle, ReleasingTheHandleCancelsTheJobOnce) {
  auto job = std::make_shared<CountingJob>();
  {
    auto handle = std::make_shared<Runtime::AsyncHandle>(job);
    auto second = handle;
    handle.reset();
    EXPECT_EQ(job->cancels.load(), 0);
  }
  EXPECT_EQ(job->cancels.load(), 1);
  Runtime::AsyncHandle empty(nullptr);  // nothing to cancel
}

}  // namespace
