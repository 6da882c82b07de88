// Tests of the handler that stamps fixed attribute values on the events it passes on.
#include "enterprise/nrv/common/overriding_event_handler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "enterprise/common/async/canceller.h"
#include "tests/enterprise/nrv/common/recording_event_handler.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::ExpectThrows;
using TestSupport::HasCode;

NRV::ArchiveEventInfo Event(NRV::EventAttributes attributes) {
  NRV::ArchiveEventInfo event;
  event.Uri = u"/var/backup/";
  event.ArchiveCredentials = {u"au", u"ap"};
  event.LocationCredentials = {u"lu", u"lp"};
  event.Attributes = std::move(attributes);
  return event;
}

TEST(OverridingEventHandler, AnEmptyValueSetForwardsAnExactCopyToTheSameOperation) {
  const auto target = std::make_shared<TestSupport::RecordingEventHandler>();
  const std::unique_ptr<NRV::EventHandler> handler = NRV::CreateOverridingEventHandler(target, {});
  const NRV::ArchiveEventInfo event = Event({{"StreamPath", u"/s"}});
  for (const std::string& operation : TestSupport::kOperations) TestSupport::Deliver(*handler, operation, event);
  ASSERT_EQ(target->calls.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(target->calls[i].operation, TestSupport::kOperations[i]);
    EXPECT_EQ(target->calls[i].event, event);
  }
}

TEST(OverridingEventHandler, AKeyTheEventHasKeepsItsValueAndMissingKeysAreAdded) {
  const auto target = std::make_shared<TestSupport::RecordingEventHandler>();
  const std::unique_ptr<NRV::EventHandler> handler = NRV::CreateOverridingEventHandler(
      target, {{"BackupPlanID", u"from-handler"}, {"EffectiveProfileID", u"profile"}, {"EnableCataloging", u"1"}});
  const NRV::ArchiveEventInfo event = Event({{"BackupPlanID", u"from-event"}, {"StreamPath", u"/s"}});
  handler->SliceCreated(event);
  ASSERT_EQ(target->calls.size(), 1u);
  EXPECT_EQ(target->calls[0].event.Attributes, (NRV::EventAttributes{{"BackupPlanID", u"from-event"},
                                                                     {"EffectiveProfileID", u"profile"},
                                                                     {"EnableCataloging", u"1"},
                                                                     {"StreamPath", u"/s"}}));
  EXPECT_EQ(target->calls[0].event.Uri, u"/var/backup/");
  EXPECT_EQ(target->calls[0].event.ArchiveCredentials.Password, u"ap");
  // The event handed in is unchanged.
  EXPECT_EQ(event.Attributes.size(), 2u);
}

TEST(OverridingEventHandler, KeysAreComparedByteForByte) {
  const auto target = std::make_shared<TestSupport::RecordingEventHandler>();
  const std::unique_ptr<NRV::EventHandler> handler =
      NRV::CreateOverridingEventHandler(target, {{"backupplanid", u"lower"}});
  handler->ArchiveDeleted(Event({{"BackupPlanID", u"upper"}}));
  ASSERT_EQ(target->calls.size(), 1u);
  EXPECT_EQ(target->calls[0].event.Attributes,
            (NRV::EventAttributes{{"BackupPlanID", u"upper"}, {"backupplanid", u"lower"}}));
}

TEST(OverridingEventHandler, TheOuterOfTwoStackedHandlersWins) {
  const auto target = std::make_shared<TestSupport::RecordingEventHandler>();
  const std::shared_ptr<NRV::EventHandler> inner = NRV::CreateOverridingEventHandler(target, {{"K", u"B"}});
  const std::unique_ptr<NRV::EventHandler> outer = NRV::CreateOverridingEventHandler(inner, {{"K", u"A"}});
  outer->SliceMetaUpdated(Event({}));
  outer->SliceDeleted(Event({{"K", u"event"}}));
  ASSERT_EQ(target->calls.size(), 2u);
  EXPECT_EQ(target->calls[0].event.Attributes, (NRV::EventAttributes{{"K", u"A"}}));
  EXPECT_EQ(target->calls[1].event.Attributes, (NRV::EventAttributes{{"K", u"event"}}));
}

TEST(OverridingEventHandler, FinalizeReachesTheInnerHandlerOnceWithTheSameCanceller) {
  const auto target = std::make_shared<TestSupport::RecordingEventHandler>();
  const std::unique_ptr<NRV::EventHandler> handler = NRV::CreateOverridingEventHandler(target, {{"K", u"V"}});
  const std::unique_ptr<AppBackup::Canceller> canceller = AppBackup::CreateStandardCanceller();
  handler->Finalize(*canceller);
  ASSERT_EQ(target->finalized_with.size(), 1u);
  EXPECT_EQ(target->finalized_with[0], canceller.get());
  EXPECT_TRUE(target->calls.empty());
}

TEST(OverridingEventHandler, KeepsAShareOfTheInnerHandlerAndACopyOfTheValues) {
  auto target = std::make_shared<TestSupport::RecordingEventHandler>();
  NRV::EventAttributes values = {{"K", u"V"}};
  const std::unique_ptr<NRV::EventHandler> handler = NRV::CreateOverridingEventHandler(target, values);
  EXPECT_EQ(target.use_count(), 2);
  values["K"] = u"changed";
  handler->ArchiveCreated(Event({}));
  EXPECT_EQ(target->calls.at(0).event.Attributes, (NRV::EventAttributes{{"K", u"V"}}));
}

class ThrowingHandler : public TestSupport::RecordingEventHandler {
 public:
  void SliceCreated(const NRV::ArchiveEventInfo&) override {
    throw Common::Error(0x00fc0031, "inner failed", COMMON_ERROR_LOCATION());
  }
};

TEST(OverridingEventHandler, TheInnerHandlersErrorPassesThrough) {
  const std::unique_ptr<NRV::EventHandler> handler =
      NRV::CreateOverridingEventHandler(std::make_shared<ThrowingHandler>(), {{"K", u"V"}});
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { handler->SliceCreated(Event({})); }), HasCode(0x00fc0031u));
}

TEST(OverridingEventHandler, ANullInnerHandlerIsRefused) {
  EXPECT_THAT(ExpectThrows<Common::Error>([] {
                (void)NRV::CreateOverridingEventHandler(nullptr, {{"K", u"V"}});
              }),
              HasCode(0xFFFFFFFFu));
}

}  // namespace
