// Tests of the replay of recorded archive events, their forward to the loaded addons' handlers
// and the cancel adapter.
#include "enterprise/nrv/common/result_events.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "enterprise/managers/vesk/backupers/backup_command/backup_plan.h"
#include "enterprise/nrv/common/overriding_event_handler.h"
#include "platform/activity_context_standin.h"
#include "platform/service_provider_standin.h"
#include "tests/enterprise/nrv/common/recording_event_handler.h"
#include "tests/enterprise/nrv/common/test_addons.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::RecordingEventHandler;

Common::Error Failure(uint32_t code) { return Common::Error(code, u"failure", COMMON_ERROR_LOCATION()); }

NRV::ArchiveEventInfo Event(const char16_t* uri) {
  NRV::ArchiveEventInfo event;
  event.Uri = uri;
  event.ArchiveCredentials = {u"stored-au", u"stored-ap"};
  event.LocationCredentials = {u"stored-lu", u"stored-lp"};
  event.Attributes = {{"StreamPath", u"/s"}};
  return event;
}

NRV::ArchiveEvents Events() {
  return {{u"ArchiveCreated", Event(u"file:/a/")}, {u"NoSuchEvent", Event(u"file:/x/")},
          {u"SliceCreated", Event(u"file:/b/")}, {u"SliceMetaUpdated", Event(u"file:/c/")}};
}

// Cancels the activity from inside Finalize when asked to, and tells what its canceller saw.
class FinalizingHandler final : public RecordingEventHandler {
 public:
  explicit FinalizingHandler(PlatformStandin::ActivityContextStandin* cancel_in) : cancel_in_(cancel_in) {}
  void Finalize(AppBackup::SelfCanceller& canceller) override {
    RecordingEventHandler::Finalize(canceller);
    if (cancel_in_ != nullptr) cancel_in_->Cancel(u"operator");
    cancelled = canceller.IsCancelled();
  }
  bool cancelled = false;

 private:
  PlatformStandin::ActivityContextStandin* cancel_in_;
};

TEST(ReplayResultEvents, EmptyCredentialsKeepTheEventsOwnAndAnUnknownNameIsSkipped) {
  PlatformStandin::ActivityContextStandin context;
  RecordingEventHandler handler;
  NRV::ReplayResultEvents(handler, Events(), context, {}, {});
  ASSERT_EQ(handler.calls.size(), 3u);
  EXPECT_EQ(handler.calls[0].operation, "ArchiveCreated");
  EXPECT_EQ(handler.calls[1].operation, "SliceCreated");
  EXPECT_EQ(handler.calls[2].operation, "SliceMetaUpdated");
  EXPECT_EQ(handler.calls[1].event.Uri, u"file:/b/");
  for (const auto& call : handler.calls) {
    EXPECT_EQ(call.event.ArchiveCredentials.UserName, u"stored-au");
    EXPECT_EQ(call.event.ArchiveCredentials.Password, u"stored-ap");
    EXPECT_EQ(call.event.LocationCredentials.UserName, u"stored-lu");
    EXPECT_EQ(call.event.LocationCredentials.Password, u"stored-lp");
  }
  EXPECT_EQ(handler.finalized_with.size(), 1u);
}

TEST(ReplayResultEvents, GivenCredentialsReplaceBothTextsOfEveryEvent) {
  PlatformStandin::ActivityContextStandin context;
  RecordingEventHandler handler;
  NRV::ReplayResultEvents(handler, Events(), context, {u"", u"archive-password"}, {u"location-user", u""});
  ASSERT_EQ(handler.calls.size(), 3u);
  for (const auto& call : handler.calls) {
    EXPECT_EQ(call.event.ArchiveCredentials.UserName, u"");
    EXPECT_EQ(call.event.ArchiveCredentials.Password, u"archive-password");
    EXPECT_EQ(call.event.LocationCredentials.UserName, u"location-user");
    EXPECT_EQ(call.event.LocationCredentials.Password, u"");
  }
}

TEST(ReplayResultEvents, TheActivitysCancelReachesTheCancellerDuringFinalize) {
  PlatformStandin::ActivityContextStandin context;
  FinalizingHandler handler(&context);
  NRV::ReplayResultEvents(handler, {}, context, {}, {});
  EXPECT_TRUE(handler.cancelled);
  EXPECT_EQ(context.PushCount(), 1u);
  EXPECT_EQ(context.PopCount(), 1u);
  EXPECT_EQ(context.HandlerCount(), 0u);
}

TEST(ReplayResultEvents, AFailingCancelScopeEndsTheReplayBeforeFinalize) {
  PlatformStandin::ActivityContextStandin context;
  context.SetPushError(Failure(0x00A10011));
  RecordingEventHandler handler;
  const Common::Error e =
      ExpectThrows<Common::Error>([&] { NRV::ReplayResultEvents(handler, Events(), context, {}, {}); });
  EXPECT_THAT(e, HasCode(0x00A10011u));
  EXPECT_EQ(handler.calls.size(), 3u);
  EXPECT_TRUE(handler.finalized_with.empty());
  EXPECT_EQ(context.HandlerCount(), 0u);
}

TEST(ReplayResultEvents, AFailingEventEndsTheReplayAndAFailingFinalizePassesAfterThePop) {
  class Failing final : public RecordingEventHandler {
   public:
    void SliceCreated(const NRV::ArchiveEventInfo& event) override {
      RecordingEventHandler::SliceCreated(event);
      if (fail_event) throw Failure(0x00A10012);
    }
    void Finalize(AppBackup::SelfCanceller& canceller) override {
      RecordingEventHandler::Finalize(canceller);
      throw Failure(0x00A10013);
    }
    bool fail_event = true;
  };
  PlatformStandin::ActivityContextStandin context;
  Failing handler;
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { NRV::ReplayResultEvents(handler, Events(), context, {}, {}); }),
              HasCode(0x00A10012u));
  EXPECT_EQ(handler.calls.size(), 2u);
  EXPECT_TRUE(handler.finalized_with.empty());
  EXPECT_EQ(context.PushCount(), 0u);

  handler.fail_event = false;
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { NRV::ReplayResultEvents(handler, Events(), context, {}, {}); }),
              HasCode(0x00A10013u));
  EXPECT_EQ(context.PopCount(), 1u);
  EXPECT_EQ(context.HandlerCount(), 0u);
}

TEST(CancelHandlerAdapter, CancelsItsCancellerOnceAndSucceeds) {
  NRV::CancelHandlerAdapter adapter(AppBackup::CreateStandardCanceller());
  EXPECT_FALSE(adapter.GetCanceller().IsCancelled());
  EXPECT_TRUE(adapter.Cancel(Failure(0x00A10014)).IsSuccess());
  EXPECT_TRUE(adapter.GetCanceller().IsCancelled());
  EXPECT_TRUE(adapter.Cancel(Common::Error()).IsSuccess());
  EXPECT_THAT(ExpectThrows<Common::Error>([] { NRV::CancelHandlerAdapter none(nullptr); }), HasCode(0xFFFFFFFFu));
}

Common::Guid GuidOf(const char* text) {
  Common::Guid guid;
  EXPECT_TRUE(guid.Parse(text)) << text;
  return guid;
}

TEST(ForwardResultEvents, TheAddonsHandlersGetTheEventsStampedWithThePlan) {
  NrvTest::LoadedAddons addons;
  auto handler = std::make_shared<FinalizingHandler>(nullptr);
  NrvTest::TestAddon& factory = addons.Load(true, handler);
  PlatformStandin::ServiceProviderStandin services;
  PlatformStandin::ActivityContextStandin context;
  context.SetServices(&services);
  Vesk::Dto::BackupPlan plan;
  plan.ID = GuidOf("6F9619FF-8B86-D011-B42D-00C04FC964FF");
  plan.OwnerID = GuidOf("A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90");
  NRV::ForwardResultEvents(Events(), plan, context, {u"au", u"ap"}, {});
  EXPECT_EQ(factory.seen_services, &services);
  ASSERT_EQ(handler->calls.size(), 3u);
  const NRV::EventAttributes stamped = {{"BackupPlanID", u"6F9619FF-8B86-D011-B42D-00C04FC964FF"},
                                        {"EffectiveProfileID", u"A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90"},
                                        {"StreamPath", u"/s"}};
  for (const auto& call : handler->calls) {
    EXPECT_EQ(call.event.Attributes, stamped) << call.operation;
    EXPECT_EQ(call.event.ArchiveCredentials.Password, u"ap");
    EXPECT_EQ(call.event.LocationCredentials.Password, u"stored-lp");
  }
  EXPECT_EQ(handler->finalized_with.size(), 1u);
  EXPECT_EQ(context.PopCount(), 1u);
}

}  // namespace
