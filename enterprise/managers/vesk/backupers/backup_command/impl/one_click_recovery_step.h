// The activation of one-click recovery after a backup: the command request that carries the
// activation request to the start-up recovery manager.
//
//   HRL::ZELM::ZelmActivationRequest request(factory);
//   ...
//   Common::Error result = NRV::SyncExecuteCommand(Vesk::Backup::MakeActivationCommandRequest(request),
//                                                  processor, post_office, factory);
#pragma once
#include <string>

#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/common/vum/command/command_activity.h"
#include "enterprise/hrl/zelm/zelm_activation.h"

namespace Vesk::Backup {

// "1447AF1C-21EC-41E4-B7F6-086EA5C3C77D".
const Common::Guid& OneClickRecoveryActivationCommandId();

// A new request record for the activation command: a copy of `request`'s unit as argument and a
// new random GUID's text (upper case, no braces) as message ID, or
// "CA30500D-AF96-4C86-92C6-AB1E7667D5C7" when no random GUID can be made. A request without a
// unit throws Lyx::ModuleError 0xfa0001.
Vum::CommandActivityRequest MakeActivationCommandRequest(const HRL::ZELM::ZelmActivationRequest& request);

// `text` byte by byte as UTF-16 code units (a byte above 0x7F keeps its value).
Common::String WidenAsciiString(const std::string& text);

}  // namespace Vesk::Backup
