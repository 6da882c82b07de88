#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "enterprise/common/vum/command/command_activity.h"
#include "tests/enterprise/common/vum/command/sub_command_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using CommandTest::ScriptedCommand;
using SubCommandTest::Factory;
using SubCommandTest::Id;
using SubCommandTest::SubHost;
using SubCommandTest::TestFactory;
using TestSupport::HasCode;

constexpr const char* kChildIdText = "3B0C51E2-7A44-4D0B-9E61-2F5C7D8A9B10";

// A command keeps starting children through the facade until it is cancelled from another
// thread. The cancel takes the listed children and cancels each once; only the child being
// started while the cancel ran can be missed, and it is the last one.
TEST(SubCommandConcurrency, EveryListedChildIsCancelledOnceAndItsRunEnds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  int rounds = 0;
  while (rounds < 3 || (std::chrono::steady_clock::now() < deadline && rounds < 40)) {
    SCOPED_TRACE(rounds);
    const size_t wanted = 1 + static_cast<size_t>(rounds % 6);
    ++rounds;
    SubHost host;
    host.factories.Add(std::make_shared<TestFactory>(Id(kChildIdText), 0, u"Business",
                                                     [] { return SubCommandTest::MakeRunUntilCancelled(); }));
    const std::unique_ptr<Lyx::Construction::Unit> argument = Factory().CreateComposite();
    std::vector<std::unique_ptr<Runtime::ActivityClient>> clients;
    ScriptedCommand parent;
    parent.body = [&](Vum::ActivityContext&) {
      // Bounded, so that a cancel that never arrives ends the round too.
      while (!parent.IsCancelled() && clients.size() < 500) {
        clients.push_back(Vum::StartCommandActivity(parent, Id(kChildIdText), *argument, nullptr));
      }
      return Common::Error();
    };
    std::thread canceller([&] {
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (host.facade.Children().size() < wanted && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::yield();
      }
      host.context.Cancel(u"operator");
    });
    (void)parent.Execute(host.context);
    canceller.join();
    ASSERT_TRUE(parent.IsCancelled());

    const std::vector<std::shared_ptr<PlatformStandin::FacadeChild>> children = host.facade.Children();
    ASSERT_EQ(children.size(), clients.size());
    ASSERT_GE(children.size(), wanted);
    for (size_t i = 0; i + 1 < children.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(children[i]->CancelRequests(), 1);
      EXPECT_THAT(children[i]->WaitDone(), HasCode(0x0135005Eu));
    }
    const std::shared_ptr<PlatformStandin::FacadeChild>& last = children.back();
    EXPECT_LE(last->CancelRequests(), 1);
    if (last->CancelRequests() == 0) clients.back()->Cancel();
    EXPECT_THAT(last->WaitDone(), HasCode(0x0135005Eu));
    EXPECT_EQ(last->CancelRequests(), 1);
  }
}

}  // namespace
