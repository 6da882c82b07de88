// Tests of the converter that records archive events into the command's result, and of the
// replay of recorded events by name.
#include "enterprise/nrv/common/event_handler_lyx_converter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "enterprise/common/async/canceller.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/nrv/common/recording_event_handler.h"

namespace {

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

NRV::ArchiveEventInfo Event(const char16_t* uri) {
  NRV::ArchiveEventInfo event;
  event.Uri = uri;
  event.ArchiveCredentials = {u"au", u"ap"};
  event.LocationCredentials = {u"lu", u"lp"};
  event.Attributes = {{"StreamPath", u"/s"}};
  return event;
}

std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

// The monitor's kind of converter: credentials cleared on the recorded copies.
class CredentialClearingConverter : public NRV::EventHandlerLyxConverter {
 public:
  using EventHandlerLyxConverter::EventHandlerLyxConverter;
  void PrepareEvent(NRV::ArchiveEventInfo& event) override {
    event.ArchiveCredentials = {};
    event.LocationCredentials = {};
  }
};

TEST(EventHandlerLyxConverter, WithoutEventsMakesAResultWithAnEmptyList) {
  NRV::EventHandlerLyxConverter converter(Factory());
  NRV::OperationResult result(Lyx::PlainObjectData(converter.MakeResultUnit(), Factory()));
  ASSERT_TRUE(result.HasOperationResult());
  EXPECT_TRUE(result.GetOperationResult().empty());
}

TEST(EventHandlerLyxConverter, RecordsEveryOperationUnderItsNameInArrivalOrder) {
  NRV::EventHandlerLyxConverter converter(Factory());
  NRV::ArchiveEventInfo empty_map = Event(u"/c");
  empty_map.Attributes.clear();
  converter.SliceCreated(Event(u"/a"));
  converter.SliceCreated(Event(u"/a"));
  converter.ArchiveDeleted(empty_map);
  converter.ArchiveCreated(Event(u"/d"));
  converter.SliceDeleted(Event(u"/e"));
  converter.SliceMetaUpdated(Event(u"/f"));
  const std::unique_ptr<AppBackup::Canceller> canceller = AppBackup::CreateStandardCanceller();
  converter.Finalize(*canceller);

  const NRV::ArchiveEvents expected = {{u"SliceCreated", Event(u"/a")}, {u"SliceCreated", Event(u"/a")},
                                       {u"ArchiveDeleted", empty_map},  {u"ArchiveCreated", Event(u"/d")},
                                       {u"SliceDeleted", Event(u"/e")}, {u"SliceMetaUpdated", Event(u"/f")}};
  EXPECT_EQ(converter.RecordedEvents(), expected);

  NRV::OperationResult result(Lyx::PlainObjectData(converter.MakeResultUnit(), Factory()));
  EXPECT_EQ(result.GetOperationResult(), expected);
}

TEST(EventHandlerLyxConverter, TheResultUnitIsTheOperationResultTree) {
  NRV::EventHandlerLyxConverter converter(Factory());
  NRV::ArchiveEventInfo event;
  event.Uri = u"//fileserver/share/#yuq:/A";
  event.ArchiveCredentials = {u"u", u"p"};
  event.Attributes = {{"BackupPlanID", u"G"}};
  converter.SliceCreated(event);
  const std::unique_ptr<Lyx::Construction::Unit> unit = converter.MakeResultUnit();
  const std::string expected =
      " Root (Composite)\n"
      "   [Is (Common::String) = NRV::OperationResult]\n"
      "   OperationResult (Array)\n"
      "     [IsContainer (Common::String) = vector]\n"
      "     0 (Composite)\n"
      "       first (Common::String) = SliceCreated\n"
      "       second (Composite)\n"
      "         [Is (Common::String) = NRV::ArchiveEventInfo]\n"
      "         [Version (y) = 8]\n"
      "         ArchiveCredentials (Composite)\n"
      "           [Is (Common::String) = AccessManagement::Logon]\n"
      "           [Version (y) = 1]\n"
      "           Password (Common::String) = p\n"
      "           UserName (Common::String) = u\n"
      "         Attributes (Array)\n"
      "           [IsContainer (Common::String) = map]\n"
      "           0 (Composite)\n"
      "             first (Common::String) = BackupPlanID\n"
      "             second (Common::String) = G\n"
      "         LocationCredentials (Composite)\n"
      "           [Is (Common::String) = AccessManagement::Logon]\n"
      "           [Version (y) = 1]\n"
      "           Password (Common::String) = \n"
      "           UserName (Common::String) = \n"
      "         Uri (Common::String) = //fileserver/share/#yuq:/A\n";
  EXPECT_EQ(Printed(*unit), expected);
  // The recording stays: a second unit is the same.
  EXPECT_EQ(Printed(*converter.MakeResultUnit()), expected);
}

TEST(EventHandlerLyxConverter, PreparedCopiesLoseTheirCredentialsAndTheEventsHandedInKeepThem) {
  CredentialClearingConverter converter(Factory());
  const NRV::ArchiveEventInfo event = Event(u"/a");
  converter.SliceCreated(event);
  converter.ArchiveCreated(event);
  EXPECT_EQ(event.ArchiveCredentials.Password, u"ap");
  EXPECT_EQ(event.LocationCredentials.UserName, u"lu");
  ASSERT_EQ(converter.RecordedEvents().size(), 2u);
  for (const NRV::ArchiveEvent& recorded : converter.RecordedEvents()) {
    EXPECT_EQ(recorded.second.ArchiveCredentials.UserName, u"");
    EXPECT_EQ(recorded.second.ArchiveCredentials.Password, u"");
    EXPECT_EQ(recorded.second.LocationCredentials.UserName, u"");
    EXPECT_EQ(recorded.second.LocationCredentials.Password, u"");
    EXPECT_EQ(recorded.second.Uri, u"/a");
    EXPECT_EQ(recorded.second.Attributes, event.Attributes);
  }
}

TEST(ReplayArchiveEvent, EachNameReachesOnlyItsOperation) {
  const struct {
    const char16_t* name;
    const char* operation;
  } cases[] = {{u"ArchiveCreated", "ArchiveCreated"},
               {u"ArchiveDeleted", "ArchiveDeleted"},
               {u"SliceCreated", "SliceCreated"},
               {u"SliceDeleted", "SliceDeleted"},
               {u"SliceMetaUpdated", "SliceMetaUpdated"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    TestSupport::RecordingEventHandler handler;
    NRV::ReplayArchiveEvent(c.name, Event(u"/x"), handler);
    ASSERT_EQ(handler.calls.size(), 1u);
    EXPECT_EQ(handler.calls[0].operation, c.operation);
    EXPECT_EQ(handler.calls[0].event, Event(u"/x"));
    EXPECT_TRUE(handler.finalized_with.empty());
  }
}

TEST(ReplayArchiveEvent, ANameInOtherCaseReachesNothing) {
  TestSupport::RecordingEventHandler handler;
  NRV::ReplayArchiveEvent(u"slicecreated", Event(u"/x"), handler);
  NRV::ReplayArchiveEvent(u"SLICEMETAUPDATED", Event(u"/x"), handler);
  NRV::ReplayArchiveEvent(u"Archive", Event(u"/x"), handler);
  EXPECT_TRUE(handler.calls.empty());
}

TEST(ReplayArchiveEvent, RecordedEventsReplayIntoAnotherConverterUnchanged) {
  NRV::EventHandlerLyxConverter first(Factory());
  first.SliceMetaUpdated(Event(u"/m"));
  first.ArchiveDeleted(Event(u"/d"));
  NRV::EventHandlerLyxConverter second(Factory());
  for (const NRV::ArchiveEvent& event : first.RecordedEvents())
    NRV::ReplayArchiveEvent(event.first, event.second, second);
  EXPECT_EQ(second.RecordedEvents(), first.RecordedEvents());
}

}  // namespace
