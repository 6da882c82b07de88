// The command unit's error parameters: records naming the command, its agent or user, or the
// trace level, and the test for errors that a command's result passes on unchanged.
#pragma once
#include <cstdint>

#include "core/common/error.h"

namespace Vum {

inline constexpr uint32_t kCommandFailedCode = 0x01350016;
inline constexpr uint32_t kCommandDetailsNotCompositeCode = 0x0135002E;
inline constexpr uint32_t kCommandCancelledCode = 0x01350032;
inline constexpr uint32_t kCommandCancelledByCode = 0x0135005E;
inline constexpr uint32_t kLockNotAcquiredCode = 0x01350040;
inline constexpr uint32_t kLockNotReleasedCode = 0x01350047;
inline constexpr uint32_t kPassThroughCode = 0x01350046;
inline constexpr uint32_t kWindowCancelCode = 0x0135004C;

// Each record answers "$module" with the module name and null or 0 for names it lacks; when
// no record can be allocated the result is the out-of-memory record (0xFFF2). Texts inside
// the loaded bundle are kept by pointer, others copied.

// "CommandID" (8-bit); names "CommandID,$module".
Common::Error MakeCommandIdError(uint32_t code, const char16_t* text, const char* command_id,
                                 const Common::ErrorLocation& location);
// "CommandID" and the UTF-16 "AgentName"; names "CommandID,AgentName,$module".
Common::Error MakeAgentNameError(uint32_t code, const char16_t* text, const char* command_id,
                                 const char16_t* agent_name, const Common::ErrorLocation& location);
// "CommandID" and the UTF-16 "UserName"; names "CommandID,UserName,$module".
Common::Error MakeUserNameError(uint32_t code, const char16_t* text, const char* command_id,
                                const char16_t* user_name, const Common::ErrorLocation& location);
// "TraceLevel" = 1; names "TraceLevel,$module".
Common::Error MakeTraceLevelError(uint32_t code, const char16_t* text, const Common::ErrorLocation& location);

// True when a record of the chain has 0x01350046 or 0x0135004C.
bool IsPassThroughError(const Common::Error& error);

}  // namespace Vum
