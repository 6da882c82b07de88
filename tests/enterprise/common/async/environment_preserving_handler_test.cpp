/*
 * Checks that a completion reaches its target in the environment that was current when the
 * preserving handler was created, whichever thread completes it. Labelled environments make this
 * visible: the target notes the current label before it signals that it is done. A second work on
 * the same worker then shows that the worker's own environment was restored. Without a service the
 * target is simply called.
 */
#include "enterprise/common/async/environment_preserving_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "enterprise/common/async/service.h"
#include "enterprise/common/async/thread_environment_scope.h"
#include "enterprise/common/async/waiting_handler.h"
#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using AsyncTest::ScopedServiceMode;
using PlatformStandin::AsyncServiceMode;
using PlatformStandin::CurrentEnvironmentLabel;

// Notes the environment in which it is completed.
class LabelRecorder final : public Async::ActionHandler {
 public:
  void Completed(const Common::Error& result) override {
    label = CurrentEnvironmentLabel();
    code = result.GetCode();
    // Last on purpose: whoever returns from Wait may read `label` and `code`, which are written by
    // then.
    done.Completed(result);
  }
  std::string label = "unset";
  uint32_t code = 1;
  Async::WaitingHandler done{true};
};

class NoWork final : public Async::Work {
 public:
  // Fails with a code of its own, so the test can tell that the work's result came through the
  // handler.
  Common::Error Run() override { return Common::Error(0x00AB0071, COMMON_ERROR_LOCATION()); }
  void Interrupt() override {}
};

TEST(EnvironmentPreservingHandlerConcurrency, CompletionOnAWorkerRunsInTheCreatorsEnvironment) {
  // A single worker, so that the second work runs on the thread that delivered the first
  // completion.
  ScopedServiceMode mode(AsyncServiceMode::kThreaded, true, 1);
  Async::Service* service = Async::GetServiceInstance();
  LabelRecorder target;
  std::unique_ptr<Async::EnvironmentPreservingHandler> handler;
  {
    // The scope ends before the work is posted; the label "creator" can then come only from what
    // the handler saved when it was made.
    Async::ThreadEnvironmentScope scope(&service->GetEnvironmentProvider(),
                                        PlatformStandin::MakeLabelledEnvironment("creator"));
    handler = std::make_unique<Async::EnvironmentPreservingHandler>(target);
  }
  NoWork work;
  std::string worker_label_after = "unset";
  // A local class cannot use the test's variables directly, so the label is passed in by
  // reference.
  class After final : public Async::Work {
   public:
    explicit After(std::string& label) : label_(label) {}
    Common::Error Run() override {
      label_ = CurrentEnvironmentLabel();
      return Common::Error();
    }
    void Interrupt() override {}

   private:
    std::string& label_;
  } after(worker_label_after);
  Async::WaitingHandler after_done(true);
  std::shared_ptr<Async::Job> job = service->Execute(work, *handler);
  EXPECT_THAT(target.done.Wait(nullptr), TestSupport::HasCode(0x00AB0071));
  EXPECT_EQ(target.label, "creator");
  // Posted only after the first completion has arrived, so it looks at the worker after the switch
  // of environments.
  std::shared_ptr<Async::Job> second = service->Execute(after, after_done);
  after_done.Wait(nullptr);
  EXPECT_EQ(worker_label_after, "");  // the worker is back in its own environment
  // The works and handlers are locals; the worker must be done with them before they go.
  PlatformStandin::WaitAsyncIdle();
}

TEST(EnvironmentPreservingHandler, WithoutServiceCallsTheTargetDirectly) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, false);
  LabelRecorder target;
  Async::EnvironmentPreservingHandler handler(target);
  handler.Completed(Common::Error(0x00AB0072, COMMON_ERROR_LOCATION()));
  EXPECT_EQ(target.code, 0x00AB0072u);
  // The empty label replaces "unset", so the target was called, and in no labelled environment.
  EXPECT_EQ(target.label, "");
}

}  // namespace
