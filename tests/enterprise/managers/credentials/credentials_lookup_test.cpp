// The credentials lookup over the host stand-ins: agent, activity profile and operational
// profile in that order, the options of the operational profile, the front's kinds, and no
// secret in a log line, a trace or an error.
#include "enterprise/managers/credentials/credentials_lookup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/managers/access/client/user_profile.h"
#include "platform/activity_context_standin.h"
#include "tests/enterprise/managers/credentials/credentials_host.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"
#include "tests/support/trace_recorder.h"

namespace {

using namespace CredentialsTest;
using CredentialsManagement::CredentialsAccessor;
using Operation = PlatformStandin::ProfileServicesStandin::Operation;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;

const Common::ErrorLocation kSite{0x5eed, "tests/credentials/site", "Asking", 12};

// The IDs all differ, so a recorded query tells by its ID whether the activity's profile, the
// operational profile or the operational context was asked.
const Common::Guid kActivityProfile = Id("11111111-2222-3333-4444-555555555555");
const Common::Guid kOperationalProfile = Id("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
const Common::Guid kOperationalContext = Id("0C0C0C0C-0C0C-0C0C-0C0C-0C0C0C0C0C0C");
// The expected log line for an activity without a profile spells this ID out, so the two must
// change together.
const Common::Guid kActivity = Id("8F01AC13-F59E-4851-9204-DE1FD77E36B4");

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

std::string Text(const Common::String& text) { return ConvertToUtf8(text); }
// Empty credentials become "/", which stays distinct from the "<null>/" that Ask's null answer
// gives.
std::string Text(const Common::Credentials& credentials) {
  return Text(credentials.UserName) + "/" + Text(credentials.Password);
}

// An options or environment composite with `name` = `value`.
std::shared_ptr<const Lyx::View::Unit> With(const char* name, std::unique_ptr<Lyx::Construction::Unit> value) {
  std::unique_ptr<Lyx::Construction::Unit> unit = Factory().CreateComposite();
  Lyx::Util::AddProperty(*unit, Lyx::StaticName::Owning(name), std::move(value), Factory());
  return std::shared_ptr<const Lyx::View::Unit>(std::move(unit));
}

class CredentialsLookupTest : public ::testing::Test {
 protected:
  CredentialsLookupTest() {
    context_.SetServices(&services_);
    // The second ID is the activity's, the one named in the log line when no profile is found.
    context_.SetIds(Common::Guid(), kActivity);
  }

  // The activity's profile: a persistent one of kActivityProfile.
  void GiveActivityProfile() {
    context_.SetUserProfile(std::make_shared<AccessManagement::Facade::PersistentProfile>(
        kSite, kActivityProfile, AccessManagement::GetProfileServices(services_)));
  }

  Common::Credentials Ask(uint32_t kind, const Common::String& uri) {
    const std::unique_ptr<CredentialsManagement::CredentialsLookup> lookup =
        CredentialsManagement::StartLookupWithActivityContext(context_);
    const CredentialsManagement::CredentialsLookupResult result = lookup->Lookup(kSite, kind, uri);
    // A null result gets a made-up user name, because empty credentials are a real answer and must
    // not look the same.
    if (result.IsNull) return {u"<null>", u""};
    return result.Credentials;
  }

  // The credential queries the profile stand-in got, as "operation id kind".
  std::vector<std::string> Queries() const {
    // Keeps the two credential operations in call order and drops the rest, so calls made while a
    // profile is being set up don't disturb the expected lists.
    std::vector<std::string> queries;
    for (const auto& call : host_.profiles.Calls()) {
      if (call.operation == Operation::kGetProfileCredentials) {
        queries.push_back("profile " + call.id.ToString() + " " + std::to_string(call.kind));
      } else if (call.operation == Operation::kGetContextCredentials) {
        queries.push_back("context " + call.id.ToString() + " " + std::to_string(call.kind));
      }
    }
    return queries;
  }

  // The order of these members matters: the host registers itself with the services in its
  // constructor, so the services must exist first. Destruction runs the other way round, and the
  // context goes before what it points to.
  PlatformStandin::ServiceProviderStandin services_;
  CredentialsHost host_{services_};
  PlatformStandin::ActivityContextStandin context_;
};

TEST_F(CredentialsLookupTest, AgentThenActivityProfileThenOperationalProfileTheFirstAnswerWins) {
  host_.StoreAgentConfiguration("agent-1", u"agent-user");
  GiveActivityProfile();
  host_.profiles.SwitchOperationalContextOn(kOperationalProfile, kOperationalContext);
  // Both profiles hold the online location for each kind under different user names, so the text
  // of an answer shows which source gave it.
  for (const uint32_t kind : {5u, 6u, 9u}) {
    host_.profiles.AddCredentials(kActivityProfile, kind, kOnlineUri, {u"activity", u"a-pass"});
    host_.profiles.AddCredentials(kOperationalProfile, kind, kOnlineUri, {u"operational", u"o-pass"});
  }
  // Just the operational profile knows the share, and just for kind 5, which forces that request
  // through the earlier sources.
  host_.profiles.AddCredentials(kOperationalProfile, 5, kShareUri, {u"operational", u"share-pass"});

  // Online kind 5: the agent's user name in both fields; no profile is asked.
  EXPECT_EQ(Text(Ask(5, kOnlineUri)), "agent-user/agent-user");
  EXPECT_THAT(Queries(), testing::IsEmpty());
  // Kinds 6 and 9 never go to the agent.
  EXPECT_EQ(Text(Ask(6, kOnlineUri)), "activity/a-pass");
  EXPECT_EQ(Text(Ask(9, kOnlineUri)), "activity/a-pass");
  // Forgets the queries of the kind 6 and 9 requests, so that the list below belongs to the share
  // alone.
  host_.profiles.ClearCalls();
  // Neither the agent (not online) nor the activity profile: the operational profile answers,
  // its context asked before its own profile.
  EXPECT_EQ(Text(Ask(5, kShareUri)), "operational/share-pass");
  // The activity profile and the operational context are asked and have nothing, because the share
  // was stored under the operational profile's ID; the third query finds it.
  EXPECT_THAT(Queries(), testing::ElementsAre("profile 11111111-2222-3333-4444-555555555555 5",
                                              "context 0C0C0C0C-0C0C-0C0C-0C0C-0C0C0C0C0C0C 5",
                                              "profile AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE 5"));
  // Nobody holds it: null.
  EXPECT_EQ(Text(Ask(5, u"smb://other/share")), "<null>/");
}

TEST_F(CredentialsLookupTest, TheAgentsEmptyAnswerStillWinsForAnOnlineLocation) {
  host_.StoreAgentConfiguration("", u"agent-user");  // no agent ID: empty credentials
  GiveActivityProfile();
  host_.profiles.AddCredentials(kActivityProfile, 5, kOnlineUri, {u"activity", u"a-pass"});
  // The slash stands for an empty answer that is not null. Had the agent's result been null, the
  // activity profile would have given "activity/a-pass".
  EXPECT_EQ(Text(Ask(5, kOnlineUri)), "/");
  EXPECT_THAT(Queries(), testing::IsEmpty());
}

TEST_F(CredentialsLookupTest, WithoutTheAgentClientTheProfilesAnswerOnlineLocations) {
  host_.StoreAgentConfiguration("agent-1", u"agent-user");
  GiveActivityProfile();
  host_.profiles.AddCredentials(kActivityProfile, 5, kOnlineUri, {u"activity", u"a-pass"});
  host_.agent.SetEnabled(false);
  EXPECT_EQ(Text(Ask(5, kOnlineUri)), "activity/a-pass");
  // A disabled agent client also keeps the store from being read, even though a configuration is
  // there.
  EXPECT_TRUE(host_.post_office.ReportViews().empty());
}

TEST_F(CredentialsLookupTest, TheAgentConfigurationIsReadOnceALookup) {
  host_.StoreAgentConfiguration("agent-1", u"agent-user");
  // The lookup is held here instead of going through Ask, which would start a new one for each
  // request.
  const std::unique_ptr<CredentialsManagement::CredentialsLookup> lookup =
      CredentialsManagement::StartLookupWithActivityContext(context_);
  // Starting the lookup reads nothing yet; the configuration is fetched by the first request that
  // needs it.
  EXPECT_TRUE(host_.post_office.ReportViews().empty());
  EXPECT_FALSE(lookup->Lookup(kSite, 5, kOnlineUri).IsNull);
  // Another account in the URI doesn't cause a second read: after both requests the counts of
  // store reports and agent queries are still 1.
  EXPECT_FALSE(lookup->Lookup(kSite, 5, u"omvx:/online?account=b").IsNull);
  EXPECT_EQ(host_.post_office.ReportViews().size(), 1u);
  EXPECT_EQ(host_.agent.QueryCalls(), 1);
}

TEST_F(CredentialsLookupTest, AnActivityWithoutAProfileLogsOneLineAndStillLooksUp) {
  host_.StoreAgentConfiguration("agent-1", u"agent-user");
  host_.profiles.SwitchOperationalContextOn(kOperationalProfile, kOperationalContext);
  host_.profiles.AddCredentials(kOperationalProfile, 9, kVmFileUri, {u"operational", u"o-pass"});
  // Capturing has to begin before the lookup starts, since the line is written while it is being
  // set up.
  TestSupport::LogCapture log(1);
  const std::unique_ptr<CredentialsManagement::CredentialsLookup> lookup =
      CredentialsManagement::StartLookupWithActivityContext(context_);
  std::vector<std::string> lines;
  for (const std::string& line : log.Lines()) {
    if (line.find("credentials_management") == std::string::npos) continue;
    // Keeps the first two characters and the text after the last separator, which gives "2 "
    // followed by the message. A line without a separator would come through whole: the failed
    // search plus 3 wraps round to position 2.
    lines.push_back(line.substr(0, 2) + line.substr(line.rfind(" | ") + 3));
  }
  EXPECT_THAT(lines, testing::ElementsAre("2 CredentialsAccessor couldn't find effective user profile ID for "
                                          "activity '8F01AC13-F59E-4851-9204-DE1FD77E36B4'"));
  // Without an activity profile the other two sources remain in use: the agent for the online
  // location, the operational profile for the file.
  EXPECT_EQ(Text(lookup->Lookup(kSite, 5, kOnlineUri).Credentials), "agent-user/agent-user");
  EXPECT_EQ(Text(lookup->Lookup(kSite, 9, kVmFileUri).Credentials), "operational/o-pass");
}

TEST_F(CredentialsLookupTest, AProtectionPlanMakesTheActivityProfileAPersistentOneOfTheSameId) {
  // The activity's own profile is an operational one: it would ask its context first.
  host_.profiles.SwitchOperationalContextOn(kActivityProfile, kOperationalContext);
  // Must come after the switch above: the operational profile takes its profile and context IDs
  // when it is built. It goes on asking both after the context is switched off.
  context_.SetUserProfile(std::make_shared<AccessManagement::Facade::OperationalUserProfile>(
      kSite, AccessManagement::GetProfileServices(services_)));
  // With the context off, the lookup has no operational source of its own, so the queries below
  // come from the activity's profile alone.
  host_.profiles.SwitchOperationalContextOff();
  host_.profiles.ClearCalls();
  (void)Ask(9, kVmFileUri);
  EXPECT_THAT(Queries(), testing::ElementsAre("context 0C0C0C0C-0C0C-0C0C-0C0C-0C0C0C0C0C0C 9",
                                              "profile 11111111-2222-3333-4444-555555555555 9"));
  host_.profiles.ClearCalls();
  // The plan's ID is deliberately another than the activity profile's. The next query still names
  // 11111111-2222-3333-4444-555555555555, so the plan replaces the kind of profile and not its ID.
  context_.SetEnvironment(With("ProtectionPlanID", Factory().CreateGuid(kOperationalProfile)));
  (void)Ask(9, kVmFileUri);
  // The context query is gone: a persistent profile is asked under its own ID alone.
  EXPECT_THAT(Queries(), testing::ElementsAre("profile 11111111-2222-3333-4444-555555555555 9"));
}

TEST_F(CredentialsLookupTest, ConstructionFailuresPassOn) {
  // No operational user context readable: the profile's construction error.
  host_.profiles.SwitchOperationalContextOn(kOperationalProfile, kOperationalContext);
  // This failure comes out as the profile's own construction error, 0x02760004, and not as the
  // code given here.
  host_.profiles.FailWith(Operation::kGetUserContext, Common::Error(0xE0000061u, COMMON_ERROR_LOCATION()));
  // No request is made: these errors already leave the start of the lookup, so a caller must
  // expect them before asking for anything.
  const auto start = [&] { (void)CredentialsManagement::StartLookupWithActivityContext(context_); };
  EXPECT_THAT(ExpectThrows<Common::Error>(start),
              HasCode(0x02760004u));
  // A failure of the check for an operational context passes through with its code unchanged,
  // unlike the one before. It is not taken to mean that there is no context.
  host_.profiles.FailWith(Operation::kHasOperationalContext, Common::Error(0xE0000062u, COMMON_ERROR_LOCATION()));
  EXPECT_THAT(ExpectThrows<Common::Error>(start),
              HasCode(0xE0000062u));
  // No profile services at all.
  PlatformStandin::ServiceProviderStandin bare;
  PlatformStandin::ActivityContextStandin other;
  other.SetServices(&bare);
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)CredentialsManagement::StartLookupWithActivityContext(other); }),
              HasCode(0x00AC0002u));
}

TEST_F(CredentialsLookupTest, AFailingProfileQueryPassesThroughTheCompositeAndTheFront) {
  GiveActivityProfile();
  host_.profiles.FailWith(Operation::kGetProfileCredentials, Common::Error(0xE0000063u, COMMON_ERROR_LOCATION()));
  CredentialsAccessor accessor(CredentialsManagement::StartLookupWithActivityContext(context_));
  const Common::Error error =
      ExpectThrows<Common::Error>([&] { (void)accessor.GetLocationCredentials(kSite, kShareUri); });
  // The profile wraps the host's error: 0x02760003 outside, with the original 0xE0000063 as its
  // reason. A failing source ends the request and is not treated as having no answer.
  EXPECT_THAT(error, HasCode(0x02760003u));
  EXPECT_THAT(error.GetReason(), HasCode(0xE0000063u));
}

// Tests the operational lookup by itself, with no agent or activity profile ahead of it. The base
// class has already built the host by the time this constructor fills it.
class OperationalAccessorTest : public CredentialsLookupTest {
 protected:
  OperationalAccessorTest() {
    host_.profiles.SwitchOperationalContextOn(kOperationalProfile, kOperationalContext);
    for (const uint32_t kind : {5u, 6u, 9u}) {
      host_.profiles.AddCredentials(kOperationalProfile, kind, kShareUri, {u"operational", u"o-pass"});
    }
  }
  // The answers for kinds 5, 6 and 9 of the lookup the options give.
  std::vector<std::string> Answers(const std::shared_ptr<const Lyx::View::Unit>& options) {
    CredentialsManagement::CredentialsLookups lookups;
    // The function adds to the caller's list instead of returning a lookup, so "not available"
    // shows as a list that stays empty.
    CredentialsManagement::TryToAddOperationalAccessor(lookups, AccessManagement::GetProfileServices(services_),
                                                       options);
    std::vector<std::string> answers;
    // Guards the access to the first element below and reports the count as text, which is what
    // the test without an operational context expects.
    if (lookups.size() != 1) return {"lookups: " + std::to_string(lookups.size())};
    for (const uint32_t kind : {5u, 6u, 9u}) {
      const auto result = lookups[0]->Lookup(kSite, kind, kShareUri);
      answers.push_back(result.IsNull ? "null" : Text(result.Credentials));
    }
    return answers;
  }
};

TEST_F(OperationalAccessorTest, TheOptionsRefuseTheirKindsOnly) {
  // No options at all means no restriction, so this line is the baseline for the others.
  EXPECT_THAT(Answers(nullptr), testing::ElementsAre("operational/o-pass", "operational/o-pass", "operational/o-pass"));
  // Each option set to true shuts off one kind: the location option kind 5, the archive option
  // kind 6. Kind 9 is answered in each case.
  EXPECT_THAT(Answers(With("UseTempProfileForLocation", Factory().CreateBoolean(true))),
              testing::ElementsAre("null", "operational/o-pass", "operational/o-pass"));
  EXPECT_THAT(Answers(With("UseTempProfileForArchive", Factory().CreateBoolean(true))),
              testing::ElementsAre("operational/o-pass", "null", "operational/o-pass"));
  // False has the same effect as leaving the option out: it is the value that counts, not the
  // presence of the name.
  EXPECT_THAT(Answers(With("UseTempProfileForLocation", Factory().CreateBoolean(false))),
              testing::ElementsAre("operational/o-pass", "operational/o-pass", "operational/o-pass"));
  EXPECT_THAT(Answers(With("Other", Factory().CreateBoolean(true))),
              testing::ElementsAre("operational/o-pass", "operational/o-pass", "operational/o-pass"));
}

TEST_F(OperationalAccessorTest, AnOptionOfAnotherKindIsTheConversionErrorOverTheBoolOne) {
  for (const char* name : {"UseTempProfileForArchive", "UseTempProfileForLocation"}) {
    SCOPED_TRACE(name);
    CredentialsManagement::CredentialsLookups lookups;
    const Common::Error error = ExpectThrows<Common::Error>([&] {
      // The number 1 is not accepted as true; an option that isn't a boolean is an error.
      CredentialsManagement::TryToAddOperationalAccessor(lookups, AccessManagement::GetProfileServices(services_),
                                                         With(name, Factory().CreateDWord(1)));
    });
    EXPECT_THAT(error, HasCode(0xfa0018u));
    // The description names the option at fault, and the reason below keeps the underlying
    // conversion error with a code of its own.
    EXPECT_THAT(Common::Error::GetDescriptionUtf8(error), testing::HasSubstr(name));
    EXPECT_TRUE(error.GetReason().IsFailure());
    EXPECT_NE(error.GetReason().GetCode(), 0xfa0018u);
    // The options are checked before anything is added, so a failure leaves the caller's list as
    // it was.
    EXPECT_TRUE(lookups.empty());
  }
}

TEST_F(OperationalAccessorTest, NoOperationalContextAddsNothing) {
  // Undoes the switch made in the fixture's constructor. A missing operational context is no error
  // here.
  host_.profiles.SwitchOperationalContextOff();
  EXPECT_THAT(Answers(nullptr), testing::ElementsAre("lookups: 0"));
}

// A lookup that records what it is asked and answers a fixed result.
class RecordingLookup final : public CredentialsManagement::CredentialsLookup {
 public:
  explicit RecordingLookup(CredentialsManagement::CredentialsLookupResult answer) : answer_(std::move(answer)) {}
  CredentialsManagement::CredentialsLookupResult Lookup(const Common::ErrorLocation& location, uint32_t kind,
                                                        const Common::String& uri) override {
    // The function name from the location is recorded as well, which proves that the accessor
    // hands on its caller's location and not one of its own.
    asked.push_back(std::string(location.function) + " " + std::to_string(kind) + " " + Text(uri));
    return answer_;
  }
  std::vector<std::string> asked;

 private:
  CredentialsManagement::CredentialsLookupResult answer_;
};

TEST(CredentialsAccessor, KindsByUriAndEmptyCredentialsForNoAnswer) {
  // An accessor without a lookup is allowed and answers with empty credentials.
  EXPECT_EQ(Text(CredentialsAccessor(nullptr).GetLocationCredentials(kSite, kShareUri)), "/");
  EXPECT_EQ(Text(CredentialsAccessor(nullptr).GetArchivePassword(kSite, kShareUri)), "");

  // Shared, because the accessor uses it while the test still needs to read what was asked
  // afterwards.
  auto answering =
      std::make_shared<RecordingLookup>(CredentialsManagement::CredentialsLookupResult{false, {u"u", u"p"}});
  CredentialsAccessor accessor(answering);
  EXPECT_EQ(Text(accessor.GetLocationCredentials(kSite, kVmFileUri)), "u/p");
  // A query part doesn't change the kind: both forms of the vmfile location are asked as kind 9.
  // The longer name "omvx:/vmfiles" falls back to 5, so a shared beginning isn't enough.
  EXPECT_EQ(Text(accessor.GetLocationCredentials(kSite, u"omvx:/vmfile?x=1")), "u/p");
  EXPECT_EQ(Text(accessor.GetLocationCredentials(kSite, kShareUri)), "u/p");
  EXPECT_EQ(Text(accessor.GetLocationCredentials(kSite, u"omvx:/vmfiles")), "u/p");
  // Asks for kind 6 whatever the URI is here, and gives back the password alone, without the user
  // name.
  EXPECT_EQ(Text(accessor.GetArchivePassword(kSite, kShareUri)), "p");
  EXPECT_THAT(answering->asked, testing::ElementsAre("Asking 9 omvx:/vmfile", "Asking 9 omvx:/vmfile?x=1",
                                                     "Asking 5 smb://server/share", "Asking 5 omvx:/vmfiles",
                                                     "Asking 6 smb://server/share"));

  // A null result with texts in it still gives empty credentials.
  auto silent = std::make_shared<RecordingLookup>(CredentialsManagement::CredentialsLookupResult{true, {u"u", u"p"}});
  // The null flag decides, not the texts: "u" and "p" must not get out of a result marked as null.
  EXPECT_EQ(Text(CredentialsAccessor(silent).GetLocationCredentials(kSite, kShareUri)), "/");
  EXPECT_EQ(Text(CredentialsAccessor(silent).GetArchivePassword(kSite, kShareUri)), "");
}

// Everything an error carries: its description and its byte form.
std::string Everything(const Common::Error& error) {
  uint32_t size = 0;
  // The call fills in the size, and the text below is built with it, because the byte form may
  // hold zero bytes that would otherwise cut the search short.
  const std::unique_ptr<uint8_t[]> bytes = error.Serialize(size);
  return Common::Error::GetDescriptionUtf8(error) + std::string(reinterpret_cast<const char*>(bytes.get()), size);
}

TEST(CredentialsLookupSecrets, NoMarkerReachesALogATraceOrAnError) {
  struct Path {
    const char* name;
    std::function<void(CredentialsHost&, PlatformStandin::ActivityContextStandin&)> setup;
  };
  // Builds a stored configuration with a different marker in each sensitive place, so that a find
  // tells which value got out.
  const auto store = [] {
    Msp::Agent::Dto::Configuration configuration(Factory());
    configuration.SetAgentID("MARKERAGENT");
    configuration.SetAuthentication({u"MARKERUSER", u"MARKERPASSWORD"});
    // The two further secrets are added to the copied unit directly; the configuration's setters
    // used here cover the agent ID and the authentication.
    std::unique_ptr<Lyx::Construction::Unit> unit = configuration.Copy();
    Lyx::Util::AddProperty(*unit, "AgentSecret", Factory().CreateString(u"MARKERSECRET"), Factory());
    Lyx::Util::AddProperty(Lyx::Util::GetProperty(*unit, Lyx::StaticName::Owning("Zmq")).GetValue(), "ZmqPrivateKey",
                           Factory().CreateString(u"MARKERZMQ"), Factory());
    return unit;
  };
  const Path paths[] = {
      {"found",
       [&](CredentialsHost& host, auto&) { host.post_office.Put(std::shared_ptr<const Lyx::View::Unit>(store())); }},
      {"missing", [](CredentialsHost&, auto&) {}},
      {"failing host",
       [&](CredentialsHost& host, auto&) {
         host.post_office.Put(std::shared_ptr<const Lyx::View::Unit>(store()));
         // Each failure has its own code, and both the store and the profile queries fail, so
         // error handling is exercised on the agent's path and on the profiles'.
         host.post_office.FailNextReport(Common::Error(0xE0000077u, COMMON_ERROR_LOCATION()));
         host.profiles.FailWith(Operation::kGetProfileCredentials, Common::Error(0xE0000078u, COMMON_ERROR_LOCATION()));
         host.profiles.FailWith(Operation::kGetContextCredentials, Common::Error(0xE0000079u, COMMON_ERROR_LOCATION()));
       }},
      {"malformed configuration",
       [&](CredentialsHost& host, auto&) {
         std::unique_ptr<Lyx::Construction::Unit> unit = store();
         // The misplaced value is itself a marker, so an error that quoted the offending text
         // would be caught.
         Lyx::Util::AddProperty(*unit, "Authentication", Factory().CreateString(u"MARKERUSER"), Factory());
         host.post_office.Put(std::shared_ptr<const Lyx::View::Unit>(std::move(unit)));
       }},
      {"malformed user name",
       [&](CredentialsHost& host, auto&) {
         std::unique_ptr<Lyx::Construction::Unit> unit = store();
         Lyx::Construction::Unit& authentication =
             Lyx::Util::GetProperty(*unit, Lyx::StaticName::Owning("Authentication")).GetValue();
         // Here the authentication part keeps its shape and only the user name has the wrong kind,
         // which lets reading get further than in the case before.
         Lyx::Util::AddProperty(authentication, "UserName", Factory().CreateDWord(7), Factory());
         host.post_office.Put(std::shared_ptr<const Lyx::View::Unit>(std::move(unit)));
       }},
  };
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    // The recorders are declared outside the inner block, so they are still listening while the
    // host and the services are torn down.
    TestSupport::LogCapture log(1);
    TestSupport::TraceRecorder traces;
    std::vector<Common::Error> errors;
    std::vector<std::string> served;
    {
      PlatformStandin::ServiceProviderStandin services;
      CredentialsHost host(services);
      PlatformStandin::ActivityContextStandin context;
      context.SetServices(&services);
      context.SetUserProfile(std::make_shared<AccessManagement::Facade::PersistentProfile>(
          kSite, kActivityProfile, AccessManagement::GetProfileServices(services)));
      host.profiles.SwitchOperationalContextOn(kOperationalProfile, kOperationalContext);
      host.profiles.AddCredentials(kActivityProfile, 6, kShareUri, {u"MARKERUSER", u"MARKERPASSWORD"});
      // Stored under the context's ID, not the profile's, so that the answer for kind 9 comes from
      // the operational context.
      host.profiles.AddCredentials(kOperationalContext, 9, kVmFileUri, {u"MARKERUSER", u"MARKERPASSWORD"});
      // Runs after the common arrangement, so that the failures it sets apply to requests which
      // would otherwise find credentials.
      path.setup(host, context);
      // In the "found" case the four requests are answered in turn by the agent, the activity
      // profile, the operational context and nobody.
      for (const auto& [kind, uri] : std::vector<std::pair<uint32_t, Common::String>>{
               {5, kOnlineUri}, {6, kShareUri}, {9, kVmFileUri}, {5, kShareUri}}) {
        // The attempt is made for each request separately, so a failure in one doesn't keep the
        // others from running. Starting the lookup is inside it too.
        try {
          CredentialsAccessor accessor(CredentialsManagement::StartLookupWithActivityContext(context));
          served.push_back(Text(accessor.Get(kSite, kind, uri)));
        } catch (const Common::Error& error) {
          errors.push_back(error);
        }
      }
      // A second context without a profile gives the log line too.
      PlatformStandin::ActivityContextStandin bare;
      bare.SetServices(&services);
      try {
        (void)CredentialsManagement::StartLookupWithActivityContext(bare)->Lookup(kSite, 5, kOnlineUri);
      } catch (const Common::Error& error) {
        errors.push_back(error);
      }
    }
    // Without this check the search below could pass just because no secret had ever been handled.
    // The credentials served do carry the markers, as they should, and are not searched.
    if (std::string(path.name) == "found") {
      EXPECT_THAT(served, testing::ElementsAre("MARKERUSER/MARKERUSER", "MARKERUSER/MARKERPASSWORD",
                                               "MARKERUSER/MARKERPASSWORD", "/"));
    }
    // Likewise, the failing case must really have produced errors to search.
    if (std::string(path.name) == "failing host") {
      EXPECT_FALSE(errors.empty());
    }
    for (const char* marker : {"MARKERSECRET", "MARKERZMQ", "MARKERUSER", "MARKERPASSWORD"}) {
      SCOPED_TRACE(marker);
      for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(marker), std::string::npos) << line;
      // Both the errors that were traced and those that reached the caller are searched, in their
      // description and their byte form.
      for (const TestSupport::TracedError& traced : traces.Errors()) {
        EXPECT_EQ(Everything(traced.error).find(marker), std::string::npos) << Everything(traced.error);
      }
      for (const Common::Error& error : errors) {
        EXPECT_EQ(Everything(error).find(marker), std::string::npos) << Everything(error);
      }
    }
  }
}

TEST(CredentialsLookupResultPrinting, ANullResultAndAnAnswerWithItsPasswordMasked) {
  // A result made without arguments is null, so a source with nothing to say can return one as it
  // stands.
  EXPECT_EQ(::testing::PrintToString(CredentialsManagement::CredentialsLookupResult{}), "null");
  // GoogleTest uses this same printing in its failure messages, so a failed comparison of results
  // shows the user name but not the password.
  EXPECT_EQ(::testing::PrintToString(CredentialsManagement::CredentialsLookupResult{false, {u"alice", u"pw"}}),
            " Root (Composite)   [Is (Common::String) = Common::Credentials]   [Version (y) = 1]"
            "   Password (Common::String) = ***   UserName (Common::String) = alice");
}

}  // namespace
