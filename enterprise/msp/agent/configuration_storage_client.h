// The agent configuration in the data-management store: read by a report of its class, stored
// by the store-configuration command, whose activity the call waits for.
//
//   Msp::Agent::ConfigurationStorage storage{Runtime::ServiceHolder(&provider)};
//   Msp::Agent::Dto::Configuration configuration = storage.GetConfiguration();
//   storage.SetConfiguration(configuration);   // returns once the command's activity has finished
#pragma once
#include <cstdint>

#include "core/common/guid.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/msp/agent/configuration_accessor.h"

namespace Zud {
class PostOffice;
}  // namespace Zud
namespace Vum {
class MessageProcessor;
}  // namespace Vum

namespace Msp::Agent {

inline constexpr uint32_t kStoreNotEnabledCode = 0x2480014;

// The command that stores an option set's configurations, "4D078FDB-EB6B-4497-A412-4411087DB605".
const Common::Guid& GetStoreConfigurationCommandId();

// Holds the post office (272), the message processor (304) and the view unit factory, none
// owned; nothing else, so one storage serves any number of calls, one at a time. Every call
// runs on the caller's thread and blocks it.
class ConfigurationStorage final : public ConfigurationAccessor {
 public:
  // Throws the holder's errors for a missing post office (0x17e000b) or message processor
  // (0x17e000f).
  explicit ConfigurationStorage(const Runtime::ServiceHolder& services);
  // From its parts, borrowed; without a message processor the storage reads but cannot store.
  ConfigurationStorage(Zud::PostOffice* post_office, Vum::MessageProcessor* message_processor,
                       const Lyx::Construction::UnitFactory* factory)
      : post_office_(post_office), message_processor_(message_processor), factory_(factory) {}

  // The first configuration a report of the class delivers, as a deep copy with the default
  // handler; the default configuration, nothing written, when there is none. The report's
  // failure passes on.
  Dto::Configuration GetConfiguration() override;
  // The provider's default option over its unit; 0xfa0018 when it lacks a unit or one of the
  // class's "Is" traits.
  Dto::Configuration GetDefaultConfiguration() override;
  // Sets Timestamp (empty when the clock cannot be read), then starts the store-configuration
  // command with an option set holding `configuration` alone and waits for its activity. A
  // refused start and what the wait throws pass on; Timestamp stays rewritten.
  void SetConfiguration(Dto::Configuration& configuration) override;

  // Throws 0x2480014 when there is no message processor.
  void EnsureStoreEnabled() const;

 private:
  Zud::PostOffice* post_office_;
  Vum::MessageProcessor* message_processor_;
  const Lyx::Construction::UnitFactory* factory_;
};

}  // namespace Msp::Agent
