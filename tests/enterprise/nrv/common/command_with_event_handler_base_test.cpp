// Tests of the command base that records archive events and composes the command's result.
#include "enterprise/nrv/common/command_with_event_handler_base.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_handle.h"
#include "enterprise/nrv/common/operation_result.h"
#include "enterprise/nrv/common/overriding_event_handler.h"
#include "tests/enterprise/nrv/common/recording_event_handler.h"
#include "tests/enterprise/nrv/common/service_command.h"
#include "tests/enterprise/nrv/common/test_addons.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"

namespace {

using TestSupport::Deliver;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using TestSupport::kOperations;
using TestSupport::RecordingEventHandler;

using Command = NrvTest::ServiceCommand<NRV::CommandWithEventHandlerBase>;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

Common::Error Failure(uint32_t code, const char* text = "failure") {
  return Common::Error(code, text, COMMON_ERROR_LOCATION());
}

NRV::ArchiveEventInfo Event(const Common::String& uri) {
  NRV::ArchiveEventInfo event;
  event.Uri = uri;
  event.ArchiveCredentials = {u"au", u"ap"};
  event.LocationCredentials = {u"lu", u"lp"};
  event.Attributes = {{"StreamPath", u"/s"}};
  return event;
}

NRV::ArchiveEvents ResultEvents(const std::unique_ptr<Lyx::Construction::Unit>& unit) {
  EXPECT_NE(unit, nullptr);
  if (unit == nullptr) return {};
  const NRV::OperationResult result(Lyx::PlainObjectData(Lyx::Util::Copy(*unit, Factory()), Factory()));
  return result.GetOperationResult();
}

// "level text" of the lines on "nrv", without the description's further lines.
std::vector<std::string> NrvLines(const TestSupport::LogCapture& capture) {
  std::vector<std::string> texts;
  for (const std::string& line : capture.Lines()) {
    const size_t bar = line.find(" | ");
    if (line.find(" nrv ") == std::string::npos || bar == std::string::npos) continue;
    const std::string text = line.substr(bar + 3);
    if (text.rfind("| ", 0) == 0) continue;
    texts.push_back(line.substr(0, 2) + text);
  }
  return texts;
}

class CommandWithEventHandlerBaseTest : public ::testing::Test {
 protected:
  // Runs `body` inside Execute of a command built with `with_addons`.
  void Run(bool with_addons, const std::function<void(Command&)>& body) {
    Command command(with_addons);
    command.body = [&] { body(command); };
    EXPECT_THAT(command.Execute(host_.context), IsSuccess());
  }

  NrvTest::ServiceHost host_;
  NrvTest::LoadedAddons addons_;
};

TEST_F(CommandWithEventHandlerBaseTest, ARunWithoutEventsGivesAnEmptyList) {
  Run(false, [](Command& command) {
    const std::unique_ptr<Lyx::Construction::Unit> unit = command.ComposeCommandResult();
    const NRV::OperationResult result(Lyx::PlainObjectData(Lyx::Util::Copy(*unit, Factory()), Factory()));
    EXPECT_TRUE(result.HasOperationResult());
    EXPECT_TRUE(result.GetOperationResult().empty());
  });
}

TEST_F(CommandWithEventHandlerBaseTest, FiftyEventsAreRecordedAndEachLaterOneIsDroppedWithALine) {
  TestSupport::LogCapture capture(1);
  Run(false, [](Command& command) {
    const std::shared_ptr<NRV::EventHandler> handler = command.GetEventHandler();
    for (int i = 0; i < 52; ++i) {
      const Common::String uri = u"file:/b/" + Common::MakeU16String(std::to_string(i).c_str());
      Deliver(*handler, kOperations[i % kOperations.size()], Event(uri));
    }
    const NRV::ArchiveEvents events = ResultEvents(command.ComposeCommandResult());
    ASSERT_EQ(events.size(), 50u);
    EXPECT_EQ(events[0].first, u"ArchiveCreated");
    EXPECT_EQ(events[49].first, u"SliceMetaUpdated");
    EXPECT_EQ(events[49].second.Uri, u"file:/b/49");
  });
  const std::string line = "2 Too much nrv events (50) for one command!!! Command result will be cropped!";
  EXPECT_THAT(NrvLines(capture), testing::ElementsAre(line, line));
}

TEST_F(CommandWithEventHandlerBaseTest, RecordedEventsHoldNoCredentialsWithoutAddons) {
  Run(false, [](Command& command) {
    command.GetEventHandler()->SliceCreated(Event(u"yuq:/A/B/C"));
    const NRV::ArchiveEvents events = ResultEvents(command.ComposeCommandResult());
    ASSERT_EQ(events.size(), 1u);
    // Without addon handlers nothing is stamped or resolved.
    EXPECT_EQ(events[0].second.Uri, u"yuq:/A/B/C");
    EXPECT_EQ(events[0].second.Attributes, (NRV::EventAttributes{{"StreamPath", u"/s"}}));
    EXPECT_EQ(events[0].second.ArchiveCredentials.UserName, u"");
    EXPECT_EQ(events[0].second.ArchiveCredentials.Password, u"");
    EXPECT_EQ(events[0].second.LocationCredentials.UserName, u"");
    EXPECT_EQ(events[0].second.LocationCredentials.Password, u"");
  });
}

// An addon handler that leaves the walk with another exception: the monitor before it has the
// event already.
class AddonHandler final : public RecordingEventHandler {
 public:
  void SliceCreated(const NRV::ArchiveEventInfo& event) override {
    RecordingEventHandler::SliceCreated(event);
    if (throw_other) throw std::runtime_error("addon trouble");
  }
  void Finalize(AppBackup::SelfCanceller& canceller) override {
    RecordingEventHandler::Finalize(canceller);
    if (fail_finalize) throw Failure(0x00A10021, "cannot finalize");
  }
  bool throw_other = false;
  bool fail_finalize = false;
};

TEST_F(CommandWithEventHandlerBaseTest, WithAddonsAnEventIsStampedResolvedRecordedThenSeenByTheAddon) {
  auto addon_handler = std::make_shared<AddonHandler>();
  addon_handler->throw_other = true;
  addons_.Load(true, addon_handler);
  Common::Guid plan_id;
  plan_id.Parse("6F9619FF-8B86-D011-B42D-00C04FC964FF");
  Lyx::Unit environment(Lyx::kNewCompositeRoot);
  environment["ProtectionPlanID"].Set(Factory().CreateGuid(plan_id));
  host_.context.SetEnvironment(environment.GetShared());
  host_.locations.AddLocation(u"yuq:/A/B/C", {Common::Guid(), u"host1",
                                              LocationManagement::LocationKind::NETWORK_SHARE_LOCATION,
                                              u"smb://fileserver/share/dir"});
  Run(true, [](Command& command) {
    EXPECT_THROW(command.GetEventHandler()->SliceCreated(Event(u"yuq:/A/B/C")), std::runtime_error);
    const NRV::ArchiveEvents events = ResultEvents(command.ComposeCommandResult());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].second.Uri, u"//fileserver/share/dir/#yuq:/A/B/C");
    EXPECT_EQ(events[0].second.Attributes,
              (NRV::EventAttributes{{"BackupPlanID", u"6F9619FF-8B86-D011-B42D-00C04FC964FF"}, {"StreamPath", u"/s"}}));
    EXPECT_EQ(events[0].second.ArchiveCredentials.Password, u"");
  });
  ASSERT_EQ(addon_handler->calls.size(), 1u);
  const NRV::ArchiveEventInfo& seen = addon_handler->calls[0].event;
  EXPECT_EQ(seen.Uri, u"//fileserver/share/dir/#yuq:/A/B/C");
  EXPECT_EQ(seen.Attributes.at("BackupPlanID"), u"6F9619FF-8B86-D011-B42D-00C04FC964FF");
  EXPECT_EQ(seen.ArchiveCredentials.UserName, u"au");
  EXPECT_EQ(seen.ArchiveCredentials.Password, u"ap");
  EXPECT_EQ(seen.LocationCredentials.UserName, u"lu");
  EXPECT_EQ(seen.LocationCredentials.Password, u"lp");
  EXPECT_EQ(addon_handler->finalized_with.size(), 1u);
}

TEST_F(CommandWithEventHandlerBaseTest, AFailingFinalizeIsLoggedAndTheResultComposedAgainOnASecondCall) {
  auto addon_handler = std::make_shared<AddonHandler>();
  addon_handler->fail_finalize = true;
  addons_.Load(true, addon_handler);
  TestSupport::LogCapture capture(1);
  Run(true, [](Command& command) {
    command.GetEventHandler()->ArchiveCreated(Event(u"file:/b/"));
    EXPECT_EQ(ResultEvents(command.ComposeCommandResult()).size(), 1u);
    EXPECT_EQ(ResultEvents(command.ComposeCommandResult()).size(), 1u);
  });
  EXPECT_EQ(addon_handler->finalized_with.size(), 2u);
  const std::vector<std::string> lines = NrvLines(capture);
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "3 EventHandler finalization failed: Error 0xa10021: cannot finalize"),
            2);
  EXPECT_EQ(host_.context.HandlerCount(), 0u);
}

TEST_F(CommandWithEventHandlerBaseTest, AFailingCancelScopeIsLoggedAndTheResultStillComposed) {
  auto addon_handler = std::make_shared<AddonHandler>();
  addons_.Load(true, addon_handler);
  TestSupport::LogCapture capture(3);
  Command command(true);
  command.body = [&] {
    command.GetEventHandler()->ArchiveCreated(Event(u"file:/b/"));
    host_.context.SetPushError(Failure(0x00A10022, "no scope"));
    EXPECT_EQ(ResultEvents(command.ComposeCommandResult()).size(), 1u);
    host_.context.SetPushError(Common::Error());
  };
  EXPECT_THAT(command.Execute(host_.context), IsSuccess());
  EXPECT_TRUE(addon_handler->finalized_with.empty());
  EXPECT_THAT(NrvLines(capture), testing::Contains("3 EventHandler finalization failed: Error 0xa10022: no scope"));
}

TEST_F(CommandWithEventHandlerBaseTest, TheLocationManagerIsCheckedWhateverTheFlag) {
  host_.services.Remove(154);
  for (const bool with_addons : {false, true}) {
    SCOPED_TRACE(with_addons);
    Run(with_addons, [](Command& command) {
      EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)command.GetEventHandler(); }), HasCode(0x00AC0002u));
      EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)command.ComposeCommandResult(); }), HasCode(0x00AC0002u));
    });
  }
  PlatformStandin::ComponentStandin other;
  host_.services.Register(154, &other);
  Run(false, [](Command& command) {
    EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)command.GetEventHandler(); }), HasCode(0x017E0019u));
  });
}

TEST_F(CommandWithEventHandlerBaseTest, AFailedAddonPartIsBuiltAgainAtTheNextCall) {
  auto addon_handler = std::make_shared<AddonHandler>();
  NrvTest::TestAddon& addon = addons_.Load(true, addon_handler);
  addon.failure = Failure(0x00A10023, "not yet");
  Run(true, [&](Command& command) {
    EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)command.GetEventHandler(); }), HasCode(0x00A10023u));
    addon.failure.reset();
    const std::shared_ptr<NRV::EventHandler> chain = command.GetEventHandler();
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(command.GetEventHandler(), chain);
    chain->SliceDeleted(Event(u"file:/b/"));
    EXPECT_EQ(ResultEvents(command.ComposeCommandResult()).size(), 1u);
  });
  EXPECT_EQ(addon.asked, 2);
  EXPECT_EQ(addon_handler->calls.size(), 1u);
}

}  // namespace
