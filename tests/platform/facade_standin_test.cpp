#include "platform/facade_standin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/lyx/unit_value_getter.h"
#include "tests/enterprise/common/vum/command/sub_command_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using CommandTest::Failure;
using CommandTest::ScriptedCommand;
using SubCommandTest::Factory;
using SubCommandTest::Id;
using SubCommandTest::TestFactory;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;

constexpr const char* kChildIdText = "3B0C51E2-7A44-4D0B-9E61-2F5C7D8A9B10";

// Notices as texts, locked: they arrive on the child's thread.
class Notices final : public Runtime::NullActivityListener {
 public:
  void OnProgress(const Common::Guid&, const Lyx::View::Unit& unit) override {
    Add("progress " + std::to_string(Lyx::Util::GetValue<unsigned int>(unit)));
  }
  void OnBottleneck(const Common::Guid&, const Lyx::View::Unit&) override { Add("bottleneck"); }
  void OnResult(const Common::Guid&, const Lyx::View::Unit&) override { Add("result"); }
  void OnCompletionResult(const Common::Guid&, const Lyx::View::Unit& unit) override {
    Add("completion " + std::to_string(Lyx::Util::GetValue<Common::Error>(unit)->GetCode()));
  }
  void OnCompleted(const Common::Guid&) override { Add("completed"); }
  std::vector<std::string> Get() const {
    std::lock_guard<std::mutex> hold(lock_);
    return notices_;
  }
  bool WaitFor(size_t count) const {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Get().size() < count) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

 private:
  void Add(std::string notice) {
    std::lock_guard<std::mutex> hold(lock_);
    notices_.push_back(std::move(notice));
  }
  mutable std::mutex lock_;
  std::vector<std::string> notices_;
};

struct FacadeStandin : ::testing::Test {
  FacadeStandin() : facade(factories, &host.services) {}

  // A child that sets progress `step` each time the test raises `gate` to it, then ends.
  void AddSteppingChild(int steps) {
    factories.Add(std::make_shared<TestFactory>(Id(kChildIdText), 0, u"Business", [this, steps] {
      auto command = std::make_unique<ScriptedCommand>();
      command->body = [this, steps](Vum::ActivityContext& context) {
        for (int step = 1; step <= steps; ++step) {
          while (gate.load() < step) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          context.SetProgress(*Factory().CreateDWord(static_cast<unsigned int>(step)));
        }
        context.SetBottleneck(*Factory().CreateComposite());
        context.SetResult(*Factory().CreateDWord(7));
        return Common::Error();
      };
      return command;
    }));
  }

  Vum::CommandActivityRequest Request() const {
    Vum::CommandActivityRequest request;
    request.CommandId = Id(kChildIdText);
    request.Argument = std::shared_ptr<const Lyx::View::Unit>(Factory().CreateComposite());
    return request;
  }

  CommandTest::Host host;
  PlatformStandin::CommandFactoriesStandin factories;
  std::atomic<int> gate{0};
  PlatformStandin::FacadeStandin facade;
};

TEST_F(FacadeStandin, ListeningLastsWhileTheHandleIsHeld) {
  AddSteppingChild(2);
  std::unique_ptr<Runtime::ActivityClient> client = facade.StartActivity(Request());
  auto kept = std::make_shared<Notices>();
  auto dropped = std::make_shared<Notices>();
  std::shared_ptr<Runtime::AsyncHandle> kept_handle =
      client->Listen(kept, Runtime::kListenState | Runtime::kListenProgress);
  std::shared_ptr<Runtime::AsyncHandle> dropped_handle = client->Listen(dropped, Runtime::kListenProgress);
  ASSERT_NE(kept_handle, nullptr);
  ASSERT_NE(dropped_handle, nullptr);
  gate = 1;
  ASSERT_TRUE(dropped->WaitFor(1));
  dropped_handle.reset();
  gate = 2;
  EXPECT_THAT(facade.Children()[0]->WaitDone(), TestSupport::IsSuccess());
  EXPECT_EQ(Lyx::Util::GetValue<unsigned int>(client->GetResult()), 7u);
  // The end's notices follow the end itself.
  ASSERT_TRUE(kept->WaitFor(6));
  EXPECT_THAT(kept->Get(), ::testing::ElementsAre("progress 1", "progress 2", "bottleneck", "result", "completion 0",
                                                  "completed"));
  EXPECT_THAT(dropped->Get(), ::testing::ElementsAre("progress 1"));
  // Once done: the last notices at once, by the flags, and no handle.
  auto late = std::make_shared<Notices>();
  EXPECT_EQ(client->Listen(late, Runtime::kListenProgress), nullptr);
  EXPECT_THAT(late->Get(), ::testing::ElementsAre("progress 2"));
  auto late_state = std::make_shared<Notices>();
  EXPECT_EQ(client->Listen(late_state, Runtime::kListenState), nullptr);
  EXPECT_THAT(late_state->Get(), ::testing::ElementsAre("bottleneck", "result", "completion 0", "completed"));
}

TEST_F(FacadeStandin, RecordMakerReportsTheActivityFirst) {
  AddSteppingChild(0);
  std::vector<Common::Guid> reported;
  facade.SetRecordMaker([&](Runtime::ActivityListener&, const Common::Guid& id) { reported.push_back(id); });
  std::unique_ptr<Runtime::ActivityClient> client = facade.StartActivity(Request());
  (void)facade.Children()[0]->WaitDone();
  EXPECT_EQ(client->Listen(std::make_shared<Notices>(), 0), nullptr);
  EXPECT_THAT(reported, ::testing::ElementsAre(client->GetActivityId()));
}

TEST_F(FacadeStandin, RefusedStartsThrowAndAreRecorded) {
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)facade.StartActivity(Request()); }), HasCode(0xE0000004u));
  factories.Add(std::make_shared<TestFactory>(Id(kChildIdText), 0, u"Business",
                                              []() -> std::unique_ptr<Vum::Command> { throw Failure(0x00770007u); }));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)facade.StartActivity(Request()); }), HasCode(0x01350015u));
  EXPECT_EQ(facade.Requests().size(), 2u);
  EXPECT_TRUE(facade.Children().empty());
}

TEST_F(FacadeStandin, FailedChildThrowsFromGetResult) {
  factories.Add(std::make_shared<TestFactory>(Id(kChildIdText), 0, u"Business", [] {
    auto command = std::make_unique<ScriptedCommand>();
    command->body = [](Vum::ActivityContext&) { return Failure(0x00770008u); };
    return command;
  }));
  std::unique_ptr<Runtime::ActivityClient> client = facade.StartActivity(Request());
  const Common::Error thrown = ExpectThrows<Common::Error>([&] { client->GetResult(); });
  EXPECT_THAT(thrown, HasCode(0x01350016u));
  EXPECT_THAT(thrown.GetReason(), HasCode(0x00770008u));
}

}  // namespace
