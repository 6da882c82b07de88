// The agent configuration's option provider, the agent-client flag and the agent credentials.
#include "enterprise/msp/agent/agent_credentials.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/msp/agent/configuration_provider.h"
#include "enterprise/serialize/obscurer.h"
#include "platform/agent_client_standin.h"
#include "platform/service_provider_standin.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/enterprise/serialize/obscurer_test_settings.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace TestSupport;
using Msp::Agent::Dto::Configuration;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

const Lyx::View::Unit& Field(const Lyx::View::Unit& unit, const char* name) {
  return Lyx::Util::GetProperty(unit, Lyx::StaticName::Owning(name)).GetValue();
}
bool IsNil(const Lyx::View::Unit& unit) { return Lyx::Util::HasTrait(unit, "Nil"); }

// A configuration with `agent_id` and Authentication {user_name, password}, the user name
// marked "Obscured" when `obscured`.
Configuration Make(const std::string& agent_id, const Common::String& user_name, bool obscured = false,
                   const Common::String& password = u"stored-password") {
  Configuration configuration(Factory());
  configuration.SetAgentID(agent_id);
  configuration.SetAuthentication({user_name, password});
  if (obscured) {
    Lyx::Construction::Unit& name = Lyx::Util::GetProperty(
        Lyx::Util::GetProperty(configuration.Branch(), "Authentication").GetValue(), "UserName").GetValue();
    Lyx::Util::AddTrait(name, "Obscured", Factory().CreateNil(), Factory());
  }
  return configuration;
}

TEST(AgentConfigurationProvider, NamesTheTypeAndBuildsTheDefault) {
  const Msp::Agent::Configuration::Provider provider(Factory());
  EXPECT_EQ(ConvertToUtf8(provider.GetTypeName()), "Msp::Agent::Dto::Configuration");
  const ::Configuration::Option option = provider.CreateDefaultOption();
  const Lyx::View::Unit& unit = option.Branch();
  const Lyx::View::Unit& server = Field(unit, "RegistrationServer");
  EXPECT_EQ(LyxTest::DWordOf(Field(server, "Port")), 443);
  EXPECT_EQ(ConvertToUtf8(*Lyx::Util::GetValue<Common::String>(Field(server, "Address"))),
            "https://registration.cloud.invalid");
  for (const Lyx::View::Unit* set : {&server, &Field(server, "Address"), &Field(server, "Port"), &Field(unit, "Authentication")}) {
    EXPECT_FALSE(IsNil(*set));
  }
  for (const char* name : {"PortalAddress", "AgentID", "AgentSecret", "Zmq", "Uplink", "Listening", "Timestamp"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsNil(Field(unit, name)));
  }
  EXPECT_EQ(LyxTest::DWordOf(Field(Field(unit, "PortalAddress"), "Port")), 0);
  const Configuration configuration(option.GetData());
  const Common::Credentials credentials = configuration.GetAuthentication();
  EXPECT_TRUE(credentials.UserName.empty() && credentials.Password.empty());
  EXPECT_TRUE(Lyx::Util::TraitsIncluded(*Configuration().DefaultValue(), unit));
}

TEST(AgentConfigurationProvider, TheRegistrationServerIsASetting) {
  const Msp::Agent::Configuration::Provider provider(Factory(), {"http", "registry.local"});
  const Configuration configuration(provider.CreateDefaultOption().GetData());
  EXPECT_EQ(configuration.GetRegistrationServer().GetAddress(), "http://registry.local");
}

TEST(AgentClientFlag, AnswersTheClientsSwitchAndFalseWithoutAClient) {
  PlatformStandin::ServiceProviderStandin services;
  const Runtime::ServiceHolder holder(&services);
  EXPECT_FALSE(Msp::Agent::GetAgentClientFlag(holder));

  PlatformStandin::ComponentStandin other;
  services.Register(722, &other);
  EXPECT_FALSE(Msp::Agent::GetAgentClientFlag(holder));

  PlatformStandin::AgentClientStandin agent(true);
  PlatformStandin::ComponentStandin component;
  component.Offer<FelzorClient::Client>(&agent);
  services.Register(722, &component);
  EXPECT_TRUE(Msp::Agent::GetAgentClientFlag(holder));
  agent.SetEnabled(false);
  EXPECT_FALSE(Msp::Agent::GetAgentClientFlag(holder));
  EXPECT_EQ(agent.QueryCalls(), 2);
}

// The query is the tenth entry of the client's table: the two destructor entries, seven
// reserved ones, then the query. A pointer to a virtual member holds 1 + the entry's offset.
TEST(AgentClientFlag, TheQueryIsTheTenthEntryOfTheClient) {
  bool (FelzorClient::Client::*query)() = &FelzorClient::Client::IsEnabled;
  uintptr_t word = 0;
  static_assert(sizeof(query) >= sizeof(word));
  std::memcpy(&word, &query, sizeof word);
  EXPECT_EQ((word - 1) / sizeof(void*), 9u);
}

struct CredentialsCase {
  const char* name;
  std::string agent_id;
  Common::String user_name;
  const char* expected;
};

TEST(AgentCredentials, TheUserNameInBothFieldsWhenAgentIdAndNameAreSet) {
  const CredentialsCase cases[] = {
      {"both set", "agent-7", u"tenant-user", "tenant-user"},
      {"empty agent ID", "", u"tenant-user", ""},
      {"empty user name", "agent-7", u"", ""},
  };
  for (const CredentialsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Configuration configuration = Make(c.agent_id, c.user_name);
    const Common::Credentials credentials = Msp::Agent::GetAgentCredentials(configuration);
    EXPECT_EQ(ConvertToUtf8(credentials.UserName), c.expected);
    EXPECT_EQ(ConvertToUtf8(credentials.Password), c.expected);
  }
}

TEST(AgentCredentials, AnObscuredUserNameIsRestoredByTheObscurer) {
  SerializeTest::UseTestObscurerSettings();
  const Common::String stored = Serialization::CreateBlowfishObscurer()->Obscure(u"tenant-user");
  const Configuration configuration = Make("agent-7", stored, true);
  EXPECT_EQ(ConvertToUtf8(Msp::Agent::ReadAgentUserName(configuration)), "tenant-user");
  const Common::Credentials credentials = Msp::Agent::GetAgentCredentials(configuration);
  EXPECT_EQ(ConvertToUtf8(credentials.UserName), "tenant-user");
  EXPECT_EQ(ConvertToUtf8(credentials.Password), "tenant-user");
  // Not marked: the stored text as it is.
  EXPECT_EQ(Msp::Agent::ReadAgentUserName(Make("agent-7", stored)), stored);
  // A form the obscurer cannot restore gives nothing, never the stored text.
  const Configuration broken = Make("agent-7", u"not base64!", true);
  EXPECT_EQ(ConvertToUtf8(Msp::Agent::ReadAgentUserName(broken)), "");
  EXPECT_EQ(ConvertToUtf8(Msp::Agent::GetAgentCredentials(broken).UserName), "");
}

// The obscured form of "tenant-user" under the test key ("0123456789ABCDEF", prefix
// "FEDCBA98765"): Blowfish CFB64 of the prefix and the name as UTF-16LE, worked out with
// another Blowfish implementation and kept as a literal.
constexpr char16_t kTenantUserObscured[] = u"1BM9Ew4plFntB9v5LX0g+Ew/HwHPDwgQmFcM//6dBWN6Gxq8ibbeMsUNNnw=";

TEST(AgentCredentials, TheObscuredFormOfTheTestKeyIsFixed) {
  SerializeTest::UseTestObscurerSettings();
  const Configuration configuration = Make("agent-7", kTenantUserObscured, true);
  EXPECT_EQ(ConvertToUtf8(Msp::Agent::ReadAgentUserName(configuration)), "tenant-user");
}

TEST(AgentCredentials, AMissingUserNameOrAuthenticationThrowsNamingTheKey) {
  for (const char* removed : {"Authentication", "UserName"}) {
    SCOPED_TRACE(removed);
    Configuration configuration = Make("agent-7", u"tenant-user");
    if (std::string(removed) == "UserName") {
      Lyx::Util::RemoveProperty(Lyx::Util::GetProperty(configuration.Branch(), "Authentication").GetValue(), "UserName");
    } else {
      Lyx::Util::RemoveProperty(configuration.Branch(), "Authentication");
    }
    const Common::Error e = ExpectThrows<Common::Error>([&] { (void)Msp::Agent::GetAgentCredentials(configuration); });
    EXPECT_THAT(e, HasCode(0xfa0020u));
    EXPECT_THAT(e, TextContains(removed));
  }
}

// Without obscurer settings an obscured name cannot be read: the obscurer's error passes on.
[[noreturn]] void ReadObscuredWithoutSettings() {
  unsetenv("BRIMTEL_OBSCURER_SETTINGS");
  uint32_t code = 0;
  try {
    (void)Msp::Agent::GetAgentCredentials(Make("agent-7", u"c29tZQ==", true));
  } catch (const Common::Error& e) {
    code = e.GetCode();
  }
  std::fprintf(stderr, "code %x\n", code);
  std::exit(0);
}

TEST(AgentCredentialsDeathTest, TheObscurersFailurePassesOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ReadObscuredWithoutSettings(), ::testing::ExitedWithCode(0), "code 9c0001");
}

}  // namespace
