// Tests of running a sub-command as an activity and following it to its end.
#include "enterprise/nrv/common/command_execute.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit_handle.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "platform/host_services_control.h"
#include "platform/message_processor_standin.h"
#include "platform/operational_context_standin.h"
#include "tests/enterprise/common/runtime/listen_test_support.h"
#include "tests/enterprise/nrv/common/zero_code_error.h"
#include "tests/support/error_matchers.h"

namespace {

using PlatformStandin::StoredActivitiesStandin;
using TestSupport::HasCode;
using TestSupport::IsSuccess;

constexpr std::chrono::seconds kPatience(20);

Common::Guid ChildId() {
  Common::Guid id;
  id.Parse("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
  return id;
}

Common::Error Failure(uint32_t code) { return Common::Error(code, u"failure", COMMON_ERROR_LOCATION()); }

std::string Printed(const std::shared_ptr<const Lyx::View::Unit>& unit) {
  return unit == nullptr ? "null" : ConvertToUtf8(Lyx::Util::ToString(*unit));
}

// The test's operational context is the process's while the fixture lives; a started child is
// stored in the store stand-in and plays the fixture's script.
class SyncExecuteCommandTest : public ::testing::Test {
 protected:
  SyncExecuteCommandTest() {
    PlatformStandin::SetOperationalContext(&context_);
    store_.activities.Connect(processor_);
  }
  ~SyncExecuteCommandTest() override {
    store_.activities.WaitPlayed();
    PlatformStandin::SetOperationalContextPresent(true);
    PlatformStandin::SetOperationalContext(nullptr);
  }

  // Starts answer `answer` and, unless it is a failure, store the child and play `script` for
  // its store key.
  void StartWith(Common::Error answer, std::function<std::vector<StoredActivitiesStandin::Step>(uint64_t)> script) {
    processor_.SetStartHook([this, answer, script](const Vum::CommandActivityRequest&, Common::Guid& id) {
      id = ChildId();
      if (answer.IsFailure()) return answer;
      const uint64_t key = store_.activities.Add(ChildId(), 0);
      store_.activities.Play(script(key));
      return answer;
    });
  }
  // Returns once the replica's reads wait for news.
  StoredActivitiesStandin::Step UntilListening() {
    return [this](StoredActivitiesStandin&) {
      const auto deadline = std::chrono::steady_clock::now() + kPatience;
      while (std::chrono::steady_clock::now() < deadline &&
             !store_.post_office.WaitForWaitingReads(2, std::chrono::milliseconds(1))) {
      }
    };
  }
  StoredActivitiesStandin::Step UntilContextProgress(uint32_t current) {
    return [this, current](StoredActivitiesStandin&) {
      const auto deadline = std::chrono::steady_clock::now() + kPatience;
      while (std::chrono::steady_clock::now() < deadline) {
        const auto calls = context_.Progresses();
        if (!calls.empty() && calls.back().current == current) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    };
  }
  std::vector<StoredActivitiesStandin::Step> Completes(uint64_t key, Common::Error completion) {
    return {UntilListening(), [key](StoredActivitiesStandin& a) { a.Start(key); },
            [key, completion](StoredActivitiesStandin& a) { a.Complete(key, nullptr, completion); }};
  }

  Vum::CommandActivityRequest Request() {
    Vum::CommandActivityRequest request;
    request.CommandId = ChildId();
    Lyx::Unit environment(Lyx::kNewCompositeRoot);
    environment["Own"].Set(ListenTest::Factory().CreateString(u"mine"));
    request.Environment = environment.GetShared();
    return request;
  }

  Common::Error Execute(const Vum::CommandActivityRequest& request, Common::Guid& id) {
    return NRV::SyncExecuteCommandImpl(request, processor_, store_.post_office, ListenTest::Factory(), id);
  }

  PlatformStandin::OperationalContextStandin context_;
  ListenTest::Store store_{false};
  PlatformStandin::MessageProcessorStandin processor_;
};

TEST_F(SyncExecuteCommandTest, TheChildsProgressReachesTheContextUntilItCompletes) {
  StartWith(Common::Error(), [this](uint64_t key) {
    return std::vector<StoredActivitiesStandin::Step>{
        UntilListening(), [key](StoredActivitiesStandin& a) { a.Start(key); },
        [key](StoredActivitiesStandin& a) { a.SetProgress(key, 50, 100); }, UntilContextProgress(50),
        [key](StoredActivitiesStandin& a) { a.Complete(key, nullptr, Common::Error()); }};
  });
  Common::Guid id;
  EXPECT_THAT(Execute(Request(), id), IsSuccess());
  EXPECT_EQ(id, ChildId());
  const auto calls = context_.Progresses();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().current, 50u);
  EXPECT_EQ(calls.back().total, 100u);
}

TEST_F(SyncExecuteCommandTest, TheChildsFailureIsTheResult) {
  StartWith(Common::Error(), [this](uint64_t key) { return Completes(key, Failure(0x00A10051)); });
  EXPECT_THAT(NRV::SyncExecuteCommand(Request(), processor_, store_.post_office, ListenTest::Factory()),
              HasCode(0x00A10051u));
}

TEST_F(SyncExecuteCommandTest, AStartFailureIsReturnedAndNothingFollowed) {
  StartWith(Failure(0x00A10052), nullptr);
  Common::Guid id;
  EXPECT_THAT(Execute(Request(), id), HasCode(0x00A10052u));
  EXPECT_EQ(context_.SetHandlerCount(), 0u);
  EXPECT_EQ(store_.post_office.WaitingReads(), 0u);
}

TEST_F(SyncExecuteCommandTest, AStartErrorOfCodeZeroIsFollowed) {
  StartWith(NrvTest::ZeroCodeError(),
            [this](uint64_t key) { return Completes(key, Failure(0x00A10053)); });
  Common::Guid id;
  EXPECT_THAT(Execute(Request(), id), HasCode(0x00A10053u));
}

TEST_F(SyncExecuteCommandTest, TheContextsValuesAreLaidOverTheSentEnvironment) {
  context_.SetStringMap({{"OperationMode", u"silent"}, {"Own", u"context's"}});
  StartWith(Common::Error(), [this](uint64_t key) { return Completes(key, Common::Error()); });
  const Vum::CommandActivityRequest request = Request();
  Common::Guid id;
  EXPECT_THAT(Execute(request, id), IsSuccess());
  const auto sent = processor_.StartRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Printed(sent[0].Environment),
            " Root (Composite)\n"
            "   [StringMap (NIL)]\n"
            "   OperationMode (Common::String) = silent\n"
            "   Own (Common::String) = context's\n");
  EXPECT_EQ(sent[0].CommandId, ChildId());
  // The caller's request is as it was.
  EXPECT_EQ(Printed(request.Environment), " Root (Composite)\n   Own (Common::String) = mine\n");
  EXPECT_EQ(context_.StringMapRequests(), 1u);
}

TEST_F(SyncExecuteCommandTest, WithoutAContextOrItsValuesTheEnvironmentIsSentUnchanged) {
  const Vum::CommandActivityRequest request = Request();
  const Vum::CommandActivityRequest without_values = NRV::OverlayOperationalContext(request, ListenTest::Factory());
  EXPECT_EQ(without_values.Environment, request.Environment);
  EXPECT_EQ(context_.StringMapRequests(), 1u);

  context_.SetStringMap({{"OperationMode", u"silent"}});
  PlatformStandin::SetOperationalContextPresent(false);
  const Vum::CommandActivityRequest without_context = NRV::OverlayOperationalContext(request, ListenTest::Factory());
  EXPECT_EQ(without_context.Environment, request.Environment);
  EXPECT_EQ(Printed(without_context.Environment), " Root (Composite)\n   Own (Common::String) = mine\n");
  EXPECT_EQ(context_.StringMapRequests(), 1u);
}

}  // namespace
