// The managed-service agent's data classes: their declared units, the "Nil" marks the
// accessors remove, views of nested addresses, and the registry of their declarations; and the
// 8-bit text forms of a field they rest on.
#include "enterprise/msp/agent/agent_dto.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/lyx/data_field.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "fuzz/data_object_rows.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace TestSupport;
using DataObjectRows::RecordingHandler;
using LyxTest::UnitPtr;
using Msp::Agent::Dto::Configuration;
using Msp::Agent::Dto::ServerAddress;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

const Lyx::View::Unit& Field(const Lyx::View::Unit& unit, const char* name) {
  return Lyx::Util::GetProperty(unit, Lyx::StaticName::Owning(name)).GetValue();
}
bool IsNil(const Lyx::View::Unit& unit) { return Lyx::Util::HasTrait(unit, "Nil"); }

Configuration Over(UnitPtr unit, Lyx::ErrorHandler* handler = nullptr) {
  return Configuration(
      Lyx::PlainObjectData(std::shared_ptr<Lyx::Construction::Unit>(std::move(unit)), Factory(), handler));
}

constexpr char kServerAddressPrinted[] =
    "[Is (Common::String) = Msp::Agent::Dto::ServerAddress]\n"
    "   [Nil (NIL)]\n"
    "   Address (Common::String) = \n"
    "     [Nil (NIL)]\n"
    "   Alternatives (Array)\n"
    "     [Nil (NIL)]\n"
    "   Port (j) = 0\n"
    "     [Nil (NIL)]\n";

TEST(AgentDto, ANewConfigurationHoldsEveryFieldAtItsDefaultMarkedNil) {
  const Configuration configuration(Factory());
  const Lyx::View::Unit& unit = configuration.Branch();
  const std::string printed = Printed(unit);
  // Three "Is" traits, in trait order.
  EXPECT_THAT(printed, ::testing::StartsWith(" Root (Composite)\n"
                                             "   [Is (Common::String) = Configuration::Option]\n"
                                             "   [Is (Common::String) = CopyableToMedia]\n"
                                             "   [Is (Common::String) = Msp::Agent::Dto::Configuration]\n"));
  for (const char* name : {"PortalAddress", "RegistrationServer", "Authentication", "AgentID", "AgentSecret", "Zmq",
                           "Uplink", "Listening", "Timestamp"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsNil(Field(unit, name)));
  }
  for (const char* name : {"PortalAddress", "RegistrationServer"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LyxTest::DWordOf(Field(Field(unit, name), "Port")), 0);
  }
  for (const char* name : {"AgentID", "AgentSecret", "Timestamp"}) {
    EXPECT_TRUE(Lyx::Util::UnitsEqual(Field(unit, name), *LyxTest::WithTrait(LyxTest::Str(u""), "Nil", LyxTest::Nil())));
  }
  const Lyx::View::Unit& authentication = Field(unit, "Authentication");
  EXPECT_EQ(ConvertToUtf8(*Lyx::Util::GetValue<Common::String>(Field(authentication, "UserName"))), "");
  EXPECT_EQ(ConvertToUtf8(*Lyx::Util::GetValue<Common::String>(Field(authentication, "Password"))), "");
  EXPECT_FALSE(Lyx::Util::HasTrait(Field(authentication, "UserName"), "Obscured"));
  EXPECT_FALSE(Lyx::Util::HasTrait(Field(authentication, "Password"), "Obscured"));
  EXPECT_THAT(Printed(Field(unit, "RegistrationServer")), ::testing::HasSubstr(kServerAddressPrinted));
}

TEST(AgentDto, EmptyIsItsIsTraitOnly) {
  const Msp::Agent::Dto::Empty empty(Factory());
  EXPECT_EQ(Printed(empty.Branch()), " Root (Composite)\n   [Is (Common::String) = Msp::Agent::Dto::Empty]\n");
}

TEST(AgentDto, ReadingAgentIdRemovesItsNilMarkEvenWhenItStaysEmpty) {
  const Configuration configuration(Factory());
  EXPECT_EQ(configuration.GetAgentID(), "");
  EXPECT_FALSE(IsNil(Field(configuration.Branch(), "AgentID")));
  EXPECT_TRUE(IsNil(Field(configuration.Branch(), "AgentSecret")));
}

TEST(AgentDto, RegistrationServerOfACompleteConfigurationIsAView) {
  Configuration configuration(Factory());
  configuration.GetRegistrationServer().SetPort(443);
  const Lyx::View::Unit& server = Field(configuration.Branch(), "RegistrationServer");
  EXPECT_FALSE(IsNil(server));
  EXPECT_FALSE(IsNil(Field(server, "Port")));
  EXPECT_EQ(LyxTest::DWordOf(Field(server, "Port")), 443);
  EXPECT_TRUE(IsNil(Field(server, "Address")));
  EXPECT_EQ(configuration.GetRegistrationServer().GetPort(), 443u);
}

TEST(AgentDto, AMissingRegistrationServerGivesADetachedDefault) {
  Configuration full(Factory());
  UnitPtr unit = full.Copy();
  Lyx::Util::RemoveProperty(*unit, "RegistrationServer");
  RecordingHandler handler;
  Configuration configuration = Over(std::move(unit), &handler);
  const std::string before = Printed(configuration.Branch());
  ServerAddress server = configuration.GetRegistrationServer();
  EXPECT_EQ(handler.log, "missing RegistrationServer\n");
  server.SetPort(443);
  EXPECT_EQ(server.GetPort(), 443u);
  EXPECT_EQ(Printed(configuration.Branch()), before);
}

TEST(AgentDto, WithTheDefaultHandlerAMissingFieldThrows) {
  UnitPtr unit = Configuration(Factory()).Copy();
  Lyx::Util::RemoveProperty(*unit, "AgentID");
  const Configuration configuration = Over(std::move(unit));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)configuration.GetAgentID(); }), HasCode(0xfa000du));
}

TEST(AgentDto, AuthenticationAndAddressComeBackAsSet) {
  Configuration configuration(Factory());
  configuration.SetAuthentication({u"agent-\u00e9", u"secret"});
  configuration.GetRegistrationServer().SetAddress("https://r\xc3\xa9gistry.example");
  configuration.SetAgentID("agent-1");
  configuration.SetTimestamp(u"12/28/26, 1:00:00 PM");
  const Common::Credentials read = configuration.GetAuthentication();
  EXPECT_EQ(ConvertToUtf8(read.UserName), "agent-\xc3\xa9");
  EXPECT_EQ(ConvertToUtf8(read.Password), "secret");
  EXPECT_EQ(configuration.GetRegistrationServer().GetAddress(), "https://r\xc3\xa9gistry.example");
  EXPECT_EQ(ConvertToUtf8(*Lyx::Util::GetValue<Common::String>(
                Field(Field(configuration.Branch(), "RegistrationServer"), "Address"))),
            "https://r\xc3\xa9gistry.example");
  EXPECT_EQ(configuration.GetAgentID(), "agent-1");
  EXPECT_EQ(ConvertToUtf8(configuration.GetTimestamp()), "12/28/26, 1:00:00 PM");
  EXPECT_FALSE(IsNil(Field(configuration.Branch(), "Authentication")));
}

// Fields of another kind go to the handler, with the empty value as the answer.
TEST(AgentDto, FieldsOfAnotherKindGoToTheHandler) {
  UnitPtr unit = Configuration(Factory()).Copy();
  Lyx::Util::AddProperty(*unit, "AgentID", LyxTest::DWord(7), Factory());
  Lyx::Util::AddProperty(*unit, "Authentication", LyxTest::Str(u"plain"), Factory());
  RecordingHandler handler;
  const Configuration configuration = Over(std::move(unit), &handler);
  EXPECT_EQ(configuration.GetAgentID(), "");
  const Common::Credentials credentials = configuration.GetAuthentication();
  EXPECT_TRUE(credentials.UserName.empty() && credentials.Password.empty());
  EXPECT_EQ(handler.log, "failed AgentID " + std::to_string(0xfa000a) + "\nfailed Authentication " +
                             std::to_string(0xfa001a) + "\n");
}

TEST(AgentDto, EveryClassIsRegisteredWithTheBuilderOfItsUnit) {
  struct Row {
    const char* tag;
    UnitPtr unit;
  };
  using namespace Msp::Agent::Dto;
  Row rows[] = {
      {"Msp::Agent::Dto::ServerAddress", ServerAddress(Factory()).Copy()},
      {"Msp::Agent::Dto::ZmqConfig", ZmqConfig(Factory()).Copy()},
      {"Msp::Agent::Dto::UplinkClientConfig", UplinkClientConfig(Factory()).Copy()},
      {"Msp::Agent::Dto::UplinkServerConfig", UplinkServerConfig(Factory()).Copy()},
      {"Msp::Agent::Dto::UplinkInfo", UplinkInfo(Factory()).Copy()},
      {"Msp::Agent::Dto::ListenInfo", ListenInfo(Factory()).Copy()},
      {"Msp::Agent::Dto::Configuration", Configuration(Factory()).Copy()},
      {"Msp::Agent::Dto::SetRegistrationServerAddressRequest", SetRegistrationServerAddressRequest(Factory()).Copy()},
      {"Msp::Agent::Dto::SetUplinkRequest", SetUplinkRequest(Factory()).Copy()},
      {"Msp::Agent::Dto::SetUplinkResponse", SetUplinkResponse(Factory()).Copy()},
      {"Msp::Agent::Dto::CheckCredentialsRequest", CheckCredentialsRequest(Factory()).Copy()},
      {"Msp::Agent::Dto::CheckCredentialsResponse", CheckCredentialsResponse(Factory()).Copy()},
      {"Msp::Agent::Dto::Empty", Empty(Factory()).Copy()},
      {"Msp::Agent::Dto::ReconnectPeerRequest", ReconnectPeerRequest(Factory()).Copy()},
      {"Msp::Agent::Dto::CreateBackupAccountRequest", CreateBackupAccountRequest(Factory()).Copy()},
      {"Msp::Agent::Dto::CreateBackupAccountResponse", CreateBackupAccountResponse(Factory()).Copy()},
  };
  const Lyx::RegisteredTypes registered = Lyx::GetRegisteredTypes();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tag);
    const auto found = registered.find(Lyx::MakeTypeName(row.tag));
    ASSERT_NE(found, registered.end());
    const Lyx::PlainObjectData built = Lyx::MakeRecordData(found->second, Factory(), nullptr);
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*built.GetRoot(), *row.unit)) << Printed(*built.GetRoot());
    EXPECT_TRUE(Lyx::Util::HasTrait(*row.unit, "Is"));
  }
}

// The declared field kinds of the request and link records, field by field.
TEST(AgentDto, RecordsDeclareTheirFieldsInOrder) {
  using namespace Msp::Agent::Dto;
  EXPECT_EQ(Printed(UplinkInfo(Factory()).Branch()),
            std::string(" Root (Composite)\n   [Is (Common::String) = Msp::Agent::Dto::UplinkInfo]\n"
                        "   Address (Composite)\n     ") +
                "[Is (Common::String) = Msp::Agent::Dto::ServerAddress]\n     [Nil (NIL)]\n"
                "     Address (Common::String) = \n       [Nil (NIL)]\n"
                "     Alternatives (Array)\n       [Nil (NIL)]\n"
                "     Port (j) = 0\n       [Nil (NIL)]\n"
                "   IsSuspended (b) = 0\n     [Nil (NIL)]\n"
                "   SessionType (Common::String) = \n     [Nil (NIL)]\n"
                "   ZmqPublicKey (Common::String) = \n     [Nil (NIL)]\n");
  EXPECT_EQ(Printed(CheckCredentialsResponse(Factory()).Branch()),
            " Root (Composite)\n   [Is (Common::String) = Msp::Agent::Dto::CheckCredentialsResponse]\n"
            "   IsValid (b) = 0\n     [Nil (NIL)]\n");
}

// 8-bit text as a unit: set keeps the old unit's traits but "IsEmpty" and "ptr_mark", read
// gives UTF-8 up to the first NUL.
TEST(NarrowTextUnit, SetKeepsTraitsAndReadGivesUtf8) {
  UnitPtr branch = LyxTest::Composite();
  UnitPtr old = LyxTest::WithTrait(LyxTest::DWord(1), "Keep", LyxTest::Str(u"k"));
  old = LyxTest::WithTrait(std::move(old), "IsEmpty", LyxTest::Nil());
  Lyx::Util::AddProperty(*branch, "Text", std::move(old), Factory());
  Lyx::SetObjectProperty(std::string("a\xc3\xa9\0b", 5), *branch, Lyx::StaticName("Text"), Factory());
  const Lyx::View::Unit& text = Field(*branch, "Text");
  EXPECT_EQ(Printed(text), " Root (Common::String) = a\xc3\xa9\n   [Keep (Common::String) = k]\n");
  std::string read = "old";
  Lyx::Serialization::DeserializeFromUnit(text, read, Factory());
  EXPECT_EQ(read, "a\xc3\xa9");

  Lyx::SetObjectProperty(std::string("\xff"), *branch, Lyx::StaticName("Text"), Factory());
  Lyx::Serialization::DeserializeFromUnit(Field(*branch, "Text"), read, Factory());
  EXPECT_EQ(read, "\xef\xbf\xbd");

  read = "kept";
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { Lyx::Serialization::DeserializeFromUnit(*LyxTest::DWord(3), read, Factory()); }),
              HasCode(0xfa000au));
  EXPECT_EQ(read, "kept");
}

}  // namespace
