// Tests of the backup context stamped on archive events from an activity's environment unit.
#include "enterprise/managers/vesk/workflow/backup_event_context.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "core/common/guid.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_handle.h"
#include "tests/enterprise/nrv/common/recording_event_handler.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextIs;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

Common::Guid GuidOf(const char* text) {
  Common::Guid guid;
  EXPECT_TRUE(guid.Parse(text)) << text;
  return guid;
}

// The plan's context reaches every event; a key the event has keeps its value.
TEST(MakeBackupEventHandler, StampsThePlansIdOwnerAndCatalogingFlag) {
  struct Case {
    const char* name;
    bool cataloging;
    const char* owner;
    NRV::EventAttributes expected;
  };
  const Case cases[] = {
      {"cataloging off", false, "A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90",
       {{"BackupPlanID", u"6F9619FF-8B86-D011-B42D-00C04FC964FF"},
        {"EffectiveProfileID", u"A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90"},
        {"StreamPath", u"/s"}}},
      {"cataloging on, null owner", true, "00000000-0000-0000-0000-000000000000",
       {{"BackupPlanID", u"6F9619FF-8B86-D011-B42D-00C04FC964FF"},
        {"EffectiveProfileID", u"00000000-0000-0000-0000-000000000000"},
        {"EnableCataloging", u"1"},
        {"StreamPath", u"/s"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vesk::Dto::BackupPlan plan;
    plan.ID = GuidOf("6f9619ff-8b86-d011-b42d-00c04fc964ff");
    plan.OwnerID = GuidOf(c.owner);
    plan.Options.BackupOptions.BackupCataloging.IsEnabled = c.cataloging;
    const auto target = std::make_shared<TestSupport::RecordingEventHandler>();
    const std::unique_ptr<NRV::EventHandler> handler = Vesk::Workflow::MakeBackupEventHandler(plan, target);
    NRV::ArchiveEventInfo event;
    event.Uri = u"/var/backup/";
    event.Attributes = {{"StreamPath", u"/s"}};
    for (const std::string& operation : TestSupport::kOperations) TestSupport::Deliver(*handler, operation, event);
    ASSERT_EQ(target->calls.size(), 5u);
    for (const auto& call : target->calls) EXPECT_EQ(call.event.Attributes, c.expected) << call.operation;
  }
  Vesk::Dto::BackupPlan plan;
  const auto target = std::make_shared<TestSupport::RecordingEventHandler>();
  NRV::ArchiveEventInfo event;
  event.Attributes = {{"BackupPlanID", u"the event's"}};
  Vesk::Workflow::MakeBackupEventHandler(plan, target)->ArchiveCreated(event);
  ASSERT_EQ(target->calls.size(), 1u);
  EXPECT_EQ(target->calls[0].event.Attributes.at("BackupPlanID"), u"the event's");
}

TEST(BuildEnableCatalogingMap, HoldsTheFlagOnlyWhenSet) {
  EXPECT_EQ(Vesk::Workflow::BuildEnableCatalogingMap(true), (NRV::EventAttributes{{"EnableCataloging", u"1"}}));
  EXPECT_TRUE(Vesk::Workflow::BuildEnableCatalogingMap(false).empty());
}

TEST(BuildEventContextFromUnit, TakesThePlanFromProtectionPlanIdAndTheProfile) {
  Lyx::Unit environment(Lyx::kNewCompositeRoot);
  environment["ProtectionPlanID"].Set(Factory().CreateGuid(GuidOf("6f9619ff-8b86-d011-b42d-00c04fc964ff")));
  environment["EffectiveProfileID"].Set(Factory().CreateGuid(Common::Guid()));
  // A property of that name is not where the plan comes from.
  environment["BackupPlanID"].Set(Factory().CreateGuid(GuidOf("11111111-2222-3333-4444-555555555555")));
  environment["EnableCataloging"].Set(Factory().CreateString(u"1"));
  EXPECT_EQ(Vesk::Workflow::BuildEventContextFromUnit(environment.GetUnit()),
            (NRV::EventAttributes{{"BackupPlanID", u"6F9619FF-8B86-D011-B42D-00C04FC964FF"},
                                  {"EffectiveProfileID", u"00000000-0000-0000-0000-000000000000"}}));
}

TEST(BuildEventContextFromUnit, EachPropertyCountsOnItsOwn) {
  Lyx::Unit profile_only(Lyx::kNewCompositeRoot);
  profile_only["EffectiveProfileID"].Set(Factory().CreateGuid(GuidOf("A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90")));
  EXPECT_EQ(Vesk::Workflow::BuildEventContextFromUnit(profile_only.GetUnit()),
            (NRV::EventAttributes{{"EffectiveProfileID", u"A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90"}}));

  Lyx::Unit neither(Lyx::kNewCompositeRoot);
  neither["BackupPlanID"].Set(Factory().CreateGuid(GuidOf("A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90")));
  EXPECT_TRUE(Vesk::Workflow::BuildEventContextFromUnit(neither.GetUnit()).empty());
}

TEST(BuildEventContextFromUnit, APlanIdThatIsTextThrowsTheConversionError) {
  Lyx::Unit environment(Lyx::kNewCompositeRoot);
  environment["ProtectionPlanID"].Set(Factory().CreateString(u"6F9619FF-8B86-D011-B42D-00C04FC964FF"));
  const Common::Error error =
      ExpectThrows<Common::Error>([&] { (void)Vesk::Workflow::BuildEventContextFromUnit(environment.GetUnit()); });
  EXPECT_THAT(error, HasCode(0xfa0018u));
  EXPECT_THAT(error, TextIs("Failed to convert unit at '.ProtectionPlanID'"));
}

TEST(MakeContextEventHandler, StampsTheContextWithoutReplacingTheEventsValues) {
  Lyx::Unit environment(Lyx::kNewCompositeRoot);
  environment["ProtectionPlanID"].Set(Factory().CreateGuid(GuidOf("6F9619FF-8B86-D011-B42D-00C04FC964FF")));
  environment["EffectiveProfileID"].Set(Factory().CreateGuid(GuidOf("A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90")));
  const auto target = std::make_shared<TestSupport::RecordingEventHandler>();
  const std::unique_ptr<NRV::EventHandler> handler =
      Vesk::Workflow::MakeContextEventHandler(environment.GetUnit(), Factory(), target);
  NRV::ArchiveEventInfo event;
  event.Uri = u"/var/backup/";
  event.Attributes = {{"EffectiveProfileID", u"the event's"}};
  handler->SliceCreated(event);
  ASSERT_EQ(target->calls.size(), 1u);
  EXPECT_EQ(target->calls[0].operation, "SliceCreated");
  EXPECT_EQ(target->calls[0].event.Attributes,
            (NRV::EventAttributes{{"BackupPlanID", u"6F9619FF-8B86-D011-B42D-00C04FC964FF"},
                                  {"EffectiveProfileID", u"the event's"}}));
}

TEST(MakeContextEventHandler, AnEmptyEnvironmentChangesNoEvent) {
  Lyx::Unit environment(Lyx::kNewCompositeRoot);
  const auto target = std::make_shared<TestSupport::RecordingEventHandler>();
  const std::unique_ptr<NRV::EventHandler> handler =
      Vesk::Workflow::MakeContextEventHandler(environment.GetUnit(), Factory(), target);
  NRV::ArchiveEventInfo event;
  event.Uri = u"/var/backup/";
  event.Attributes = {{"StreamPath", u"/s"}};
  for (const std::string& operation : TestSupport::kOperations) TestSupport::Deliver(*handler, operation, event);
  ASSERT_EQ(target->calls.size(), 5u);
  for (const auto& call : target->calls) EXPECT_EQ(call.event, event);
}

}  // namespace
