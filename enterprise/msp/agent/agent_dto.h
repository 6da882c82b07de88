// The managed-service agent's data classes: its configuration with the server addresses, key
// pairs and link records inside it, and the request and response records of its operations.
//
//   Msp::Agent::Dto::Configuration configuration(factory);   // every field at its default, "Nil"
//   configuration.GetRegistrationServer().SetPort(443);      // changes the configuration's unit
//   std::string agent = configuration.GetAgentID();
//
// Each class is a declared record: "Is" with its class name after its base's, then its fields
// at their defaults, each marked "Nil"; the configuration also carries "Is" = "CopyableToMedia".
// Accessors remove the field's "Nil" mark first. A missing field goes to the object's handler
// as PropertyNotFound, a value that cannot be read as the field's kind as
// PropertyProcessingError (for the fields read through their units, text and credentials, an
// error without parameters, so that no value of the record reaches it); when the handler
// returns, the getter gives the empty value. Objects
// are used by one thread at a time; DefaultValue from any thread.
#pragma once
#include <string>

#include "core/common/string.h"
#include "enterprise/backup/archive/credentials.h"
#include "enterprise/common/configuration/option_records.h"
#include "enterprise/common/lyx/declared_record.h"
#include "enterprise/common/lyx/static_instance.h"
#include "enterprise/common/lyx/unit_builder_ref.h"

namespace Msp::Agent::Dto {
namespace Detail {

// The option record under the builder name that declared records chain to.
class OptionRecord : public ::Configuration::Option {
 public:
  using Option::Option;
  static Lyx::Util::UnitBuilderRef BuildSchema(Lyx::Util::UnitBuilderRef handle) {
    return MakeTypeDescription(handle);
  }
};

}  // namespace Detail

// Address text, Alternatives (array), Port.
class ServerAddress : public Lyx::DeclaredRecord<ServerAddress, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
  static const Common::String& TypeName();

  // The address as UTF-8.
  std::string GetAddress() const;
  // The field becomes a new string unit of the text, keeping the old unit's traits.
  void SetAddress(const std::string& value);
  unsigned int GetPort() const;
  void SetPort(unsigned int value);
};

// ZmqPublicKey, ZmqPrivateKey.
class ZmqConfig : public Lyx::DeclaredRecord<ZmqConfig, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
  static const Common::String& TypeName();
};

// AgentID, ServerAddress, ServerZmqPublicKey, ClientZmq, SessionType, IsSuspended.
class UplinkClientConfig : public Lyx::DeclaredRecord<UplinkClientConfig, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
  static const Common::String& TypeName();
};

// ListenAddress, ServerZmq, SessionType, WorkersCount.
class UplinkServerConfig : public Lyx::DeclaredRecord<UplinkServerConfig, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
  static const Common::String& TypeName();
};

// Address, ZmqPublicKey, SessionType, IsSuspended.
class UplinkInfo : public Lyx::DeclaredRecord<UplinkInfo, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
  static const Common::String& TypeName();
};

// Address, SessionType, WorkersCount.
class ListenInfo : public Lyx::DeclaredRecord<ListenInfo, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
  static const Common::String& TypeName();
};

// PortalAddress, RegistrationServer, Authentication (credentials), AgentID, AgentSecret, Zmq,
// Uplink, Listening, Timestamp. The default constructor leaves the object without a unit.
class Configuration : public Lyx::DeclaredRecord<Configuration, Detail::OptionRecord> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
  static const Common::String& TypeName();

  // Views of the field in this configuration's tree; a missing field gives a new default
  // address not connected to the configuration.
  ServerAddress GetPortalAddress() const;
  ServerAddress GetRegistrationServer() const;
  // Read with the credentials reader; a unit it refuses goes to the handler.
  Common::Credentials GetAuthentication() const;
  // The field becomes the credentials' new unit, keeping the old unit's traits.
  void SetAuthentication(const Common::Credentials& value);
  // The agent ID as UTF-8.
  std::string GetAgentID() const;
  void SetAgentID(const std::string& value);
  Common::String GetTimestamp() const;
  void SetTimestamp(const Common::String& value);
};

// PortalAddress, Authentication, RegistrationServerAddress.
class SetRegistrationServerAddressRequest
    : public Lyx::DeclaredRecord<SetRegistrationServerAddressRequest, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
  static const Common::String& TypeName();
};

// Uplink.
class SetUplinkRequest : public Lyx::DeclaredRecord<SetUplinkRequest, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
  static const Common::String& TypeName();
};

// AgentID, ClientZmqPublicKey.
class SetUplinkResponse : public Lyx::DeclaredRecord<SetUplinkResponse, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
  static const Common::String& TypeName();
};

// Address, Credentials.
class CheckCredentialsRequest : public Lyx::DeclaredRecord<CheckCredentialsRequest, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
  static const Common::String& TypeName();
};

// IsValid.
class CheckCredentialsResponse : public Lyx::DeclaredRecord<CheckCredentialsResponse, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
  static const Common::String& TypeName();
};

// No fields.
class Empty : public Lyx::DeclaredRecord<Empty, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
  static const Common::String& TypeName();
};

// ID.
class ReconnectPeerRequest : public Lyx::DeclaredRecord<ReconnectPeerRequest, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
  static const Common::String& TypeName();
};

// Login, Email.
class CreateBackupAccountRequest : public Lyx::DeclaredRecord<CreateBackupAccountRequest, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
  static const Common::String& TypeName();
};

// UserId.
class CreateBackupAccountResponse : public Lyx::DeclaredRecord<CreateBackupAccountResponse, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
  static const Common::String& TypeName();
};

}  // namespace Msp::Agent::Dto
