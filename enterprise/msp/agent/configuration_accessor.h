// The interface through which code reaches the managed-service agent's configuration.
#pragma once
#include "enterprise/msp/agent/agent_dto.h"

namespace Msp::Agent {

// Operations block the caller's thread and throw Common::Error.
class ConfigurationAccessor {
 public:
  ConfigurationAccessor() = default;
  ConfigurationAccessor(const ConfigurationAccessor&) = delete;
  ConfigurationAccessor& operator=(const ConfigurationAccessor&) = delete;
  virtual ~ConfigurationAccessor() = default;

  // The stored configuration, or the default one when none is stored.
  virtual Dto::Configuration GetConfiguration() = 0;
  virtual Dto::Configuration GetDefaultConfiguration() = 0;
  // Stores `configuration`, its Timestamp first set to the current time.
  virtual void SetConfiguration(Dto::Configuration& configuration) = 0;
};

}  // namespace Msp::Agent
