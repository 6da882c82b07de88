// The managed-service agent's credentials.
#include "enterprise/msp/agent/agent_credentials.h"

#include <memory>
#include <string>

#include "enterprise/common/lyx/data_accessor.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/runtime/component_registry.h"
#include "enterprise/serialize/obscurer.h"
#include "platform/agent_client.h"

namespace Msp::Agent {
namespace {

const Lyx::StaticName kAuthenticationName("Authentication");
const Lyx::StaticName kUserNameName("UserName");
const Lyx::StaticName kObscuredName("Obscured");

}  // namespace

bool GetAgentClientFlag(const Runtime::ServiceHolder& services) {
  if (!services.HasService(kAgentClientServiceId)) return false;
  FelzorClient::Client* client = nullptr;
  try {
    client = services.GetService<FelzorClient::Client>(kAgentClientServiceId);
  } catch (const Common::Error& error) {
    if (error.GetCode() == Runtime::kServiceBadCastCode || error.GetCode() == Runtime::kServiceNotFoundCode) {
      return false;
    }
    throw;
  }
  return client->IsEnabled();
}

Common::String ReadAgentUserName(const Dto::Configuration& configuration) {
  // The root is held here rather than by the accessor: an accessor with an owner prints the
  // whole tree, secrets included, into the error of a missing key.
  const std::shared_ptr<Lyx::Construction::Unit> root = configuration.ShareBranch();
  const Lyx::ConstDataAccessor user_name = Lyx::ConstDataAccessor(root.get())[kAuthenticationName][kUserNameName];
  const bool obscured = Lyx::Util::HasTrait(user_name.Get(), kObscuredName);
  Common::String text = configuration.GetAuthentication().UserName;
  if (!obscured) return text;
  const std::unique_ptr<Serialization::Obscurer> obscurer = Serialization::CreateBlowfishObscurer();
  return obscurer->Unobscure(text);
}

Common::Credentials GetAgentCredentials(const Dto::Configuration& configuration) {
  const std::string agent_id = configuration.GetAgentID();
  Common::String user_name = ReadAgentUserName(configuration);
  if (agent_id.empty() || user_name.empty()) return {};
  return {user_name, user_name};
}

}  // namespace Msp::Agent
