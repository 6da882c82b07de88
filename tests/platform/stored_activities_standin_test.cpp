// The activity stand-in: the stored forms its steps make, and the control messages it takes.
#include "platform/stored_activities_standin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "tests/enterprise/common/runtime/listen_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using ListenTest::Factory;
using TestSupport::HasCode;

Common::Guid IdOf(uint8_t n) {
  std::array<uint8_t, 16> bytes{};
  bytes[15] = n;
  return Common::Guid::FromBytes(bytes);
}

const Lyx::View::Unit& Field(const std::shared_ptr<const Lyx::View::Unit>& object, const char* name) {
  const Lyx::StaticName key = Lyx::StaticName::Borrowing(name);
  return Lyx::Util::GetProperty(*object, key).GetValue();
}

uint32_t State(const std::shared_ptr<const Lyx::View::Unit>& object) {
  return Lyx::Util::GetValue<unsigned int>(Field(object, "State"));
}

TEST(StoredActivitiesStandin, NewActivityIsTheDeclaredRecordKeyedByItsId) {
  ListenTest::Store store(true);
  const uint64_t key = store.activities.Add(IdOf(1), 3);
  const auto object = store.activities.Object(key);
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(Lyx::Util::HasTraitWithValue(*object, "Is", u"Vum::History::Plain::Activity"));
  EXPECT_EQ(*Lyx::Util::GetValue<Common::Guid>(Field(object, "ID")), IdOf(1));
  EXPECT_TRUE(Lyx::Util::HasTrait(Field(object, "ID"), "PrimaryKey"));
  EXPECT_FALSE(Lyx::Util::HasTrait(Field(object, "ID"), "Nil"));
  EXPECT_EQ(State(object), 3u);
  EXPECT_EQ(Lyx::GetArraySize(Field(object, "EscalatedIssue")), 0u);
  EXPECT_TRUE(Lyx::Util::HasTrait(Field(object, "Result"), "Nil"));
  // The store has the same form.
  ASSERT_EQ(store.post_office.Objects().size(), 1u);
  EXPECT_EQ(store.post_office.Objects()[0], object);
}

TEST(StoredActivitiesStandin, StepsChangeTheStoredObject) {
  ListenTest::Store store(true);
  const uint64_t key = store.activities.Add(IdOf(1));
  store.activities.Start(key);
  EXPECT_EQ(State(store.post_office.Objects()[0]), 1u);
  store.activities.Escalate(key, *Factory().CreateString(u"issue"));
  EXPECT_EQ(State(store.post_office.Objects()[0]), 2u);
  EXPECT_EQ(Lyx::GetArraySize(Field(store.post_office.Objects()[0], "EscalatedIssue")), 1u);
  store.activities.Complete(key, Factory().CreateString(u"result").get(), Common::Error(0xE0000401u, COMMON_ERROR_LOCATION()));
  const auto done = store.post_office.Objects()[0];
  EXPECT_EQ(State(done), 5u);
  EXPECT_EQ(*Lyx::Util::GetValue<Common::String>(Field(done, "Result")), u"result");
  EXPECT_THAT(*Lyx::Util::GetValue<Common::Error>(Field(done, "CompletionResult")), HasCode(0xE0000401u));
  store.activities.Remove(key);
  EXPECT_TRUE(store.post_office.Objects().empty());
  EXPECT_EQ(store.activities.Object(key), nullptr);
}

TEST(StoredActivitiesStandin, ControlMessagesReachTheAddressedActivity) {
  ListenTest::Store store(true);
  PlatformStandin::MessageProcessorStandin messages;
  store.activities.Connect(messages);
  store.activities.SetCancelError(Common::Error(0xE0000402u, COMMON_ERROR_LOCATION()));
  const uint64_t first = store.activities.Add(IdOf(1), 2);
  const uint64_t second = store.activities.Add(IdOf(2), 1);
  (void)messages.Send(Vum::ControlMessage{IdOf(1), Vum::kControlSolution, 0, Factory().CreateString(u"retry"), {}});
  const auto solved = store.activities.Object(first);
  EXPECT_EQ(State(solved), 1u);
  ASSERT_EQ(Lyx::GetArraySize(Field(solved, "EscalationSolution")), 1u);
  EXPECT_EQ(*Lyx::Util::GetValue<Common::String>(*Lyx::GetArrayElement(Field(solved, "EscalationSolution"), 0)),
            u"retry");
  (void)messages.Send(Vum::ControlMessage{IdOf(2), Vum::kControlCancel, 0, nullptr, {}});
  const auto cancelled = store.activities.Object(second);
  EXPECT_EQ(State(cancelled), 5u);
  EXPECT_THAT(*Lyx::Util::GetValue<Common::Error>(Field(cancelled, "CompletionResult")), HasCode(0xE0000402u));
  (void)messages.Send(Vum::ControlMessage{IdOf(3), Vum::kControlCancel, 0, nullptr, {}});
  EXPECT_EQ(store.activities.DeliveredMessages(), 2u);
}

TEST(StoredActivitiesStandin, ScriptsPlayOnAThreadOfTheirOwn) {
  ListenTest::Store store(false);
  const uint64_t key = store.activities.Add(IdOf(1));
  store.activities.Play({[key](PlatformStandin::StoredActivitiesStandin& a) { a.Start(key); },
                         [key](PlatformStandin::StoredActivitiesStandin& a) { a.SetProgress(key, 1, 2); },
                         [key](PlatformStandin::StoredActivitiesStandin& a) { a.Complete(key, nullptr, Common::Error()); }});
  store.activities.WaitPlayed();
  store.post_office.WaitIdle();
  EXPECT_EQ(State(store.post_office.Objects()[0]), 5u);
}

}  // namespace
