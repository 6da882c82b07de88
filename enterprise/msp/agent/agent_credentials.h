// The managed-service agent's credentials: whether the agent client takes part, the user name
// its configuration holds, and the credentials made of it.
//
//   const bool agent_serves = Msp::Agent::GetAgentClientFlag(services);   // once per lookup
//   Common::Credentials credentials = Msp::Agent::GetAgentCredentials(configuration);
//
// No text read here reaches a log, a trace or an error text. The caller's thread; the
// configuration must not change during the call (reads remove "Nil" marks).
#pragma once
#include "core/common/string.h"
#include "enterprise/backup/archive/credentials.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/msp/agent/agent_dto.h"

namespace Msp::Agent {

inline constexpr uint32_t kAgentClientServiceId = 722;

// The answer of the agent client (service 722); false when the service is missing or is not
// such a client. A failure of the host's lookup other than those passes on.
bool GetAgentClientFlag(const Runtime::ServiceHolder& services);

// Authentication's UserName, restored by the default obscurer when its unit carries "Obscured".
// A configuration without Authentication or UserName throws Lyx::ModuleError 0xfa0020 naming
// the key; credentials its reader refuses go to the configuration's handler; what the obscurer
// throws passes on, and a form it cannot restore gives the empty text, never the stored one.
Common::String ReadAgentUserName(const Dto::Configuration& configuration);

// The user name in both fields when AgentID and the user name are both non-empty, otherwise
// empty credentials; the stored password is never used. Both are read, AgentID first; their
// failures pass on as above.
Common::Credentials GetAgentCredentials(const Dto::Configuration& configuration);

}  // namespace Msp::Agent
