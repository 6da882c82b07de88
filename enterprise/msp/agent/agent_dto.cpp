// The managed-service agent's data classes.
#include "enterprise/msp/agent/agent_dto.h"

#include <iterator>
#include <vector>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"

#include "enterprise/common/lyx/data_field.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/generated/credentials_common.h"
#include "enterprise/serialize/unit_constants.h"

namespace Msp::Agent::Dto {
namespace {

const Serialization::UnitConstants kUnitConstants;

using Texts = std::vector<Common::String>;

template <typename T>
constexpr Lyx::DataField<T> Row(const Lyx::StaticName& name) {
  return Lyx::MakeDataField<T>(name);
}

template <size_t N>
Lyx::RecordDescription Describe(const Common::String& tag, const Lyx::FieldDescription (&fields)[N],
                                const Common::String* also_is = nullptr) {
  return Lyx::DescribeRecord(tag, fields, also_is);
}

// Class by class: tag, field names, rows, description, default holder.
const Common::String kServerAddressTag = Lyx::MakeTypeName("Msp::Agent::Dto::ServerAddress");
const Lyx::StaticName kAddressName("Address");
const Lyx::StaticName kAlternativesName("Alternatives");
const Lyx::StaticName kPortName("Port");
constinit const Lyx::DataField<std::string> kAddress = Row<std::string>(kAddressName);
constinit const Lyx::DataField<unsigned int> kPort = Row<unsigned int>(kPortName);
const Lyx::FieldDescription kServerAddressFields[] = {kAddress, Row<Texts>(kAlternativesName), kPort};
const Lyx::RecordDescription kServerAddressDescription = Describe(kServerAddressTag, kServerAddressFields);
constinit Lyx::Util::StaticInstance kServerAddressDefault(&Lyx::CreateRecordDefault<ServerAddress>);

const Common::String kZmqConfigTag = Lyx::MakeTypeName("Msp::Agent::Dto::ZmqConfig");
const Lyx::StaticName kZmqPublicKeyName("ZmqPublicKey");
const Lyx::StaticName kZmqPrivateKeyName("ZmqPrivateKey");
const Lyx::FieldDescription kZmqConfigFields[] = {Row<Common::String>(kZmqPublicKeyName),
                                                  Row<Common::String>(kZmqPrivateKeyName)};
const Lyx::RecordDescription kZmqConfigDescription = Describe(kZmqConfigTag, kZmqConfigFields);
constinit Lyx::Util::StaticInstance kZmqConfigDefault(&Lyx::CreateRecordDefault<ZmqConfig>);

const Common::String kUplinkClientConfigTag = Lyx::MakeTypeName("Msp::Agent::Dto::UplinkClientConfig");
const Lyx::StaticName kAgentIDName("AgentID");
const Lyx::StaticName kServerAddressName("ServerAddress");
const Lyx::StaticName kServerZmqPublicKeyName("ServerZmqPublicKey");
const Lyx::StaticName kClientZmqName("ClientZmq");
const Lyx::StaticName kSessionTypeName("SessionType");
const Lyx::StaticName kIsSuspendedName("IsSuspended");
const Lyx::FieldDescription kUplinkClientConfigFields[] = {
    Row<std::string>(kAgentIDName),        Row<ServerAddress>(kServerAddressName),
    Row<Common::String>(kServerZmqPublicKeyName), Row<ZmqConfig>(kClientZmqName),
    Row<Common::String>(kSessionTypeName), Row<bool>(kIsSuspendedName)};
const Lyx::RecordDescription kUplinkClientConfigDescription =
    Describe(kUplinkClientConfigTag, kUplinkClientConfigFields);
constinit Lyx::Util::StaticInstance kUplinkClientConfigDefault(&Lyx::CreateRecordDefault<UplinkClientConfig>);

const Common::String kUplinkServerConfigTag = Lyx::MakeTypeName("Msp::Agent::Dto::UplinkServerConfig");
const Lyx::StaticName kListenAddressName("ListenAddress");
const Lyx::StaticName kServerZmqName("ServerZmq");
const Lyx::StaticName kWorkersCountName("WorkersCount");
const Lyx::FieldDescription kUplinkServerConfigFields[] = {
    Row<ServerAddress>(kListenAddressName), Row<ZmqConfig>(kServerZmqName), Row<Common::String>(kSessionTypeName),
    Row<unsigned int>(kWorkersCountName)};
const Lyx::RecordDescription kUplinkServerConfigDescription =
    Describe(kUplinkServerConfigTag, kUplinkServerConfigFields);
constinit Lyx::Util::StaticInstance kUplinkServerConfigDefault(&Lyx::CreateRecordDefault<UplinkServerConfig>);

const Common::String kUplinkInfoTag = Lyx::MakeTypeName("Msp::Agent::Dto::UplinkInfo");
const Lyx::FieldDescription kUplinkInfoFields[] = {Row<ServerAddress>(kAddressName),
                                                   Row<Common::String>(kZmqPublicKeyName),
                                                   Row<Common::String>(kSessionTypeName), Row<bool>(kIsSuspendedName)};
const Lyx::RecordDescription kUplinkInfoDescription = Describe(kUplinkInfoTag, kUplinkInfoFields);
constinit Lyx::Util::StaticInstance kUplinkInfoDefault(&Lyx::CreateRecordDefault<UplinkInfo>);

const Common::String kListenInfoTag = Lyx::MakeTypeName("Msp::Agent::Dto::ListenInfo");
const Lyx::FieldDescription kListenInfoFields[] = {Row<ServerAddress>(kAddressName),
                                                   Row<Common::String>(kSessionTypeName),
                                                   Row<unsigned int>(kWorkersCountName)};
const Lyx::RecordDescription kListenInfoDescription = Describe(kListenInfoTag, kListenInfoFields);
constinit Lyx::Util::StaticInstance kListenInfoDefault(&Lyx::CreateRecordDefault<ListenInfo>);

const Common::String kConfigurationTag = Lyx::MakeTypeName("Msp::Agent::Dto::Configuration");
const Common::String kCopyableToMediaText = Lyx::MakeTypeName("CopyableToMedia");
const Lyx::StaticName kPortalAddressName("PortalAddress");
const Lyx::StaticName kRegistrationServerName("RegistrationServer");
const Lyx::StaticName kAuthenticationName("Authentication");
const Lyx::StaticName kAgentSecretName("AgentSecret");
const Lyx::StaticName kZmqName("Zmq");
const Lyx::StaticName kUplinkName("Uplink");
const Lyx::StaticName kListeningName("Listening");
const Lyx::StaticName kTimestampName("Timestamp");
constinit const Lyx::DataField<ServerAddress> kPortalAddress = Row<ServerAddress>(kPortalAddressName);
constinit const Lyx::DataField<ServerAddress> kRegistrationServer = Row<ServerAddress>(kRegistrationServerName);
constinit const Lyx::DataField<Common::Credentials> kAuthentication = Row<Common::Credentials>(kAuthenticationName);
constinit const Lyx::DataField<std::string> kAgentID = Row<std::string>(kAgentIDName);
constinit const Lyx::DataField<Common::String> kTimestamp = Row<Common::String>(kTimestampName);
const Lyx::FieldDescription kConfigurationFields[] = {
    kPortalAddress, kRegistrationServer, kAuthentication,         kAgentID,
    Row<Common::String>(kAgentSecretName), Row<ZmqConfig>(kZmqName), Row<UplinkInfo>(kUplinkName),
    Row<ListenInfo>(kListeningName), kTimestamp};
const Lyx::RecordDescription kConfigurationDescription =
    Describe(kConfigurationTag, kConfigurationFields, &kCopyableToMediaText);
constinit Lyx::Util::StaticInstance kConfigurationDefault(&Lyx::CreateRecordDefault<Configuration>);

const Common::String kSetRegistrationServerAddressRequestTag =
    Lyx::MakeTypeName("Msp::Agent::Dto::SetRegistrationServerAddressRequest");
const Lyx::StaticName kRegistrationServerAddressName("RegistrationServerAddress");
const Lyx::FieldDescription kSetRegistrationServerAddressRequestFields[] = {
    Row<ServerAddress>(kPortalAddressName), Row<Common::Credentials>(kAuthenticationName),
    Row<ServerAddress>(kRegistrationServerAddressName)};
const Lyx::RecordDescription kSetRegistrationServerAddressRequestDescription =
    Describe(kSetRegistrationServerAddressRequestTag, kSetRegistrationServerAddressRequestFields);
constinit Lyx::Util::StaticInstance kSetRegistrationServerAddressRequestDefault(
    &Lyx::CreateRecordDefault<SetRegistrationServerAddressRequest>);

const Common::String kSetUplinkRequestTag = Lyx::MakeTypeName("Msp::Agent::Dto::SetUplinkRequest");
const Lyx::FieldDescription kSetUplinkRequestFields[] = {Row<UplinkInfo>(kUplinkName)};
const Lyx::RecordDescription kSetUplinkRequestDescription = Describe(kSetUplinkRequestTag, kSetUplinkRequestFields);
constinit Lyx::Util::StaticInstance kSetUplinkRequestDefault(&Lyx::CreateRecordDefault<SetUplinkRequest>);

const Common::String kSetUplinkResponseTag = Lyx::MakeTypeName("Msp::Agent::Dto::SetUplinkResponse");
const Lyx::StaticName kClientZmqPublicKeyName("ClientZmqPublicKey");
const Lyx::FieldDescription kSetUplinkResponseFields[] = {Row<Common::String>(kAgentIDName),
                                                          Row<Common::String>(kClientZmqPublicKeyName)};
const Lyx::RecordDescription kSetUplinkResponseDescription =
    Describe(kSetUplinkResponseTag, kSetUplinkResponseFields);
constinit Lyx::Util::StaticInstance kSetUplinkResponseDefault(&Lyx::CreateRecordDefault<SetUplinkResponse>);

const Common::String kCheckCredentialsRequestTag = Lyx::MakeTypeName("Msp::Agent::Dto::CheckCredentialsRequest");
const Lyx::StaticName kCredentialsName("Credentials");
const Lyx::FieldDescription kCheckCredentialsRequestFields[] = {Row<ServerAddress>(kAddressName),
                                                                Row<Common::Credentials>(kCredentialsName)};
const Lyx::RecordDescription kCheckCredentialsRequestDescription =
    Describe(kCheckCredentialsRequestTag, kCheckCredentialsRequestFields);
constinit Lyx::Util::StaticInstance kCheckCredentialsRequestDefault(
    &Lyx::CreateRecordDefault<CheckCredentialsRequest>);

const Common::String kCheckCredentialsResponseTag = Lyx::MakeTypeName("Msp::Agent::Dto::CheckCredentialsResponse");
const Lyx::StaticName kIsValidName("IsValid");
const Lyx::FieldDescription kCheckCredentialsResponseFields[] = {Row<bool>(kIsValidName)};
const Lyx::RecordDescription kCheckCredentialsResponseDescription =
    Describe(kCheckCredentialsResponseTag, kCheckCredentialsResponseFields);
constinit Lyx::Util::StaticInstance kCheckCredentialsResponseDefault(
    &Lyx::CreateRecordDefault<CheckCredentialsResponse>);

const Common::String kEmptyTag = Lyx::MakeTypeName("Msp::Agent::Dto::Empty");
const Lyx::RecordDescription kEmptyDescription = Lyx::DescribeRecord(kEmptyTag);
constinit Lyx::Util::StaticInstance kEmptyDefault(&Lyx::CreateRecordDefault<Empty>);

const Common::String kReconnectPeerRequestTag = Lyx::MakeTypeName("Msp::Agent::Dto::ReconnectPeerRequest");
const Lyx::StaticName kIDName("ID");
const Lyx::FieldDescription kReconnectPeerRequestFields[] = {Row<Common::String>(kIDName)};
const Lyx::RecordDescription kReconnectPeerRequestDescription =
    Describe(kReconnectPeerRequestTag, kReconnectPeerRequestFields);
constinit Lyx::Util::StaticInstance kReconnectPeerRequestDefault(&Lyx::CreateRecordDefault<ReconnectPeerRequest>);

const Common::String kCreateBackupAccountRequestTag =
    Lyx::MakeTypeName("Msp::Agent::Dto::CreateBackupAccountRequest");
const Lyx::StaticName kLoginName("Login");
const Lyx::StaticName kEmailName("Email");
const Lyx::FieldDescription kCreateBackupAccountRequestFields[] = {Row<Common::String>(kLoginName),
                                                                   Row<Common::String>(kEmailName)};
const Lyx::RecordDescription kCreateBackupAccountRequestDescription =
    Describe(kCreateBackupAccountRequestTag, kCreateBackupAccountRequestFields);
constinit Lyx::Util::StaticInstance kCreateBackupAccountRequestDefault(
    &Lyx::CreateRecordDefault<CreateBackupAccountRequest>);

const Common::String kCreateBackupAccountResponseTag =
    Lyx::MakeTypeName("Msp::Agent::Dto::CreateBackupAccountResponse");
const Lyx::StaticName kUserIdName("UserId");
const Lyx::FieldDescription kCreateBackupAccountResponseFields[] = {Row<Common::String>(kUserIdName)};
const Lyx::RecordDescription kCreateBackupAccountResponseDescription =
    Describe(kCreateBackupAccountResponseTag, kCreateBackupAccountResponseFields);
constinit Lyx::Util::StaticInstance kCreateBackupAccountResponseDefault(
    &Lyx::CreateRecordDefault<CreateBackupAccountResponse>);

const bool kRegistered = [] {
  Lyx::RegisterType(kServerAddressTag, &ServerAddress::BuildSchema);
  Lyx::RegisterType(kZmqConfigTag, &ZmqConfig::BuildSchema);
  Lyx::RegisterType(kUplinkClientConfigTag, &UplinkClientConfig::BuildSchema);
  Lyx::RegisterType(kUplinkServerConfigTag, &UplinkServerConfig::BuildSchema);
  Lyx::RegisterType(kUplinkInfoTag, &UplinkInfo::BuildSchema);
  Lyx::RegisterType(kListenInfoTag, &ListenInfo::BuildSchema);
  Lyx::RegisterType(kConfigurationTag, &Configuration::BuildSchema);
  Lyx::RegisterType(kSetRegistrationServerAddressRequestTag, &SetRegistrationServerAddressRequest::BuildSchema);
  Lyx::RegisterType(kSetUplinkRequestTag, &SetUplinkRequest::BuildSchema);
  Lyx::RegisterType(kSetUplinkResponseTag, &SetUplinkResponse::BuildSchema);
  Lyx::RegisterType(kCheckCredentialsRequestTag, &CheckCredentialsRequest::BuildSchema);
  Lyx::RegisterType(kCheckCredentialsResponseTag, &CheckCredentialsResponse::BuildSchema);
  Lyx::RegisterType(kEmptyTag, &Empty::BuildSchema);
  Lyx::RegisterType(kReconnectPeerRequestTag, &ReconnectPeerRequest::BuildSchema);
  Lyx::RegisterType(kCreateBackupAccountRequestTag, &CreateBackupAccountRequest::BuildSchema);
  Lyx::RegisterType(kCreateBackupAccountResponseTag, &CreateBackupAccountResponse::BuildSchema);
  return true;
}();

// `error`'s chain with every record's code, text and location but no parameters: the unit
// reader's parameters print the unit it failed at, which may hold the secrets of the record.
Common::Error WithoutParameters(const Common::Error& error) {
  struct Record {
    uint32_t code;
    Common::String text;
    Common::ErrorLocation location;
  };
  std::vector<Record> chain;
  for (Common::Error at = error; at.IsFailure(); at = at.GetReason()) {
    chain.push_back({at.GetCode(), at.GetText(), at.GetLocation()});
  }
  Common::Error result;
  for (auto record = chain.rbegin(); record != chain.rend(); ++record) {
    Common::Error outer(record->code, record->text.c_str(), record->location);
    outer.SetReason(result);
    result = outer;
  }
  return result;
}

// The field read through its unit as Lyx::GetField reads it, the handler given the failure
// without its parameters.
template <typename T>
T ReadThroughUnit(const Lyx::PlainObject& object, const Lyx::DataField<T>& field) {
  const Lyx::StaticName& name = *field.name;
  Lyx::Construction::Unit& branch = object.Branch();
  Lyx::UnmarkNil(branch, name);
  const Lyx::Construction::Property* property = Lyx::Util::FindProperty(branch, name);
  if (property == nullptr) {
    object.Handler().PropertyNotFound(name);
    return T{};
  }
  T result{};
  try {
    Lyx::Serialization::DeserializeFromUnit(property->GetValue(), result, object.Factory());
  } catch (const Common::Error& error) {
    object.Handler().PropertyProcessingError(name, WithoutParameters(error));
    return T{};
  }
  return result;
}

}  // namespace

#define MSP_AGENT_DTO_STATICS(Class)                                                      \
  LYX_DECLARED_RECORD_STATICS(Class, k##Class##Description, k##Class##Default)            \
  const Common::String& Class::TypeName() { return k##Class##Tag; }

MSP_AGENT_DTO_STATICS(ServerAddress)
MSP_AGENT_DTO_STATICS(ZmqConfig)
MSP_AGENT_DTO_STATICS(UplinkClientConfig)
MSP_AGENT_DTO_STATICS(UplinkServerConfig)
MSP_AGENT_DTO_STATICS(UplinkInfo)
MSP_AGENT_DTO_STATICS(ListenInfo)
MSP_AGENT_DTO_STATICS(Configuration)
MSP_AGENT_DTO_STATICS(SetRegistrationServerAddressRequest)
MSP_AGENT_DTO_STATICS(SetUplinkRequest)
MSP_AGENT_DTO_STATICS(SetUplinkResponse)
MSP_AGENT_DTO_STATICS(CheckCredentialsRequest)
MSP_AGENT_DTO_STATICS(CheckCredentialsResponse)
MSP_AGENT_DTO_STATICS(Empty)
MSP_AGENT_DTO_STATICS(ReconnectPeerRequest)
MSP_AGENT_DTO_STATICS(CreateBackupAccountRequest)
MSP_AGENT_DTO_STATICS(CreateBackupAccountResponse)

#undef MSP_AGENT_DTO_STATICS

std::string ServerAddress::GetAddress() const { return ReadThroughUnit(*this, kAddress); }
void ServerAddress::SetAddress(const std::string& value) { Lyx::SetField(*this, kAddress, value); }
unsigned int ServerAddress::GetPort() const { return Lyx::GetField(*this, kPort); }
void ServerAddress::SetPort(unsigned int value) { Lyx::SetField(*this, kPort, value); }

ServerAddress Configuration::GetPortalAddress() const { return Lyx::GetField(*this, kPortalAddress); }
ServerAddress Configuration::GetRegistrationServer() const { return Lyx::GetField(*this, kRegistrationServer); }
Common::Credentials Configuration::GetAuthentication() const { return ReadThroughUnit(*this, kAuthentication); }
void Configuration::SetAuthentication(const Common::Credentials& value) {
  Lyx::SetField(*this, kAuthentication, value);
}
std::string Configuration::GetAgentID() const { return ReadThroughUnit(*this, kAgentID); }
void Configuration::SetAgentID(const std::string& value) { Lyx::SetField(*this, kAgentID, value); }
Common::String Configuration::GetTimestamp() const { return Lyx::GetField(*this, kTimestamp); }
void Configuration::SetTimestamp(const Common::String& value) { Lyx::SetField(*this, kTimestamp, value); }

}  // namespace Msp::Agent::Dto
