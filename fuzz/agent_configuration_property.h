// The property the agent configuration fuzz target checks, shared with the test that replays
// its inputs. The input is a unit byte form, laid over the default configuration (and, when
// the overlay refuses it, taken alone); on each result:
//
// - the agent ID, the user name, the credentials and the registration server are read with
//   the throwing handler: only Common::Error leaves;
// - with a recording handler, a field that is missing or of another kind reaches the handler
//   and gives the empty value, and a readable one reaches it not and gives its value;
// - credentials set with SetAuthentication read back the same, and so does the user name.
//
// The obscurer settings must be in place before the first call.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/common/error.h"
#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/error_handler.h"
#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/kind_checks.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_overlay.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/lyx/value_type_index.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/msp/agent/agent_credentials.h"
#include "enterprise/msp/agent/agent_dto.h"
#include "enterprise/msp/agent/configuration_provider.h"

namespace AgentConfigurationFuzz {

// Counts what reaches it and returns.
class CountingHandler final : public Lyx::ErrorHandler {
 public:
  void PropertyNotFound(const Lyx::StaticName&) override { ++calls; }
  void PropertyTypeMismatch(const Lyx::StaticName&, uint32_t, uint32_t) override { ++calls; }
  void PropertyProcessingError(const Lyx::StaticName&, const Common::Error&) override { ++calls; }
  int calls = 0;
};

inline const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

inline Msp::Agent::Dto::Configuration Over(const Lyx::View::Unit& unit, Lyx::ErrorHandler* handler) {
  return Msp::Agent::Dto::Configuration(
      Lyx::PlainObjectData(std::shared_ptr<Lyx::Construction::Unit>(Lyx::Util::Copy(unit, Factory())), Factory(), handler));
}

// Every read with the throwing handler; a Common::Error ends one read, anything else leaves.
inline void ReadEverything(const Lyx::View::Unit& unit) {
  const Msp::Agent::Dto::Configuration configuration = Over(unit, nullptr);
  try { (void)configuration.GetAgentID(); } catch (const Common::Error&) {}
  try { (void)Msp::Agent::ReadAgentUserName(configuration); } catch (const Common::Error&) {}
  try { (void)Msp::Agent::GetAgentCredentials(configuration); } catch (const Common::Error&) {}
  try { (void)configuration.GetAuthentication(); } catch (const Common::Error&) {}
  try {
    const Msp::Agent::Dto::ServerAddress server = configuration.GetRegistrationServer();
    try { (void)server.GetAddress(); } catch (const Common::Error&) {}
    try { (void)server.GetPort(); } catch (const Common::Error&) {}
  } catch (const Common::Error&) {}
}

// The string property `name` of the composite `unit`, or null when it is missing or of another
// kind.
inline const Common::String* StringField(const Lyx::View::Unit& unit, const char* name) {
  if (!Lyx::Util::IsComposite(unit)) return nullptr;
  const Lyx::View::Property* property = Lyx::Util::FindProperty(unit, Lyx::StaticName::Owning(name));
  if (property == nullptr || Lyx::Util::GetValueTypeIndex(property->GetValue()) != Lyx::IndexOf(Lyx::ValueTypeIndex::kString)) return nullptr;
  return Lyx::Util::GetValue<Common::String>(property->GetValue());
}

// The strict reads of AgentID and Authentication through a counting handler.
inline bool StrictReadsAgree(const Lyx::View::Unit& unit, std::string& why) {
  if (!Lyx::Util::IsComposite(unit)) return true;
  {
    CountingHandler handler;
    const std::string read = Over(unit, &handler).GetAgentID();
    const Common::String* stored = StringField(unit, "AgentID");
    if (stored == nullptr && (handler.calls == 0 || !read.empty())) {
      why = "an unreadable AgentID gave an answer without the handler";
      return false;
    }
    if (stored != nullptr && (handler.calls != 0 || read != ConvertToUtf8(stored->c_str()))) {
      why = "a readable AgentID went to the handler or gave another text";
      return false;
    }
  }
  const Lyx::View::Property* authentication = Lyx::Util::FindProperty(unit, "Authentication");
  if (authentication == nullptr) {
    CountingHandler handler;
    const Common::Credentials read = Over(unit, &handler).GetAuthentication();
    if (handler.calls == 0 || !read.UserName.empty() || !read.Password.empty()) {
      why = "missing credentials gave an answer without the handler";
      return false;
    }
    return true;
  }
  const Common::String* user = StringField(authentication->GetValue(), "UserName");
  const Common::String* password = StringField(authentication->GetValue(), "Password");
  if (user != nullptr && password != nullptr) return true;  // deeper forms are the reader's own
  CountingHandler handler;
  const Common::Credentials read = Over(unit, &handler).GetAuthentication();
  if (handler.calls == 0 || !read.UserName.empty() || !read.Password.empty()) {
    why = "credentials lacking a text gave an answer without the handler";
    return false;
  }
  return true;
}

// Credentials set on the unit read back the same; the user name too.
inline bool SetCredentialsComeBack(const Lyx::View::Unit& unit, std::string& why) {
  Msp::Agent::Dto::Configuration configuration = Over(unit, nullptr);
  const Common::Credentials set{u"fuzz-user \u00e9", u"fuzz-password"};
  try {
    configuration.SetAuthentication(set);
  } catch (const Common::Error&) {
    return true;
  }
  try {
    const Common::Credentials read = configuration.GetAuthentication();
    if (read.UserName != set.UserName || read.Password != set.Password) {
      why = "credentials set read back other texts";
      return false;
    }
    if (Msp::Agent::ReadAgentUserName(configuration) != set.UserName) {
      why = "the user name set reads back another text";
      return false;
    }
  } catch (const Common::Error&) {
    why = "credentials set cannot be read back";
    return false;
  }
  return true;
}

inline bool ReadsHold(const uint8_t* data, size_t size, std::string& why) {
  std::unique_ptr<Lyx::Construction::Unit> top;
  try {
    top = Lyx::Util::UnitFromBinary(Lyx::ByteArray(data, data + size), Factory());
  } catch (const Common::Error&) {
    return true;
  }
  if (top == nullptr) return true;
  const Msp::Agent::Configuration::Provider provider(Factory());
  const Msp::Agent::Dto::Configuration defaults(provider.CreateDefaultOption().GetData());
  std::unique_ptr<Lyx::Construction::Unit> laid;
  try {
    laid = Lyx::Util::OverlayUnit(defaults.Branch(), *top, Factory());
  } catch (const Common::Error&) {
  }
  for (const Lyx::View::Unit* unit : {static_cast<const Lyx::View::Unit*>(laid.get()),
                                      static_cast<const Lyx::View::Unit*>(top.get())}) {
    if (unit == nullptr) continue;
    ReadEverything(*unit);
    if (!StrictReadsAgree(*unit, why)) return false;
    if (!SetCredentialsComeBack(*unit, why)) return false;
  }
  return true;
}

}  // namespace AgentConfigurationFuzz
