// The bus activity client over stored activities: results, failures, read-backs of the stored
// object when no notice comes, and cancels.
#include "enterprise/common/runtime/bus_activity_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_diff.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/vum/replica/replica.h"
#include "platform/stored_activities_standin.h"
#include "platform/message_processor_standin.h"
#include "platform/post_office_standin.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"

namespace {

using LyxTest::Composite;
using LyxTest::DWord;
using LyxTest::Prop;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using UnitPointer = std::shared_ptr<const Lyx::View::Unit>;
using RequestKind = PlatformStandin::PostOfficeStandin::RequestKind;

constexpr std::chrono::seconds kPatience(30);

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

Common::Guid IdOf(uint8_t n) {
  char text[40];
  snprintf(text, sizeof text, "9c0d1e2f-3a4b-5c6d-7e8f-0000000000%02x", n);
  Common::Guid id;
  EXPECT_TRUE(id.Parse(text));
  return id;
}

// The object model's matcher; "ObjectID" marks a key, it is no test.
bool Selects(const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) {
  if (!Lyx::Util::HasTrait(pattern, "ObjectID")) return Lyx::MatchUnit(object, pattern);
  std::unique_ptr<Lyx::Construction::Unit> key = Lyx::Util::Copy(pattern, Factory());
  Lyx::Util::RemoveTrait(*key, "ObjectID");
  return Lyx::MatchUnit(object, *key);
}

struct Fixture {
  Fixture() {
    post_office.SetMatcher(&Selects);
    post_office.SetMerger([](const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
      return UnitPointer(Lyx::Util::Merge(object, change, Factory()));
    });
    activities.Connect(processor);
  }
  std::unique_ptr<Runtime::BusActivityClient> Client(const Common::Guid& id, uint32_t slice_ms = 600000) {
    auto client = std::make_unique<Runtime::BusActivityClient>(id, Runtime::BusServices(&processor, &post_office),
                                                               &Factory());
    client->SetWaitSlice(slice_ms);
    return client;
  }
  // An activity object of the declared form with `id` and `state`, and the given properties.
  static UnitPointer Object(const Common::Guid& id, uint32_t state, std::vector<std::pair<const char*, UnitPointer>> more = {}) {
    std::unique_ptr<Lyx::Construction::Unit> object = Composite(Prop("ID", LyxTest::Guid(id)), Prop("State", DWord(state)));
    for (auto& [name, value] : more) Lyx::Util::AddPropertyCopy(*object, Lyx::StaticName::Owning(name), *value, Factory());
    Lyx::Util::AddTrait(*object, "Is", Factory().CreateString(u"Vum::History::Plain::Activity"), Factory());
    return UnitPointer(std::move(object));
  }

  PlatformStandin::PostOfficeStandin post_office;
  PlatformStandin::MessageProcessorStandin processor;
  PlatformStandin::StoredActivitiesStandin activities{post_office, [](const Lyx::View::Unit& before, const Lyx::View::Unit& after) {
                                                return UnitPointer(Lyx::Util::Diff(before, after, Factory()));
                                              }};
};

bool IsNil(const Lyx::View::Unit& unit) {
  return Lyx::Util::GetValueTypeIndex(unit) == Lyx::IndexOf(Lyx::ValueTypeIndex::kNil);
}

// Waits until a captured line contains `text`.
bool WaitForLine(const TestSupport::LogCapture& log, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    for (const std::string& line : log.Lines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

size_t CountLines(const TestSupport::LogCapture& log, const std::string& text) {
  size_t count = 0;
  for (const std::string& line : log.Lines()) count += line.find(text) != std::string::npos ? 1 : 0;
  return count;
}

TEST(BusActivityClient, ResultOfTheCompletedActivityIsADeepCopy) {
  Fixture fixture;
  const uint64_t key = fixture.activities.Add(IdOf(1));
  fixture.activities.Start(key);
  const UnitPointer result(Composite(Prop("a", DWord(1))));
  auto client = fixture.Client(IdOf(1));
  EXPECT_EQ(client->GetActivityId(), IdOf(1));
  fixture.activities.Play({[&](PlatformStandin::StoredActivitiesStandin& a) { a.SetProgress(key, 1, 2); },
                           [&](PlatformStandin::StoredActivitiesStandin& a) { a.Complete(key, result.get(), Common::Error()); }});
  const Lyx::View::Unit& got = client->GetResult();
  EXPECT_TRUE(Lyx::Util::UnitsEqual(got, *result));
  EXPECT_NE(&got, result.get());
  fixture.activities.WaitPlayed();
  const UnitPointer stored = fixture.activities.Object(key);
  EXPECT_NE(&got, &Lyx::Util::GetProperty(*stored, "Result").GetValue());
}

TEST(BusActivityClient, AnActivityCompletedBeforeTheSubscriptionEndsAtOnce) {
  Fixture fixture;
  const uint64_t key = fixture.activities.Add(IdOf(2));
  const UnitPointer result(LyxTest::Str(u"done"));
  fixture.activities.Complete(key, result.get(), Common::Error());
  auto client = fixture.Client(IdOf(2));
  EXPECT_TRUE(Lyx::Util::UnitsEqual(client->GetResult(), *result));
  // A second run subscribes again and gives the same.
  EXPECT_TRUE(Lyx::Util::UnitsEqual(client->GetResult(), *result));
}

TEST(BusActivityClient, WithoutAResultNoticeTheResultIsNil) {
  Fixture fixture;
  fixture.activities.AddObject(IdOf(3), Fixture::Object(IdOf(3), 5));
  auto client = fixture.Client(IdOf(3));
  EXPECT_TRUE(IsNil(client->GetResult()));
}

TEST(BusActivityClient, AFailedActivityIsThrown) {
  Fixture fixture;
  const uint64_t key = fixture.activities.Add(IdOf(4), 1);
  auto client = fixture.Client(IdOf(4));
  fixture.activities.Play({[&](PlatformStandin::StoredActivitiesStandin& a) {
    a.Complete(key, nullptr, Common::Error(0xE0000044, u"disk full", COMMON_ERROR_LOCATION()));
  }});
  const Common::Error thrown = ExpectThrows<Common::Error>([&] { (void)client->GetResult(); });
  EXPECT_THAT(thrown, HasCode(0xE0000044u));
}

// The subscription fails, so only read-backs can see the activity.
TEST(BusActivityClient, ASilentCompletionIsFoundByTheReadBack) {
  TestSupport::LogCapture log;
  Fixture fixture;
  fixture.post_office.FailNext(RequestKind::kSubscribe, Common::Error(0xE0000051, COMMON_ERROR_LOCATION()));
  const UnitPointer result(LyxTest::Str(u"quiet"));
  fixture.activities.AddObject(IdOf(5), Fixture::Object(IdOf(5), 5,
                                                        {{"Result", result},
                                                         {"CompletionResult", UnitPointer(LyxTest::Err(Common::Error()))}}));
  auto client = fixture.Client(IdOf(5), 20);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(client->GetResult(), *result));
  EXPECT_EQ(CountLines(log, "BusActivityClient::GetResult: for activity 9C0D1E2F-3A4B-5C6D-7E8F-000000000005 listener is "
                            "not notified about State became ACTIVITY_COMPLETED."),
            1u);
}

TEST(BusActivityClient, AnUnreadableCompletionResultIsItsOwnError) {
  Fixture fixture;
  fixture.post_office.FailNext(RequestKind::kSubscribe, Common::Error(0xE0000051, COMMON_ERROR_LOCATION()));
  fixture.activities.AddObject(IdOf(6),
                               Fixture::Object(IdOf(6), 5, {{"CompletionResult", UnitPointer(LyxTest::Str(u"oops"))}}));
  auto client = fixture.Client(IdOf(6), 20);
  const Common::Error thrown = ExpectThrows<Common::Error>([&] { (void)client->GetResult(); });
  EXPECT_THAT(thrown, HasCode(0x01350027u));
  EXPECT_STREQ(thrown.GetLocation().file, "enterprise/common/runtime/bus_activity_client");
  EXPECT_STREQ(thrown.GetLocation().function, "OnCompletionResult");
  EXPECT_EQ(thrown.GetLocation().line, 123u);
  EXPECT_EQ(thrown.GetNumberParameter("TraceLevel"), 1u);
  EXPECT_STREQ(thrown.GetParameterNames(), "TraceLevel,$module");
  EXPECT_THAT(thrown, TestSupport::TextContains("9C0D1E2F-3A4B-5C6D-7E8F-000000000006"));
  EXPECT_THAT(thrown.GetReason(), HasCode(0xfa000au));
}

TEST(BusActivityClient, AStateOfAnotherKindIsThrownByTheReadBack) {
  Fixture fixture;
  fixture.post_office.FailNext(RequestKind::kSubscribe, Common::Error(0xE0000051, COMMON_ERROR_LOCATION()));
  UnitPointer object = Fixture::Object(IdOf(7), 0);
  std::unique_ptr<Lyx::Construction::Unit> odd = Lyx::Util::Copy(*object, Factory());
  Lyx::Util::AddProperty(*odd, "State", Factory().CreateString(u"done"), Factory());
  fixture.activities.AddObject(IdOf(7), UnitPointer(std::move(odd)));
  auto client = fixture.Client(IdOf(7), 20);
  const Common::Error thrown = ExpectThrows<Common::Error>([&] { (void)client->GetResult(); });
  EXPECT_THAT(thrown, HasCode(0xfa0018u));
  EXPECT_THAT(thrown, TestSupport::TextIs("Failed to convert unit at '.State'"));
  EXPECT_THAT(thrown.GetReason(), HasCode(0xfa000au));
}

TEST(BusActivityClient, AGoneOrDoubledActivityIsLoggedAndWaitedOn) {
  TestSupport::LogCapture log;
  Fixture fixture;
  fixture.post_office.FailNext(RequestKind::kSubscribe, Common::Error(0xE0000051, COMMON_ERROR_LOCATION()));
  auto client = fixture.Client(IdOf(8), 20);
  auto running = std::async(std::launch::async, [&] { return IsNil(client->GetResult()); });
  ASSERT_TRUE(WaitForLine(log, "BusActivityClient::GetResult: activity 9C0D1E2F-3A4B-5C6D-7E8F-000000000008 disappeared, "
                               "listener is not notified about State became ACTIVITY_COMPLETED."));
  EXPECT_EQ(running.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  const uint64_t first = fixture.activities.AddObject(IdOf(8), Fixture::Object(IdOf(8), 1));
  const uint64_t second = fixture.activities.AddObject(IdOf(8), Fixture::Object(IdOf(8), 1));
  ASSERT_TRUE(WaitForLine(log, "BusActivityClient::GetResult: collision of 2 ZUD objects, target ID is "
                               "9C0D1E2F-3A4B-5C6D-7E8F-000000000008."));
  ASSERT_TRUE(WaitForLine(log, "BusActivityClient::GetResult: activity 0 in ZUD collision ID: "
                               "9C0D1E2F-3A4B-5C6D-7E8F-000000000008."));
  ASSERT_TRUE(WaitForLine(log, "BusActivityClient::GetResult: activity 1 in ZUD collision ID: "
                               "9C0D1E2F-3A4B-5C6D-7E8F-000000000008."));
  EXPECT_EQ(running.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  // One object goes; the other completes without a notice (the subscription failed).
  fixture.activities.Remove(first);
  fixture.activities.SetState(second, 5);
  ASSERT_EQ(running.wait_for(kPatience), std::future_status::ready);
  EXPECT_TRUE(running.get());
}

TEST(BusActivityClient, CancelSendsKindOneAndThrowsARefusal) {
  Fixture fixture;
  auto client = fixture.Client(IdOf(10));
  client->Cancel();
  fixture.processor.SetSendError(Common::Error(0xE0000061, COMMON_ERROR_LOCATION()));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { client->Cancel(); }), HasCode(0xE0000061u));
  const std::vector<Vum::ControlMessage> messages = fixture.processor.Messages();
  ASSERT_EQ(messages.size(), 2u);
  for (const Vum::ControlMessage& message : messages) {
    EXPECT_EQ(message.ActivityId, IdOf(10));
    EXPECT_EQ(message.Kind, 1u);
    EXPECT_EQ(message.Payload, nullptr);
    EXPECT_EQ(message.Target, Common::Guid());
  }
}

TEST(BusActivityClient, AReplicaFollowsTheActivityToItsEnd) {
  Fixture fixture;
  const uint64_t key = fixture.activities.Add(IdOf(11), 1);
  Vum::ReplicaParameters parameters;
  parameters.client = fixture.Client(IdOf(11));
  parameters.first = 0;
  parameters.last = 100;
  parameters.total = 100;
  auto listener = std::make_shared<Runtime::NullActivityListener>();
  Vum::Replica replica(COMMON_LINE_TAG(), parameters, fixture.post_office, listener, Factory());
  fixture.activities.Play({[&](PlatformStandin::StoredActivitiesStandin& a) { a.SetProgress(key, 1, 2); },
                           [&](PlatformStandin::StoredActivitiesStandin& a) {
                             a.Complete(key, nullptr, Common::Error(0xE0000071, COMMON_ERROR_LOCATION()));
                           }});
  EXPECT_THAT(replica.Execute(7), HasCode(0xE0000071u));
}

// Read-backs every millisecond race the notices of the completion and the end of the listen
// job: the result is always the activity's, nothing is touched after GetResult returns.
TEST(BusActivityClientConcurrency, LateNoticesRacingTheReadBackAndTheEnd) {
  for (uint8_t round = 0; round < 20; ++round) {
    Fixture fixture;
    const Common::Guid id = IdOf(static_cast<uint8_t>(0x40 + round));
    const uint64_t key = fixture.activities.Add(id, 1);
    const UnitPointer result(Composite(Prop("round", DWord(round))));
    auto client = fixture.Client(id, 1);
    fixture.activities.Play({[&](PlatformStandin::StoredActivitiesStandin& a) { a.SetProgress(key, 1, 2); },
                             [&](PlatformStandin::StoredActivitiesStandin& a) { a.Complete(key, result.get(), Common::Error()); },
                             [&](PlatformStandin::StoredActivitiesStandin& a) { a.SetState(key, 5); }});
    EXPECT_TRUE(Lyx::Util::UnitsEqual(client->GetResult(), *result)) << int(round);
    client.reset();
    fixture.activities.WaitPlayed();
    fixture.post_office.WaitIdle();
  }
}

}  // namespace
