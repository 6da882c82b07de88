// The event-handler chain over an addon module loaded beside the module code, as the host
// loads one: its factory is found through the host's loader and its handlers get the events.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_plan.h"
#include "enterprise/nrv/common/command_with_event_handler_base.h"
#include "enterprise/nrv/common/event_handler_factory.h"
#include "enterprise/nrv/common/operation_result.h"
#include "enterprise/nrv/common/result_events.h"
#include "platform/event_handler_addon_control.h"
#include "tests/enterprise/nrv/common/service_command.h"
#include "tests/enterprise/nrv/common/test_addons.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"
#include "tests/support/peer_module.h"

namespace {

using TestSupport::IsSuccess;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

NRV::ArchiveEventInfo Event(const char16_t* uri) {
  NRV::ArchiveEventInfo event;
  event.Uri = uri;
  event.ArchiveCredentials = {u"au", u"ap"};
  event.LocationCredentials = {u"lu", u"lp"};
  event.Attributes = {{"StreamPath", u"/s"}};
  return event;
}

// The peer module and one test addon of another kind, loaded for each test.
class EventHandlerAddonModuleTest : public ::testing::Test {
 protected:
  EventHandlerAddonModuleTest() : peer_(EVENT_HANDLER_ADDON_PATH) {
    other_ = &addons_.Load(false, nullptr);
    control_ = static_cast<PlatformStandin::EventHandlerAddonControl*>(
        peer_.Find("PN15PlatformStandin24EventHandlerAddonControlE"));
  }

  NrvTest::LoadedAddons addons_;
  TestSupport::PeerModule peer_;
  NrvTest::TestAddon* other_ = nullptr;
  PlatformStandin::EventHandlerAddonControl* control_ = nullptr;
  NrvTest::ServiceHost host_;
};

TEST_F(EventHandlerAddonModuleTest, TheCommandRecordsWithoutCredentialsAndTheAddonGetsThem) {
  ASSERT_NE(control_, nullptr);
  NrvTest::ServiceCommand<NRV::CommandWithEventHandlerBase> command(true);
  NRV::ArchiveEvents recorded;
  command.body = [&] {
    command.GetEventHandler()->SliceCreated(Event(u"file:/b/"));
    const std::unique_ptr<Lyx::Construction::Unit> unit = command.ComposeCommandResult();
    recorded = NRV::OperationResult(Lyx::PlainObjectData(Lyx::Util::Copy(*unit, Factory()), Factory()))
                   .GetOperationResult();
  };
  EXPECT_THAT(command.Execute(host_.context), IsSuccess());
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].second.ArchiveCredentials.Password, u"");
  EXPECT_EQ(recorded[0].second.LocationCredentials.UserName, u"");
  EXPECT_THAT(control_->Records(), testing::ElementsAre("SliceCreated /b/ au:ap lu:lp StreamPath=/s", "Finalize"));
  EXPECT_EQ(control_->FactoryCalls(), 1u);
  EXPECT_EQ(other_->asked, 0);
}

TEST_F(EventHandlerAddonModuleTest, AThrowingFinalizeOfTheAddonStillGivesTheResult) {
  ASSERT_NE(control_, nullptr);
  control_->FailOn("Finalize", 0x00A10061);
  TestSupport::LogCapture capture(3);
  NrvTest::ServiceCommand<NRV::CommandWithEventHandlerBase> command(true);
  size_t events = 0;
  command.body = [&] {
    command.GetEventHandler()->ArchiveCreated(Event(u"file:/b/"));
    const std::unique_ptr<Lyx::Construction::Unit> unit = command.ComposeCommandResult();
    events = NRV::OperationResult(Lyx::PlainObjectData(Lyx::Util::Copy(*unit, Factory()), Factory()))
                 .GetOperationResult()
                 .size();
  };
  EXPECT_THAT(command.Execute(host_.context), IsSuccess());
  EXPECT_EQ(events, 1u);
  bool logged = false;
  for (const std::string& line : capture.Lines()) {
    if (line.rfind("3 ", 0) == 0 &&
        line.find("EventHandler finalization failed: Error 0xa10061: The event handler addon failed in Finalize.") !=
            std::string::npos) {
      logged = true;
    }
  }
  EXPECT_TRUE(logged);
}

TEST_F(EventHandlerAddonModuleTest, AnEmptyAddonHandlerContributesNothing) {
  ASSERT_NE(control_, nullptr);
  control_->SetEmpty(true);
  PlatformStandin::ServiceProviderStandin services;
  const std::shared_ptr<NRV::EventHandler> group =
      NRV::CreateEventHandlerFactoryOverAddons()->CreateEventHandler(services);
  group->SliceCreated(Event(u"file:/b/"));
  EXPECT_EQ(control_->FactoryCalls(), 1u);
  EXPECT_TRUE(control_->Records().empty());
}

TEST_F(EventHandlerAddonModuleTest, ForwardedEventsReachTheAddonStamped) {
  ASSERT_NE(control_, nullptr);
  Vesk::Dto::BackupPlan plan;
  plan.ID.Parse("6F9619FF-8B86-D011-B42D-00C04FC964FF");
  plan.OwnerID.Parse("A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90");
  NRV::ForwardResultEvents({{u"SliceCreated", Event(u"file:/b/")}}, plan, host_.context, {}, {u"lu2", u"lp2"});
  EXPECT_THAT(control_->Records(),
              testing::ElementsAre("SliceCreated file:/b/ au:ap lu2:lp2 BackupPlanID=6F9619FF-8B86-D011-B42D-"
                                   "00C04FC964FF EffectiveProfileID=A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90 "
                                   "StreamPath=/s",
                                   "Finalize"));
}

}  // namespace
