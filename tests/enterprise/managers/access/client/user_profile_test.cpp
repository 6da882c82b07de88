// Profiles over the profile-services stand-in: routing to the view and the vault, the caller
// named in every call, and the errors each failure becomes.
#include "enterprise/managers/access/client/user_profile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "enterprise/common/strings/utf8.h"
#include "platform/profile_services_standin.h"
#include "platform/service_provider_standin.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"
#include "tests/support/trace_recorder.h"

namespace {

using AccessManagement::Facade::OperationalUserProfile;
using AccessManagement::Facade::PersistentProfile;
using Operation = PlatformStandin::ProfileServicesStandin::Operation;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextIs;

Common::Guid G(const char* text) {
  Common::Guid id;
  (void)Common::ParseGuidOrZero(id, text);
  return id;
}

const Common::Guid kProfile = G("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
const Common::Guid kContext = G("11111111-2222-3333-4444-555555555555");
const Common::Guid kOther = G("FFFFFFFF-0000-FFFF-0000-FFFFFFFFFFFF");
const Common::Guid kWellKnown = G("23002D64-E4A6-493D-AA18-BEC82B304E98");
const Common::ErrorLocation kSite{0x1a2b3c, "tests/access/site", "CallingFunction", 77};

Common::Error HostError(uint32_t code) { return Common::Error(code, u"host failure", COMMON_ERROR_LOCATION()); }

class UserProfileTest : public ::testing::Test {
 protected:
  UserProfileTest() { provider_.Register(627, &profiles_); }

  AccessManagement::ProfileServices Services() { return AccessManagement::GetProfileServices(provider_); }

  std::vector<Operation> Operations() const {
    std::vector<Operation> operations;
    for (const auto& call : profiles_.Calls()) operations.push_back(call.operation);
    return operations;
  }

  PlatformStandin::ProfileServicesStandin profiles_;
  PlatformStandin::ServiceProviderStandin provider_;
};

void ExpectWrapped(const Common::Error& error, uint32_t code, const char* text, uint32_t reason_code) {
  EXPECT_THAT(error, HasCode(code));
  EXPECT_THAT(error, TextIs(text));
  EXPECT_THAT(error.GetReason(), HasCode(reason_code));
}

void ExpectAtSite(const Common::Error& error) {
  EXPECT_EQ(error.GetLocation().id, kSite.id);
  EXPECT_EQ(error.GetLocation().line, kSite.line);
  EXPECT_STREQ(error.GetLocation().function, kSite.function);
}

TEST_F(UserProfileTest, ServicesAreTheOneObjectOf627CastToBothInterfaces) {
  const AccessManagement::ProfileServices services = Services();
  EXPECT_EQ(services.Vault, static_cast<AccessManagement::ProfileVault*>(&profiles_));
  EXPECT_EQ(services.View, static_cast<AccessManagement::ProfileView*>(&profiles_));
  EXPECT_EQ(provider_.Lookups(), (std::vector<uint32_t>{627, 627}));
}

TEST(ProfileServices, MissingOrMistypedServiceIsRefused) {
  PlatformStandin::ServiceProviderStandin provider;
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { AccessManagement::GetProfileServices(provider); }),
              HasCode(0x00AC0002u));

  PlatformStandin::ComponentStandin nothing;
  provider.Register(627, &nothing);
  const Common::Error no_vault = ExpectThrows<Common::Error>([&] { AccessManagement::GetProfileServices(provider); });
  EXPECT_THAT(no_vault, HasCode(0x017E0019u));
  EXPECT_THAT(no_vault, TestSupport::TextContains("N16AccessManagement12ProfileVaultE"));

  PlatformStandin::ProfileServicesStandin profiles;
  PlatformStandin::ComponentStandin vault_only;
  vault_only.Offer<AccessManagement::ProfileVault>(&profiles);
  provider.Register(627, &vault_only);
  const Common::Error no_view = ExpectThrows<Common::Error>([&] { AccessManagement::GetProfileServices(provider); });
  EXPECT_THAT(no_view, HasCode(0x017E0019u));
  EXPECT_THAT(no_view, TestSupport::TextContains("N16AccessManagement11ProfileViewE"));
}

TEST_F(UserProfileTest, OperationalContextIsTheViewsAnswer) {
  const AccessManagement::ProfileServices services = Services();
  EXPECT_FALSE(AccessManagement::HasOperationalContext(services));
  profiles_.SwitchOperationalContextOn(kProfile, kContext);
  EXPECT_TRUE(AccessManagement::HasOperationalContext(services));
  profiles_.FailWith(Operation::kHasOperationalContext, HostError(0xE0000001));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { AccessManagement::HasOperationalContext(services); }),
              HasCode(0xE0000001u));
}

TEST_F(UserProfileTest, UserContextNamesTheCaller) {
  profiles_.SwitchOperationalContextOn(kProfile, kContext);
  const AccessManagement::Facade::UserContext context = AccessManagement::Facade::GetUserContext(kSite, Services());
  EXPECT_EQ(context.ID, kProfile);
  EXPECT_EQ(context.ContextID, kContext);
  const auto calls = profiles_.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].operation, Operation::kGetUserContext);
  ASSERT_TRUE(calls[0].caller.has_value());
  EXPECT_EQ(calls[0].caller->LocationTag, 0x1a2b3cu);
  EXPECT_EQ(calls[0].caller->ExecutableName, u"module_tests");
  EXPECT_EQ(calls[0].caller->ModuleName, u"module_tests");
}

TEST_F(UserProfileTest, UnreadableUserContextIsWrappedWithTheCallersTag) {
  const AccessManagement::ProfileServices services = Services();
  // Without an operational context the stand-in refuses, as it does on a failure.
  const Common::Error none =
      ExpectThrows<Common::Error>([&] { AccessManagement::Facade::GetUserContext(kSite, services); });
  ExpectWrapped(none, 0x02760004, "The user context of the caller cannot be read (call site 0x1a2b3c).", 0xE0000627);

  profiles_.SwitchOperationalContextOn(kProfile, kContext);
  profiles_.FailWith(Operation::kGetUserContext, HostError(0xE0000002));
  const Common::ErrorLocation big_tag{0xFEDCBA9876543210ull, "f", "g", 1};
  const Common::Error failed =
      ExpectThrows<Common::Error>([&] { AccessManagement::Facade::GetUserContext(big_tag, services); });
  ExpectWrapped(failed, 0x02760004, "The user context of the caller cannot be read (call site 0xfedcba9876543210).",
                0xE0000002);
  EXPECT_STREQ(failed.GetLocation().function, "GetUserContext");
  EXPECT_EQ(failed.GetLocation().line, 405u);
  EXPECT_STREQ(failed.GetLocation().file, "enterprise/managers/access/client/user_profile");

  const Common::Error construction =
      ExpectThrows<Common::Error>([&] { OperationalUserProfile profile(kSite, services); });
  ExpectWrapped(construction, 0x02760004, "The user context of the caller cannot be read (call site 0x1a2b3c).",
                0xE0000002);
}

TEST_F(UserProfileTest, ProfilesTakeTheirIds) {
  const AccessManagement::ProfileServices services = Services();
  profiles_.SwitchOperationalContextOn(kProfile, kContext);
  const OperationalUserProfile operational(kSite, services);
  EXPECT_EQ(operational.GetID(), kProfile);
  EXPECT_EQ(operational.GetContextID(), kContext);

  const PersistentProfile persistent(kSite, kOther, services);
  EXPECT_EQ(persistent.GetID(), kOther);
  EXPECT_EQ(persistent.GetContextID(), Common::Guid());
}

TEST_F(UserProfileTest, PersistentProfileRefusesTheZeroId) {
  const AccessManagement::ProfileServices services = Services();
  const Common::Error error =
      ExpectThrows<Common::Error>([&] { PersistentProfile profile(kSite, Common::Guid(), services); });
  EXPECT_THAT(error, HasCode(0x02760006u));
  EXPECT_THAT(error, TextIs("The user profile 00000000-0000-0000-0000-000000000000 cannot be opened: the profile "
                            "ID is empty."));
  ExpectAtSite(error);
  EXPECT_TRUE(profiles_.Calls().empty());
}

TEST_F(UserProfileTest, DeriveIdKeepsTheWellKnownProfileAndOtherwiseXors) {
  const AccessManagement::ProfileServices services = Services();
  EXPECT_EQ(AccessManagement::Facade::GetWellKnownProfileID(), kWellKnown);
  const PersistentProfile well_known(kSite, kWellKnown, services);
  for (const Common::Guid& other : {kOther, kContext, Common::Guid(), kWellKnown}) {
    EXPECT_EQ(well_known.DeriveID(other), kWellKnown);
  }
  const PersistentProfile profile(kSite, kProfile, services);
  const Common::Guid derived = profile.DeriveID(kOther);
  // Bytes in storage order: Data1 to Data3 little-endian, then Data4.
  EXPECT_EQ(derived, G("F0E1D2C3-4B5A-9687-8796-5A4B3C2D1E0F"));
  const PersistentProfile derived_profile(kSite, derived, services);
  EXPECT_EQ(derived_profile.DeriveID(kOther), kProfile);
  EXPECT_EQ(profile.DeriveID(Common::Guid()), kProfile);
}

TEST_F(UserProfileTest, PersistentProfileAsksItsOwnCredentialsOnce) {
  profiles_.AddCredentials(kProfile, 5, u"smb://server/share", {u"user", u"pass"});
  const PersistentProfile profile(kSite, kProfile, Services());

  Common::Credentials found;
  EXPECT_TRUE(profile.GetCredentials(kSite, 5, u"smb://server/share", found, true));
  EXPECT_EQ(found.UserName, u"user");
  EXPECT_EQ(found.Password, u"pass");
  auto calls = profiles_.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].operation, Operation::kGetProfileCredentials);
  EXPECT_EQ(calls[0].id, kProfile);
  EXPECT_EQ(calls[0].kind, 5u);
  EXPECT_EQ(calls[0].uri, u"smb://server/share");
  EXPECT_TRUE(calls[0].flag);
  EXPECT_EQ(calls[0].caller->LocationTag, 0x1a2b3cu);

  // The URI is compared exactly and the kind is part of the key.
  struct Miss {
    uint32_t kind;
    const char16_t* uri;
  };
  for (const Miss& miss :
       {Miss{5, u"smb://server/share/"}, Miss{5, u"SMB://server/share"}, Miss{9, u"smb://server/share"}}) {
    SCOPED_TRACE(ConvertToUtf8(miss.uri));
    Common::Credentials none;
    EXPECT_FALSE(profile.GetCredentials(kSite, miss.kind, miss.uri, none, false));
    EXPECT_EQ(none.UserName, u"");
  }
  EXPECT_EQ(profiles_.Calls().size(), 4u);
}

TEST_F(UserProfileTest, OperationalProfileAsksTheContextFirstThenTheProfile) {
  profiles_.SwitchOperationalContextOn(kProfile, kContext);
  profiles_.AddCredentials(kContext, 5, u"ftp://a", {u"context-user", u"context-pass"});
  profiles_.AddCredentials(kProfile, 5, u"ftp://a", {u"profile-user", u"profile-pass"});
  profiles_.AddCredentials(kProfile, 6, u"ftp://b", {u"", u"archive-pass"});
  const OperationalUserProfile profile(kSite, Services());
  profiles_.ClearCalls();
  const std::vector<Operation> kContextThenProfile{Operation::kGetContextCredentials,
                                                   Operation::kGetProfileCredentials};

  Common::Credentials first;
  EXPECT_TRUE(profile.GetCredentials(kSite, 5, u"ftp://a", first, false));
  EXPECT_EQ(first.UserName, u"context-user");
  EXPECT_EQ(Operations(), (std::vector<Operation>{Operation::kGetContextCredentials}));
  EXPECT_EQ(profiles_.Calls()[0].id, kContext);

  profiles_.ClearCalls();
  Common::Credentials second;
  EXPECT_TRUE(profile.GetCredentials(kSite, 6, u"ftp://b", second, false));
  EXPECT_EQ(second.Password, u"archive-pass");
  EXPECT_EQ(Operations(), kContextThenProfile);
  EXPECT_EQ(profiles_.Calls()[1].id, kProfile);

  profiles_.ClearCalls();
  Common::Credentials none;
  EXPECT_FALSE(profile.GetCredentials(kSite, 9, u"ftp://a", none, false));
  EXPECT_EQ(Operations(), kContextThenProfile);
}

TEST_F(UserProfileTest, ZeroIdsAreNotAskedForCredentials) {
  profiles_.SwitchOperationalContextOn(Common::Guid(), kContext);
  const OperationalUserProfile context_only(kSite, Services());
  profiles_.SwitchOperationalContextOn(Common::Guid(), Common::Guid());
  const OperationalUserProfile neither(kSite, Services());
  profiles_.ClearCalls();

  Common::Credentials none;
  EXPECT_FALSE(context_only.GetCredentials(kSite, 5, u"x", none, false));
  EXPECT_EQ(Operations(), (std::vector<Operation>{Operation::kGetContextCredentials}));
  profiles_.ClearCalls();
  EXPECT_FALSE(neither.GetCredentials(kSite, 5, u"x", none, false));
  EXPECT_TRUE(profiles_.Calls().empty());
}

TEST_F(UserProfileTest, CredentialFailuresAreWrappedAtTheCallSite) {
  profiles_.SwitchOperationalContextOn(kProfile, kContext);
  const OperationalUserProfile profile(kSite, Services());
  for (const Operation failing : {Operation::kGetContextCredentials, Operation::kGetProfileCredentials}) {
    profiles_.FailWith(failing, HostError(0xE0000003));
    Common::Credentials none;
    const Common::Error error =
        ExpectThrows<Common::Error>([&] { profile.GetCredentials(kSite, 5, u"ftp://a", none, false); });
    ExpectWrapped(error, 0x02760003, "The query of the user profile failed.", 0xE0000003);
    ExpectAtSite(error);
    const Common::Error fallback =
        ExpectThrows<Common::Error>([&] { profile.GetCredentialsOrDefault(kSite, 5, u"ftp://a", {u"d", u"e"}); });
    EXPECT_THAT(fallback, HasCode(0x02760003u));
    profiles_.StopFailing(failing);
  }
}

TEST_F(UserProfileTest, CredentialsOrDefaultFallsBackToACopy) {
  profiles_.AddCredentials(kProfile, 5, u"nfs://h/e", {u"u", u"p"});
  const PersistentProfile profile(kSite, kProfile, Services());
  const Common::Credentials fallback{u"default-user", u"default-pass"};
  const Common::Credentials found = profile.GetCredentialsOrDefault(kSite, 5, u"nfs://h/e", fallback);
  EXPECT_EQ(found.UserName, u"u");
  EXPECT_EQ(found.Password, u"p");
  const Common::Credentials missing = profile.GetCredentialsOrDefault(kSite, 5, u"nfs://h/other", fallback);
  EXPECT_EQ(missing.UserName, u"default-user");
  EXPECT_EQ(missing.Password, u"default-pass");
  EXPECT_FALSE(profiles_.Calls()[0].flag);
}

// Operations 7 to 9 on the profile ID, 10 and 11 on the context ID.
struct RoutedCall {
  const char* name;
  std::function<void(const AccessManagement::Facade::UserProfile&, const Common::Guid& other)> run;
  Operation by_view;
  Operation by_view_without_id;
  Operation by_vault;
  bool on_context;
};

std::vector<RoutedCall> RoutedCalls() {
  using AccessManagement::Facade::UserProfile;
  return {
      {"record query A", [](const UserProfile& p, const Common::Guid& o) { (void)p.QueryRecordA(kSite, u"arg", o); },
       Operation::kViewQueryRecordA, Operation::kViewQueryRecordAWithoutId, Operation::kVaultQueryRecordA, false},
      {"record query B", [](const UserProfile& p, const Common::Guid& o) { (void)p.QueryRecordB(kSite, u"arg", o); },
       Operation::kViewQueryRecordB, Operation::kViewQueryRecordBWithoutId, Operation::kVaultQueryRecordB, false},
      {"command A", [](const UserProfile& p, const Common::Guid& o) { p.RunCommandA(kSite, u"one", u"two", o); },
       Operation::kViewRunCommandA, Operation::kViewRunCommandAWithoutId, Operation::kVaultRunCommandA, false},
      {"record query C", [](const UserProfile& p, const Common::Guid& o) { (void)p.QueryRecordC(kSite, u"arg", o); },
       Operation::kViewQueryRecordC, Operation::kViewQueryRecordC, Operation::kVaultQueryRecordC, true},
      {"command B", [](const UserProfile& p, const Common::Guid& o) { p.RunCommandB(kSite, u"one", u"two", o); },
       Operation::kViewRunCommandB, Operation::kViewRunCommandB, Operation::kVaultRunCommandB, true},
  };
}

TEST_F(UserProfileTest, RecordOperationsGoToTheVaultForAnotherIdElseToTheView) {
  profiles_.SwitchOperationalContextOn(kProfile, kContext);
  const OperationalUserProfile profile(kSite, Services());
  for (const RoutedCall& routed : RoutedCalls()) {
    SCOPED_TRACE(routed.name);
    const Common::Guid working = routed.on_context ? kContext : kProfile;
    profiles_.ClearCalls();
    routed.run(profile, Common::Guid());
    auto calls = profiles_.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operation, routed.by_view);
    EXPECT_EQ(calls[0].id, working);
    EXPECT_EQ(calls[0].caller->LocationTag, 0x1a2b3cu);

    profiles_.ClearCalls();
    routed.run(profile, kOther);
    calls = profiles_.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operation, routed.by_vault);
    EXPECT_EQ(calls[0].id, working);
    EXPECT_EQ(calls[0].other_id, kOther);
  }
}

TEST_F(UserProfileTest, TheWellKnownProfileIsAskedWithoutItsId) {
  profiles_.SwitchOperationalContextOn(kWellKnown, kContext);
  const OperationalUserProfile profile(kSite, Services());
  for (const RoutedCall& routed : RoutedCalls()) {
    SCOPED_TRACE(routed.name);
    profiles_.ClearCalls();
    routed.run(profile, Common::Guid());
    const auto calls = profiles_.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operation, routed.by_view_without_id);
    EXPECT_EQ(calls[0].id, routed.on_context ? kContext : Common::Guid());
    // The vault is asked with the pair, the well-known ID included.
    profiles_.ClearCalls();
    routed.run(profile, kOther);
    EXPECT_EQ(profiles_.Calls().at(0).id, routed.on_context ? kContext : kWellKnown);
  }
}

TEST_F(UserProfileTest, ZeroWorkingIdIsRefusedBeforeAsking) {
  const PersistentProfile persistent(kSite, kProfile, Services());
  profiles_.SwitchOperationalContextOn(Common::Guid(), kContext);
  const OperationalUserProfile no_profile_id(kSite, Services());
  profiles_.ClearCalls();
  for (const RoutedCall& routed : RoutedCalls()) {
    SCOPED_TRACE(routed.name);
    const AccessManagement::Facade::UserProfile& profile =
        routed.on_context ? static_cast<const AccessManagement::Facade::UserProfile&>(persistent) : no_profile_id;
    for (const Common::Guid& other : {Common::Guid(), kOther}) {
      const Common::Error error = ExpectThrows<Common::Error>([&] { routed.run(profile, other); });
      EXPECT_THAT(error, HasCode(0x02760007u));
      EXPECT_THAT(error, TextIs("The user profile has no ID for the operation."));
      EXPECT_EQ(error.GetReason().GetCode(), 0u);
      ExpectAtSite(error);
    }
  }
  EXPECT_TRUE(profiles_.Calls().empty());
}

TEST_F(UserProfileTest, HostFailuresOfRecordOperationsAreWrapped) {
  profiles_.SwitchOperationalContextOn(kProfile, kContext);
  const OperationalUserProfile profile(kSite, Services());
  for (const RoutedCall& routed : RoutedCalls()) {
    SCOPED_TRACE(routed.name);
    for (const auto& [operation, other] :
         {std::make_pair(routed.by_view, Common::Guid()), std::make_pair(routed.by_vault, kOther)}) {
      profiles_.FailWith(operation, HostError(0xE0000004));
      const Common::Error error = ExpectThrows<Common::Error>([&] { routed.run(profile, other); });
      ExpectWrapped(error, 0x02760002, "The operation of the user profile failed.", 0xE0000004);
      ExpectAtSite(error);
      profiles_.StopFailing(operation);
    }
  }
}

TEST_F(UserProfileTest, RecordsComeBackAsTheHostFilledThem) {
  AccessManagement::ProfileRecord filled;
  filled.First = u"first";
  filled.Scalars[0] = 7;
  filled.Scalars[19] = 9;
  filled.Second = u"second";
  filled.Third = u"third";
  profiles_.SetProfileRecord(filled);
  AccessManagement::ContextRecord context;
  context.Text = u"context";
  context.Scalars[4] = 3;
  profiles_.SetContextRecord(context);
  profiles_.SwitchOperationalContextOn(kProfile, kContext);
  const OperationalUserProfile profile(kSite, Services());

  for (const Common::Guid& other : {Common::Guid(), kOther}) {
    const AccessManagement::ProfileRecord a = profile.QueryRecordA(kSite, u"arg", other);
    EXPECT_EQ(a.First, u"first");
    EXPECT_EQ(a.Scalars[19], 9);
    EXPECT_EQ(a.Third, u"third");
    EXPECT_EQ(profile.QueryRecordB(kSite, u"arg", other).Second, u"second");
    const AccessManagement::ContextRecord c = profile.QueryRecordC(kSite, u"arg", other);
    EXPECT_EQ(c.Text, u"context");
    EXPECT_EQ(c.Scalars[4], 3);
  }
  EXPECT_EQ(profiles_.Calls().back().arguments, (std::vector<Common::String>{u"arg"}));
}

TEST_F(UserProfileTest, FlagQueryAsksTheViewForTheProfileId) {
  profiles_.SwitchOperationalContextOn(Common::Guid(), kContext);
  const OperationalUserProfile no_id(kSite, Services());
  const PersistentProfile profile(kSite, kProfile, Services());
  profiles_.ClearCalls();
  profiles_.SetFlagAnswer(true);
  EXPECT_FALSE(no_id.QueryFlag(kSite, u"a", u"b", u"c"));
  EXPECT_TRUE(profiles_.Calls().empty());

  EXPECT_TRUE(profile.QueryFlag(kSite, u"a", u"b", u"c"));
  const auto calls = profiles_.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].operation, Operation::kQueryFlag);
  EXPECT_EQ(calls[0].id, kProfile);
  EXPECT_EQ(calls[0].arguments, (std::vector<Common::String>{u"a", u"b", u"c"}));

  profiles_.FailWith(Operation::kQueryFlag, HostError(0xE0000005));
  const Common::Error error = ExpectThrows<Common::Error>([&] { profile.QueryFlag(kSite, u"a", u"b", u"c"); });
  ExpectWrapped(error, 0x02760003, "The query of the user profile failed.", 0xE0000005);
}

// Marker credentials run through every path: none of them reaches a log line, a traced
// error or the text of an error.
TEST_F(UserProfileTest, CredentialsReachNoLogTraceOrErrorText) {
  const char kUser[] = "MarkerUser-5c1e9a";
  const char kPassword[] = "MarkerPass-77d04b";
  const Common::Credentials marker{Common::MakeU16String(kUser), Common::MakeU16String(kPassword)};
  TestSupport::LogCapture log(1);
  TestSupport::TraceRecorder traces;
  std::vector<Common::Error> errors;

  profiles_.SwitchOperationalContextOn(kProfile, kContext);
  profiles_.AddCredentials(kContext, 5, u"smb://found", marker);
  profiles_.AddCredentials(kProfile, 6, u"smb://found-later", marker);
  const OperationalUserProfile operational(kSite, Services());
  const PersistentProfile persistent(kSite, kProfile, Services());
  for (const AccessManagement::Facade::UserProfile* profile :
       {static_cast<const AccessManagement::Facade::UserProfile*>(&operational),
        static_cast<const AccessManagement::Facade::UserProfile*>(&persistent)}) {
    for (const auto& [kind, uri] : {std::make_pair(5u, u"smb://found"), std::make_pair(6u, u"smb://found-later"),
                                    std::make_pair(5u, u"smb://missing")}) {
      Common::Credentials out;
      (void)profile->GetCredentials(kSite, kind, uri, out, false);
      (void)profile->GetCredentialsOrDefault(kSite, kind, uri, marker);
    }
  }
  for (const Operation failing : {Operation::kGetContextCredentials, Operation::kGetProfileCredentials}) {
    profiles_.FailWith(failing, HostError(0xE0000006));
    for (const AccessManagement::Facade::UserProfile* profile :
         {static_cast<const AccessManagement::Facade::UserProfile*>(&operational),
          static_cast<const AccessManagement::Facade::UserProfile*>(&persistent)}) {
      Common::Credentials out = marker;
      try {
        (void)profile->GetCredentials(kSite, 6, u"smb://found-later", out, false);
      } catch (const Common::Error& error) {
        errors.push_back(error);
      }
      try {
        (void)profile->GetCredentialsOrDefault(kSite, 5, u"smb://found", marker);
      } catch (const Common::Error& error) {
        errors.push_back(error);
      }
    }
    profiles_.StopFailing(failing);
  }
  // Context failing: the operational profile's two calls; profile failing: all but the
  // operational one whose context answers.
  EXPECT_EQ(errors.size(), 5u);

  auto expect_clean = [&](const std::string& text) {
    EXPECT_EQ(text.find(kUser), std::string::npos) << text;
    EXPECT_EQ(text.find(kPassword), std::string::npos) << text;
  };
  for (const Common::Error& error : errors) expect_clean(Common::Error::GetDescriptionUtf8(error));
  for (const TestSupport::TracedError& traced : traces.Errors()) {
    expect_clean(Common::Error::GetDescriptionUtf8(traced.error));
  }
  for (const std::string& line : log.Lines()) expect_clean(line);
}

}  // namespace
