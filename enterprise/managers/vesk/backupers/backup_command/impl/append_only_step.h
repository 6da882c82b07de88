// The append-only conversion of an initial-seeding archive: its command ID and the credentials
// unit of its argument.
//
//   std::unique_ptr<Lyx::Construction::Unit> unit = Vesk::Backup::CredentialsToUnit(logon, factory);
#pragma once
#include <memory>

#include "core/common/guid.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/managers/access/logon.h"

namespace Vesk::Backup {

// "42C78B00-2B3A-4CF0-AE18-516425FDC744".
const Common::Guid& AppendOnlyConversionCommandId();

// `credentials` written by the logon's writer under "Root" (module number 1, the logon's type
// record) into a new unit made with `factory`. Writer errors are thrown as Common::Error.
std::unique_ptr<Lyx::Construction::Unit> CredentialsToUnit(const AccessManagement::Logon& credentials,
                                                           const Lyx::Construction::UnitFactory& factory);

}  // namespace Vesk::Backup
