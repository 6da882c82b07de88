#include "enterprise/common/vum/command/command_errors.h"

#include "core/common/parameterized_error.h"

namespace Vum {
namespace {

using Common::ErrorParameterType;

constexpr Common::ErrorParameterSpec kCommandIdParameters[] = {{"CommandID", ErrorParameterType::kAscii}};
constexpr Common::ErrorParameterSpec kAgentNameParameters[] = {{"CommandID", ErrorParameterType::kAscii},
                                                               {"AgentName", ErrorParameterType::kWide}};
constexpr Common::ErrorParameterSpec kUserNameParameters[] = {{"CommandID", ErrorParameterType::kAscii},
                                                              {"UserName", ErrorParameterType::kWide}};
constexpr Common::ErrorParameterSpec kTraceLevelParameters[] = {{"TraceLevel", ErrorParameterType::kNumber}};

constinit const Common::ParameterizedErrorKind kCommandIdKind("CommandID,$module", kCommandIdParameters);
constinit const Common::ParameterizedErrorKind kAgentNameKind("CommandID,AgentName,$module", kAgentNameParameters);
constinit const Common::ParameterizedErrorKind kUserNameKind("CommandID,UserName,$module", kUserNameParameters);
constinit const Common::ParameterizedErrorKind kTraceLevelKind("TraceLevel,$module", kTraceLevelParameters);

}  // namespace

Common::Error MakeCommandIdError(uint32_t code, const char16_t* text, const char* command_id,
                                 const Common::ErrorLocation& location) {
  return kCommandIdKind.Make(code, text, {command_id}, location);
}

Common::Error MakeAgentNameError(uint32_t code, const char16_t* text, const char* command_id,
                                 const char16_t* agent_name, const Common::ErrorLocation& location) {
  return kAgentNameKind.Make(code, text, {command_id, agent_name}, location);
}

Common::Error MakeUserNameError(uint32_t code, const char16_t* text, const char* command_id,
                                const char16_t* user_name, const Common::ErrorLocation& location) {
  return kUserNameKind.Make(code, text, {command_id, user_name}, location);
}

Common::Error MakeTraceLevelError(uint32_t code, const char16_t* text, const Common::ErrorLocation& location) {
  return kTraceLevelKind.Make(code, text, {uint64_t{1}}, location);
}

bool IsPassThroughError(const Common::Error& error) {
  for (const Common::ErrorRecord* record = error.GetHead(); record != nullptr; record = record->reason) {
    if (record->code == kPassThroughCode || record->code == kWindowCancelCode) return true;
  }
  return false;
}

}  // namespace Vum
