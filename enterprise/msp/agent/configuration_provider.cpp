// The option provider of the managed-service agent's configuration.
#include "enterprise/msp/agent/configuration_provider.h"

#include "enterprise/msp/agent/agent_dto.h"

namespace Msp::Agent::Configuration {
namespace {

constexpr unsigned int kRegistrationServerPort = 443;

}  // namespace

Common::String Provider::GetTypeName() const { return Dto::Configuration::TypeName(); }

::Configuration::Option Provider::CreateDefaultOption() const {
  Dto::Configuration configuration(*factory_);
  configuration.SetAuthentication(Common::Credentials{});
  configuration.GetRegistrationServer().SetAddress(setting_.scheme + "://" + setting_.host);
  configuration.GetRegistrationServer().SetPort(kRegistrationServerPort);
  return ::Configuration::Option(configuration.GetData());
}

}  // namespace Msp::Agent::Configuration
