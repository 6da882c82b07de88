// The agent configuration storage over the store and message-processor stand-ins: reads by
// class with the default as fallback, stores through the store-configuration command.
#include "enterprise/msp/agent/configuration_storage_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/configuration/option_records.h"
#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_diff.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "platform/agent_configuration_store_standin.h"
#include "platform/message_processor_standin.h"
#include "platform/post_office_standin.h"
#include "platform/service_provider_standin.h"
#include "platform/stored_activities_standin.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/enterprise/msp/agent/store_matcher.h"
#include "core/common/time/datetime.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "tests/support/clock_fakes.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace TestSupport;
using Msp::Agent::Dto::Configuration;
using UnitPointer = std::shared_ptr<const Lyx::View::Unit>;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

// Returns a reference into the unit, valid only while that unit lives; the tests keep the request
// or configuration that owns it in a local variable.
const Lyx::View::Unit& Field(const Lyx::View::Unit& unit, const char* name) {
  return Lyx::Util::GetProperty(unit, Lyx::StaticName::Owning(name)).GetValue();
}


struct Fixture {
  Fixture() {
    post_office.SetMatcher(&AgentTest::Selects);
    // Counterpart of the Diff given to the activities below: that one turns a before and an after
    // into a change, this one applies a change to an object and returns a new unit.
    post_office.SetMerger([](const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
      return UnitPointer(Lyx::Util::Merge(object, change, Factory()));
    });
    agent_store.Connect(processor);
  }
  // The storage gets plain pointers to the fixture's members, so it must not be used after the
  // fixture is gone.
  Msp::Agent::ConfigurationStorage Storage() { return {&post_office, &processor, &Factory()}; }

  // The order of these members matters: the activities are built from the post office and the
  // agent store from both, so each must come after what it is given. The constructor's body runs
  // when all four exist.
  PlatformStandin::PostOfficeStandin post_office;
  PlatformStandin::MessageProcessorStandin processor;
  PlatformStandin::StoredActivitiesStandin activities{post_office, [](const Lyx::View::Unit& before, const Lyx::View::Unit& after) {
                                                return UnitPointer(Lyx::Util::Diff(before, after, Factory()));
                                              }};
  PlatformStandin::AgentConfigurationStoreStandin agent_store{post_office, activities};
};

// A configuration unit with `agent_id`, as a stored object.
UnitPointer Stored(const std::string& agent_id) {
  // The returned unit is a copy with its own lifetime, independent of this local configuration.
  Configuration configuration(Factory());
  configuration.SetAgentID(agent_id);
  return UnitPointer(configuration.Copy());
}

TEST(ConfigurationStorage, AnEmptyStoreGivesTheDefaultAndWritesNothing) {
  Fixture fixture;
  // The store does hold an object, but of class "Other". The class filter compares its "Is" with
  // "Msp::Agent::Dto::Configuration", finds no match, and the read falls back to the default.
  fixture.post_office.Put(UnitPointer(LyxTest::WithTrait(LyxTest::Composite(), "Is", LyxTest::Str(u"Other"))));
  Msp::Agent::ConfigurationStorage storage = fixture.Storage();
  const Configuration configuration = storage.GetConfiguration();
  EXPECT_EQ(configuration.GetRegistrationServer().GetPort(), 443u);
  // The default has the field with an empty value, so reading it gives "" and does not throw,
  // unlike a stored object that lacks the field.
  EXPECT_EQ(configuration.GetAgentID(), "");
  EXPECT_EQ(fixture.post_office.RegisterCount(), 0u);
  EXPECT_EQ(fixture.post_office.UpdateCount(), 0u);
  EXPECT_EQ(fixture.post_office.Objects().size(), 1u);
  EXPECT_TRUE(fixture.processor.StartRequests().empty());
  // The report's view: "Is" with "ValueIn" ["Msp::Agent::Dto::Configuration"], no options, at
  // the storage's own line.
  const std::vector<Zud::ViewSpec> views = fixture.post_office.ReportViews();
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].options, nullptr);
  EXPECT_EQ(ConvertToUtf8(Lyx::Util::ToString(*views[0].pattern)),
            " Root (Composite)\n"
            "   [Is (Common::String) =      [ValueIn (Array)       0 (Common::String) = "
            "Msp::Agent::Dto::Configuration     ]]\n");
  // Line and file are fixed expectations: a report entry that names another place in the client
  // fails here.
  EXPECT_EQ(fixture.post_office.ReportEntries()[0].line, 127u);
  EXPECT_EQ(fixture.post_office.ReportEntries()[0].file, "enterprise/msp/agent/configuration_storage_client");
}

TEST(ConfigurationStorage, TheFirstDeliveredConfigurationIsReturnedAsACopy) {
  Fixture fixture;
  const UnitPointer first = Stored("agent-1");
  fixture.post_office.Put(first);
  // Both objects match the class filter, so the order in which they were put decides which one is
  // returned.
  fixture.post_office.Put(Stored("agent-2"));
  Msp::Agent::ConfigurationStorage storage = fixture.Storage();
  const Configuration configuration = storage.GetConfiguration();
  EXPECT_TRUE(Lyx::Util::UnitsEqual(configuration.Branch(), *first));
  // Equal content at another address: the caller may change the result without touching the unit
  // the store shares.
  EXPECT_NE(&configuration.Branch(), first.get());
  EXPECT_EQ(configuration.GetAgentID(), "agent-1");
}

TEST(ConfigurationStorage, AStoredObjectLackingFieldsIsReturnedAndItsFieldsGoToTheHandler) {
  Fixture fixture;
  // The "Is" trait alone is enough for the class filter to select it. No default is mixed in
  // afterwards, so the agent ID stays absent and reading it throws.
  UnitPointer bare(LyxTest::WithTrait(LyxTest::Composite(), "Is", LyxTest::Str(u"Msp::Agent::Dto::Configuration")));
  fixture.post_office.Put(bare);
  const Configuration configuration = fixture.Storage().GetConfiguration();
  EXPECT_TRUE(Lyx::Util::UnitsEqual(configuration.Branch(), *bare));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)configuration.GetAgentID(); }), HasCode(0xfa000du));
}

TEST(ConfigurationStorage, AFailedReportPassesOn) {
  Fixture fixture;
  // Only an empty result leads to the default; a report that fails must not be mistaken for one,
  // so its code arrives unchanged.
  fixture.post_office.FailNextReport(Common::Error(0xE0000077u, COMMON_ERROR_LOCATION()));
  Msp::Agent::ConfigurationStorage storage = fixture.Storage();
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)storage.GetConfiguration(); }), HasCode(0xE0000077u));
}

TEST(ConfigurationStorage, StoringSendsOneRequestAndTheStoreHoldsTheConfiguration) {
  Fixture fixture;
  Msp::Agent::ConfigurationStorage storage = fixture.Storage();
  Configuration configuration(Factory());
  configuration.SetAgentID("agent-9");
  storage.SetConfiguration(configuration);
  // SetConfiguration writes the timestamp into the caller's own object, which is why the
  // comparison with the sent unit below can use that object after the call.
  EXPECT_FALSE(configuration.GetTimestamp().empty());

  const std::vector<Vum::CommandActivityRequest> requests = fixture.processor.StartRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].CommandId.ToString(), "4D078FDB-EB6B-4497-A412-4411087DB605");
  const std::string message_id = ConvertToUtf8(requests[0].MessageId);
  Common::Guid parsed;
  EXPECT_TRUE(parsed.Parse(message_id.c_str()));
  // The round trip holds the ID to the exact spelling that ToString gives, not just to something
  // that parses.
  EXPECT_EQ(message_id, parsed.ToString());
  ASSERT_NE(requests[0].Argument, nullptr);
  const Lyx::View::Unit& argument = *requests[0].Argument;
  EXPECT_TRUE(Lyx::Util::HasTrait(argument, "Is"));
  const Lyx::View::Unit& values = Field(argument, "Values");
  ASSERT_EQ(Lyx::GetArraySize(values), 1u);
  // Compared after the call, so the unit sent must already carry the new timestamp.
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*Lyx::GetArrayElement(values, 0), configuration.Branch()));

  // Read back through the store.
  EXPECT_EQ(storage.GetConfiguration().GetAgentID(), "agent-9");
}

TEST(ConfigurationStorage, StoringReturnsOnlyAfterTheActivityHasFinished) {
  Fixture fixture;
  // Has to be set before the store call; otherwise the activity could finish at once and there
  // would be no waiting to observe.
  fixture.agent_store.HoldCompletion();
  Msp::Agent::ConfigurationStorage storage = fixture.Storage();
  Configuration configuration(Factory());
  // SetConfiguration blocks, so it runs on a thread of its own. The future is declared after
  // everything the task uses by reference: its destructor waits for the task, and it is destroyed
  // first.
  std::future<void> stored = std::async(std::launch::async, [&] { storage.SetConfiguration(configuration); });
  // The activity has started and the client waits for its news.
  ASSERT_TRUE(fixture.post_office.WaitForWaitingReads(1, std::chrono::seconds(30)));
  EXPECT_EQ(fixture.agent_store.Started(), 1u);
  // A wait of zero is a poll: "timeout" means that the call is still running.
  EXPECT_EQ(stored.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  fixture.agent_store.CompleteHeld();
  // Joins the task and would rethrow an error from it.
  stored.get();
}

TEST(ConfigurationStorage, TheActivitysFailureAndARefusedStartPassOnWithTheTimestampRewritten) {
  Fixture fixture;
  Msp::Agent::ConfigurationStorage storage = fixture.Storage();
  // Here the activity starts and then finishes with an error; the second half refuses the start
  // itself.
  fixture.agent_store.SetCompletion(Common::Error(0xE0000044u, u"disk full", COMMON_ERROR_LOCATION()));
  Configuration configuration(Factory());
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { storage.SetConfiguration(configuration); }), HasCode(0xE0000044u));

  // The completion error set above is still in place, but a refused start leaves no activity to
  // complete, so the caller sees 0xE0000045 and not 0xE0000044.
  fixture.processor.SetStartHook([](const Vum::CommandActivityRequest&, Common::Guid&) {
    return Common::Error(0xE0000045u, COMMON_ERROR_LOCATION());
  });
  Configuration refused(Factory());
  refused.SetTimestamp(u"before");
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { storage.SetConfiguration(refused); }), HasCode(0xE0000045u));
  // The start was refused and yet the value changed, so the timestamp is written before the
  // command is sent.
  EXPECT_NE(ConvertToUtf8(refused.GetTimestamp()), "before");
}

TEST(ConfigurationStorage, AnUnreadableClockSendsAnEmptyTimestamp) {
  Fixture fixture;
  Msp::Agent::ConfigurationStorage storage = fixture.Storage();
  Configuration configuration(Factory());
  configuration.SetTimestamp(u"before");
  {
    // Clock reads fail only inside this block, so the store call has to be in it too. The check
    // that follows proves that the fake works before anything relies on it.
    FailClockReads unreadable;
    EXPECT_FALSE(Common::DateTime::NowUtc().IsValid());
    storage.SetConfiguration(configuration);
  }
  // The old "before" does not survive: an unreadable clock empties the field, both in the caller's
  // object and in the unit sent, and storing still succeeds.
  EXPECT_EQ(ConvertToUtf8(configuration.GetTimestamp()), "");
  const std::vector<Vum::CommandActivityRequest> requests = fixture.processor.StartRequests();
  ASSERT_EQ(requests.size(), 1u);
  const Lyx::View::Unit& sent = *Lyx::GetArrayElement(Field(*requests[0].Argument, "Values"), 0);
  EXPECT_EQ(ConvertToUtf8(*Lyx::Util::GetValue<Common::String>(Field(sent, "Timestamp"))), "");
}

// Without a message processor storing fails with 0x2480014 from "EnsureStoreEnabled" at line
// 74, before the clock is read: Timestamp keeps its value.
TEST(ConfigurationStorage, StoringWithoutAMessageProcessorFailsFirst) {
  Fixture fixture;
  // The constructor accepts a null processor; only storing needs one.
  Msp::Agent::ConfigurationStorage storage(&fixture.post_office, nullptr, &Factory());
  Configuration configuration(Factory());
  configuration.SetTimestamp(u"before");
  const Common::Error e = ExpectThrows<Common::Error>([&] { storage.SetConfiguration(configuration); });
  EXPECT_THAT(e, HasCode(0x2480014u));
  EXPECT_STREQ(e.GetLocation().function, "EnsureStoreEnabled");
  EXPECT_EQ(e.GetLocation().line, 74u);
  EXPECT_STREQ(e.GetLocation().file, "enterprise/msp/agent/configuration_storage_client");
  // Unlike after a refused start, the caller's object is unchanged, which shows that the check for
  // a processor comes ahead of the timestamp.
  EXPECT_EQ(ConvertToUtf8(configuration.GetTimestamp()), "before");
  EXPECT_TRUE(fixture.processor.StartRequests().empty());
  // Reading still works.
  EXPECT_EQ(storage.GetConfiguration().GetRegistrationServer().GetPort(), 443u);
}

TEST(ConfigurationStorage, MissingServicesThrowTheHoldersErrors) {
  PlatformStandin::ServiceProviderStandin services;
  // One holder serves all three attempts; what is registered later is found through it at the next
  // construction.
  const Runtime::ServiceHolder holder(&services);
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { Msp::Agent::ConfigurationStorage storage(holder); }),
              HasCode(0x17e000bu));
  Fixture fixture;
  PlatformStandin::ComponentStandin store;
  store.Offer<Zud::PostOffice>(&fixture.post_office);
  // With only the post office available the error changes from 0x17e000b to 0x17e000f. So the post
  // office is looked up first and the message processor after it.
  services.Register(272, &store);
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { Msp::Agent::ConfigurationStorage storage(holder); }),
              HasCode(0x17e000fu));
  PlatformStandin::ComponentStandin messages;
  messages.Offer<Vum::MessageProcessor>(&fixture.processor);
  services.Register(304, &messages);
  // With both services registered construction succeeds, and the read shows that the storage
  // really uses the post office it was given.
  Msp::Agent::ConfigurationStorage storage(holder);
  EXPECT_EQ(storage.GetConfiguration().GetRegistrationServer().GetPort(), 443u);
}

}  // namespace
