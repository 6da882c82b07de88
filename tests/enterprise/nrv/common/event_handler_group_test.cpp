// Tests of the handler group and of the factory over the loaded addons.
#include "enterprise/nrv/common/event_handler_group.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/common/dynamic_caster.h"
#include "enterprise/common/async/canceller.h"
#include "enterprise/core/addons/impl/loader_provider_client.h"
#include "enterprise/nrv/common/event_handler_factory.h"
#include "platform/addon.h"
#include "platform/host_services_control.h"
#include "platform/service_provider_standin.h"
#include "tests/enterprise/nrv/common/recording_event_handler.h"
#include "tests/enterprise/nrv/common/test_addons.h"
#include "tests/enterprise/nrv/common/zero_code_error.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"

namespace {

using TestSupport::Deliver;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::kOperations;
using TestSupport::RecordingEventHandler;

// Records like RecordingEventHandler and then throws `failure` from every operation, when set.
class FailingHandler final : public RecordingEventHandler {
 public:
  explicit FailingHandler(std::optional<Common::Error> failure) : failure_(std::move(failure)) {}
  void ArchiveCreated(const NRV::ArchiveEventInfo& e) override {
    RecordingEventHandler::ArchiveCreated(e);
    Fail();
  }
  void ArchiveDeleted(const NRV::ArchiveEventInfo& e) override {
    RecordingEventHandler::ArchiveDeleted(e);
    Fail();
  }
  void SliceCreated(const NRV::ArchiveEventInfo& e) override {
    RecordingEventHandler::SliceCreated(e);
    Fail();
  }
  void SliceDeleted(const NRV::ArchiveEventInfo& e) override {
    RecordingEventHandler::SliceDeleted(e);
    Fail();
  }
  void SliceMetaUpdated(const NRV::ArchiveEventInfo& e) override {
    RecordingEventHandler::SliceMetaUpdated(e);
    Fail();
  }
  void Finalize(AppBackup::SelfCanceller& c) override {
    RecordingEventHandler::Finalize(c);
    Fail();
  }

 private:
  void Fail() const {
    if (failure_.has_value()) throw *failure_;
  }
  std::optional<Common::Error> failure_;
};

Common::Error Failure(uint32_t code, const char* text) { return Common::Error(code, text, COMMON_ERROR_LOCATION()); }

NRV::ArchiveEventInfo Event() {
  NRV::ArchiveEventInfo event;
  event.Uri = u"file:/b/";
  return event;
}

// Calls `operation` of `group`, Finalize included; the Common::Error it throws, if any.
std::optional<Common::Error> Walk(NRV::EventHandler& group, const std::string& operation) {
  std::unique_ptr<AppBackup::Canceller> canceller = AppBackup::CreateStandardCanceller();
  try {
    if (operation == "Finalize") {
      group.Finalize(*canceller);
    } else {
      Deliver(group, operation, Event());
    }
  } catch (const Common::Error& error) {
    return error;
  }
  return std::nullopt;
}

std::vector<std::string> AllOperations() {
  std::vector<std::string> all = kOperations;
  all.push_back("Finalize");
  return all;
}

size_t CallsOf(const RecordingEventHandler& handler) { return handler.calls.size() + handler.finalized_with.size(); }

TEST(EventHandlerGroup, EveryMemberIsCalledAndTheLaterFailureIsRaised) {
  for (const std::string& operation : AllOperations()) {
    SCOPED_TRACE(operation);
    auto first = std::make_shared<FailingHandler>(Failure(0x00A10001, "first"));
    auto second = std::make_shared<FailingHandler>(Failure(0x00A10002, "second"));
    auto third = std::make_shared<RecordingEventHandler>();
    const std::unique_ptr<NRV::EventHandler> group = NRV::MakeEventHandlerGroup({first, second, third});
    const std::optional<Common::Error> raised = Walk(*group, operation);
    ASSERT_TRUE(raised.has_value());
    EXPECT_THAT(*raised, HasCode(0x00A10002u));
    EXPECT_EQ(CallsOf(*first), 1u);
    EXPECT_EQ(CallsOf(*second), 1u);
    EXPECT_EQ(CallsOf(*third), 1u);
  }
}

// A handler that throws a success after another handler's failure does not hide the failure.
TEST(EventHandlerGroup, AnErrorOfCodeZeroReplacesNoFailure) {
  struct Case {
    std::vector<std::optional<Common::Error>> failures;
    std::optional<uint32_t> raised;
  };
  const Case cases[] = {
      {{Failure(0x00A10001, "real"), NrvTest::ZeroCodeError()}, 0x00A10001u},
      {{Failure(0x00A10001, "real"), Common::Error()}, 0x00A10001u},
      {{NrvTest::ZeroCodeError(), Failure(0x00A10002, "real")}, 0x00A10002u},
      {{NrvTest::ZeroCodeError()}, std::nullopt},
      {{Common::Error(), std::nullopt}, std::nullopt},
      {{std::nullopt, std::nullopt}, std::nullopt},
  };
  for (const std::string& operation : AllOperations()) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(operation + " case " + std::to_string(i));
      std::vector<std::shared_ptr<NRV::EventHandler>> members;
      for (const auto& failure : cases[i].failures) members.push_back(std::make_shared<FailingHandler>(failure));
      const std::unique_ptr<NRV::EventHandler> group = NRV::MakeEventHandlerGroup(members);
      const std::optional<Common::Error> raised = Walk(*group, operation);
      ASSERT_EQ(raised.has_value(), cases[i].raised.has_value());
      if (raised) {
        EXPECT_THAT(*raised, HasCode(*cases[i].raised));
      }
    }
  }
}

TEST(EventHandlerGroup, CaughtFailuresAreLoggedAtLevelOneOnNrv) {
  auto failing = std::make_shared<FailingHandler>(Failure(0x00A10001, "it broke"));
  const std::unique_ptr<NRV::EventHandler> group = NRV::MakeEventHandlerPair(failing, failing);
  TestSupport::LogCapture capture(1);
  EXPECT_TRUE(Walk(*group, "SliceCreated").has_value());
  EXPECT_TRUE(Walk(*group, "Finalize").has_value());
  std::vector<std::string> texts;
  for (const std::string& line : capture.Lines()) {
    const size_t bar = line.find(" | ");
    if (line.find(" nrv ") == std::string::npos || bar == std::string::npos) continue;
    const std::string text = line.substr(bar + 3);
    if (text.rfind("| ", 0) == 0) continue;  // the description's further lines
    texts.push_back(line.substr(0, 2) + text);
  }
  EXPECT_THAT(texts, testing::ElementsAre("1 Error 0xa10001: it broke", "1 Error 0xa10001: it broke",
                                          "1 EventHandler::Finalize failed: Error 0xa10001: it broke",
                                          "1 EventHandler::Finalize failed: Error 0xa10001: it broke"));
}

TEST(EventHandlerGroup, AnotherExceptionEndsTheWalkAtOnce) {
  class Throwing final : public RecordingEventHandler {
   public:
    void SliceDeleted(const NRV::ArchiveEventInfo&) override { throw std::runtime_error("not an error value"); }
  };
  auto later = std::make_shared<RecordingEventHandler>();
  const std::unique_ptr<NRV::EventHandler> group = NRV::MakeEventHandlerPair(std::make_shared<Throwing>(), later);
  EXPECT_THROW(group->SliceDeleted(Event()), std::runtime_error);
  EXPECT_TRUE(later->calls.empty());
}

TEST(EventHandlerGroup, MembersGetTheSameRecordInOrder) {
  auto first = std::make_shared<RecordingEventHandler>();
  auto second = std::make_shared<RecordingEventHandler>();
  const std::unique_ptr<NRV::EventHandler> pair = NRV::MakeEventHandlerPair(first, second);
  NRV::ArchiveEventInfo event = Event();
  event.Attributes["StreamPath"] = u"/s";
  pair->ArchiveDeleted(event);
  ASSERT_EQ(first->calls.size(), 1u);
  ASSERT_EQ(second->calls.size(), 1u);
  EXPECT_EQ(second->calls[0].operation, "ArchiveDeleted");
  EXPECT_EQ(second->calls[0].event.Attributes.at("StreamPath"), u"/s");
}

using NrvTest::TestAddon;

// The test's addons are what the stand-in loaders visit while the fixture lives.
class FactoryOverAddonsTest : public ::testing::Test {
 protected:
  TestAddon& Load(bool is_factory, std::shared_ptr<NRV::EventHandler> handler) {
    return addons_.Load(is_factory, std::move(handler));
  }
  PlatformStandin::ServiceProviderStandin services_;
  NrvTest::LoadedAddons addons_;
};

TEST_F(FactoryOverAddonsTest, TheGroupHoldsTheFactoriesHandlersInTheHostsOrder) {
  auto first = std::make_shared<RecordingEventHandler>();
  auto second = std::make_shared<RecordingEventHandler>();
  TestAddon& one = Load(true, first);
  TestAddon& other = Load(false, std::make_shared<RecordingEventHandler>());
  TestAddon& empty = Load(true, nullptr);
  TestAddon& two = Load(true, second);
  const std::shared_ptr<NRV::EventHandler> group =
      NRV::CreateEventHandlerFactoryOverAddons()->CreateEventHandler(services_);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(one.asked, 1);
  EXPECT_EQ(empty.asked, 1);
  EXPECT_EQ(two.asked, 1);
  EXPECT_EQ(other.asked, 0);
  EXPECT_EQ(one.seen_services, &services_);
  group->SliceCreated(Event());
  EXPECT_EQ(first->calls.size(), 1u);
  EXPECT_EQ(second->calls.size(), 1u);
}

TEST_F(FactoryOverAddonsTest, WithoutFactoriesOrWithoutALoaderTheGroupIsEmpty) {
  TestAddon& other = Load(false, nullptr);
  for (const bool without_loader : {false, true}) {
    SCOPED_TRACE(without_loader);
    PlatformStandin::SetAddonLoaderEmpty(without_loader);
    const std::shared_ptr<NRV::EventHandler> group =
        NRV::CreateEventHandlerFactoryOverAddons()->CreateEventHandler(services_);
    ASSERT_NE(group, nullptr);
    group->ArchiveCreated(Event());
    std::unique_ptr<AppBackup::Canceller> canceller = AppBackup::CreateStandardCanceller();
    group->Finalize(*canceller);
  }
  EXPECT_EQ(other.asked, 0);
}

TEST_F(FactoryOverAddonsTest, AFactorysFailurePassesThrough) {
  TestAddon& failing = Load(true, nullptr);
  failing.failure = Failure(0x00A10005, "no handler today");
  TestAddon& later = Load(true, nullptr);
  const Common::Error e = ExpectThrows<Common::Error>(
      [&] { (void)NRV::CreateEventHandlerFactoryOverAddons()->CreateEventHandler(services_); });
  EXPECT_THAT(e, HasCode(0x00A10005u));
  EXPECT_EQ(later.asked, 0);
}

}  // namespace
