// Tests of the archive-event names and of event records as handlers copy them.
#include "enterprise/nrv/common/event_handler.h"

#include <gtest/gtest.h>

#include "enterprise/nrv/common/event_handler_lyx_converter.h"
#include "tests/enterprise/nrv/common/recording_event_handler.h"

namespace {

TEST(ArchiveEventNames, AreTheFiveFixedTexts) {
  EXPECT_EQ(NRV::kArchiveCreated, u"ArchiveCreated");
  EXPECT_EQ(NRV::kArchiveDeleted, u"ArchiveDeleted");
  EXPECT_EQ(NRV::kSliceCreated, u"SliceCreated");
  EXPECT_EQ(NRV::kSliceDeleted, u"SliceDeleted");
  EXPECT_EQ(NRV::kSliceMetaUpdated, u"SliceMetaUpdated");
}

TEST(ArchiveEventInfo, ACopyKeepsKeysThatDifferOnlyInCase) {
  NRV::ArchiveEventInfo event;
  event.Uri = u"/var/backup/";
  event.Attributes = {{"StreamPath", u"upper"}, {"streampath", u"lower"}};
  const NRV::ArchiveEventInfo copy = event;
  ASSERT_EQ(copy.Attributes.size(), 2u);
  EXPECT_EQ(copy.Attributes.at("StreamPath"), u"upper");
  EXPECT_EQ(copy.Attributes.at("streampath"), u"lower");

  // A handler that keeps the event keeps both too.
  TestSupport::RecordingEventHandler handler;
  NRV::ReplayArchiveEvent(u"SliceCreated", event, handler);
  ASSERT_EQ(handler.calls.size(), 1u);
  EXPECT_EQ(handler.calls[0].event.Attributes, event.Attributes);
}

TEST(ArchiveEventNames, ANameInOtherCaseIsNoEventName) {
  TestSupport::RecordingEventHandler handler;
  for (const char16_t* name : {u"archivecreated", u"ARCHIVEDELETED", u"sliceCreated", u"Slicedeleted",
                               u"SliceMetaupdated", u"ArchiveCreated ", u""}) {
    NRV::ReplayArchiveEvent(name, NRV::ArchiveEventInfo{}, handler);
  }
  EXPECT_TRUE(handler.calls.empty());
}

}  // namespace
