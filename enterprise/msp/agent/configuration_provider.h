// The option provider of the managed-service agent's configuration: its type name and the
// default configuration, which names the registration server.
//
//   Msp::Agent::Configuration::Provider provider(factory);
//   Configuration::Option option = provider.CreateDefaultOption();  // a Dto::Configuration's unit
#pragma once
#include <string>

#include "core/common/string.h"
#include "enterprise/common/configuration/option_provider.h"
#include "enterprise/common/lyx/forward.h"

namespace Msp::Agent::Configuration {

// The registration server a default configuration names, as scheme and host; its address is
// scheme "://" host, its port 443.
struct RegistrationServerSetting {
  std::string scheme = "https";
  std::string host = "registration.cloud.invalid";
};

// Holds the factory (borrowed, it must outlive the provider) and the setting.
class Provider final : public ::Configuration::OptionProvider {
 public:
  explicit Provider(const Lyx::Construction::UnitFactory& factory, RegistrationServerSetting setting = {})
      : factory_(&factory), setting_(std::move(setting)) {}

  // "Msp::Agent::Dto::Configuration".
  Common::String GetTypeName() const override;
  // A new configuration made with the factory: every field at its default and "Nil" but
  // Authentication (empty credentials) and RegistrationServer with its Address and Port (443).
  // Shares the configuration's unit. Throws Common::Error.
  ::Configuration::Option CreateDefaultOption() const override;

 private:
  const Lyx::Construction::UnitFactory* factory_;
  RegistrationServerSetting setting_;
};

}  // namespace Msp::Agent::Configuration
