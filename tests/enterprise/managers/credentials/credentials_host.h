// The host services a credentials lookup reaches, as stand-ins registered in a test's provider:
// profile services (627), the agent client (722), the store (272) and the message processor
// (304), with the agent configuration the store holds.
#pragma once
#include <memory>
#include <string>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/merge.h"
#include "enterprise/msp/agent/agent_dto.h"
#include "platform/agent_client_standin.h"
#include "platform/post_office_standin.h"
#include "platform/message_processor_standin.h"
#include "platform/profile_services_standin.h"
#include "platform/service_provider_standin.h"
#include "tests/enterprise/msp/agent/store_matcher.h"

namespace CredentialsTest {

// The URIs the tests ask about.
inline constexpr char16_t kOnlineUri[] = u"omvx:/online?account=a";
inline constexpr char16_t kVmFileUri[] = u"omvx:/vmfile";
inline constexpr char16_t kShareUri[] = u"smb://server/share";

inline Common::Guid Id(const char* text) {
  Common::Guid id;
  id.Parse(text);
  return id;
}

struct CredentialsHost {
  explicit CredentialsHost(PlatformStandin::ServiceProviderStandin& services) {
    post_office.SetMatcher(&AgentTest::Selects);
    services.Register(627, &profiles);
    agent_component.Offer<FelzorClient::Client>(&agent);
    services.Register(722, &agent_component);
    store_component.Offer<Zud::PostOffice>(&post_office);
    services.Register(272, &store_component);
    processor_component.Offer<Vum::MessageProcessor>(&processor);
    services.Register(304, &processor_component);
  }

  // Stores an agent configuration with `agent_id` and `user_name` (the password ignored by the
  // agent's credentials).
  void StoreAgentConfiguration(const std::string& agent_id, const Common::String& user_name,
                               const Common::String& password = u"agent-password") {
    Msp::Agent::Dto::Configuration configuration(Lyx::GetDefaultUnitFactory());
    configuration.SetAgentID(agent_id);
    configuration.SetAuthentication({user_name, password});
    post_office.Put(std::shared_ptr<const Lyx::View::Unit>(configuration.Copy()));
  }

  PlatformStandin::ProfileServicesStandin profiles;
  PlatformStandin::AgentClientStandin agent{true};
  PlatformStandin::ComponentStandin agent_component;
  PlatformStandin::PostOfficeStandin post_office;
  PlatformStandin::ComponentStandin store_component;
  PlatformStandin::MessageProcessorStandin processor;
  PlatformStandin::ComponentStandin processor_component;
};

}  // namespace CredentialsTest
