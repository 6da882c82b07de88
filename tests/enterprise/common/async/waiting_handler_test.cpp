#include "enterprise/common/async/waiting_handler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "enterprise/common/async/adaptors.h"
#include "enterprise/common/async/job_control.h"
#include "enterprise/common/async/service.h"
#include "enterprise/common/async/synchronization_callback.h"
#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using AsyncTest::ScopedServiceMode;
using PlatformStandin::AsyncServiceMode;
using TestSupport::HasCode;

// Records the jobs it is asked with.
class RecordingCallback final : public Async::ScopedSynchronizationCallback {
 public:
  bool Synchronize(Async::Job* job) override {
    jobs.push_back(job);
    return false;
  }
  std::vector<Async::Job*> jobs;
};

TEST(WaitingHandler, CompletedBeforeWaitStillAsksTheCallbacksFirst) {
  for (const bool service : {false, true}) {
    SCOPED_TRACE(service ? "with service" : "without service");
    ScopedServiceMode mode(AsyncServiceMode::kManual, service);
    RecordingCallback callback;
    Async::WaitingHandler waiter(true);
    waiter.Completed(Common::Error(0x00AB0700, COMMON_ERROR_LOCATION()));
    AsyncTest::ScriptedJob job;
    EXPECT_THAT(waiter.Wait(&job), HasCode(0x00AB0700));
    EXPECT_EQ(callback.jobs, (std::vector<Async::Job*>{&job}));
  }
}

TEST(WaitingHandler, ManualResetReleasesEveryWait) {
  Async::WaitingHandler waiter(false);
  waiter.Completed(Common::Error(0x00AB0701, COMMON_ERROR_LOCATION()));
  EXPECT_THAT(waiter.Wait(nullptr), HasCode(0x00AB0701));
  EXPECT_THAT(waiter.Wait(nullptr), HasCode(0x00AB0701));
}

TEST(WaitingHandler, SynchronizerWaitsWithItsJob) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, false);
  RecordingCallback callback;
  Async::Synchronizer synchronizer;
  auto job = std::make_shared<AsyncTest::ScriptedJob>();
  std::thread worker([&] { synchronizer.Completed(Common::Error(0x00AB0702, COMMON_ERROR_LOCATION())); });
  EXPECT_THAT(synchronizer.Wait(job), HasCode(0x00AB0702));
  worker.join();
  EXPECT_EQ(callback.jobs, (std::vector<Async::Job*>{job.get()}));
}

// The usual synchronous call, with the run completed by a service worker: the job control and
// the waiting handler are freed as soon as Wait returns, while the worker may still be inside
// their Completed (ASan, TSan).
TEST(WaitingHandlerConcurrency, FreedAsWaitReturnsWhileTheWorkerFinishes) {
  ScopedServiceMode mode(AsyncServiceMode::kThreaded, true, 2);
  Async::Service* service = Async::GetServiceInstance();
  class Work final : public Async::Work {
   public:
    Common::Error Run() override { return Common::Error(0x00AB0703, COMMON_ERROR_LOCATION()); }
    void Interrupt() override {}
  };
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  int rounds = 0;
  while (std::chrono::steady_clock::now() < end) {
    auto work = std::make_unique<Work>();
    auto control = std::make_unique<Async::JobControl>();
    auto waiter = std::make_unique<Async::WaitingHandler>(true);
    auto execute = [&](Async::ActionHandler& handler) { return service->Execute(*work, handler); };
    Async::ActionRefAdaptor<decltype(execute)> action(execute);
    control->Perform(action, *waiter, nullptr);
    const Common::Error result = waiter->Wait(nullptr);
    waiter.reset();
    control.reset();
    work.reset();
    ASSERT_THAT(result, HasCode(0x00AB0703));
    ++rounds;
  }
  PlatformStandin::WaitAsyncIdle();
  EXPECT_GT(rounds, 0);
}

}  // namespace
