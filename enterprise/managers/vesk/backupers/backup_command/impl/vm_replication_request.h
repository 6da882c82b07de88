// The parts of the VM replication command's request, built from a backup plan.
//
//   Replication::ReplicateRequest request(factory);
//   request.SetSource(GetHostedMachine(item, factory));
//   request.SetTargetSettings(GetTargetSettings(item, plan, services));
//   request.SetTargetHost(GetTargetHost(plan, services));
//   request.SetBehavior(GetReplicateConfiguration(plan.Options.BackupOptions, factory));
//
// Each builder reads its arguments only; any thread, one request per thread.
#pragma once
#include <cstdint>
#include <memory>

#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/common/configuration/backup_configuration.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_plan.h"
#include "enterprise/managers/vesk/qeb/common/item.h"
#include "enterprise/replication/options/replication_options.h"
#include "enterprise/replication/requests/replication_requests.h"

namespace Vesk::Backup {

// 0x01490004: the plan's route has no stage.
inline constexpr uint32_t kPlanWithoutStagesCode = 0x01490004;
// 0x00728FFF: the source machine has no GUID, or the plan no replication parameters.
inline constexpr uint32_t kReplicationSourceInvalidCode = 0x00728FFF;
// 0x00728062: the replication step failed.
inline constexpr uint32_t kVmReplicationFailedCode = 0x00728062;

// "D0A1935E-05A7-4A14-B2EE-AA4C56DB3358".
const Common::Guid& VmReplicationCommandId();

// `pattern` formatted by the message formatter with `text` as its one argument.
Common::String FormatMessageWithTextArgument(const Common::String& pattern, const Common::String& text);

// The machine of `item` (may be null: no machine), its MachineID parsed from the key's local ID.
// Throws the object model's error when the item's attributes lack a text "Uri", 0x00728FFF when
// the local ID is no GUID.
Replication::HostedMachine GetHostedMachine(const std::shared_ptr<const Qeb::Item>& item,
                                            const Lyx::Construction::UnitFactory& factory);
// The replica's settings stored in the plan's specific parameters. Throws 0x01490004 for a plan
// without stages, 0x00728FFF without specific parameters, the object model's error without
// TargetSettings.
Replication::DestinationSettings GetTargetSettings(const std::shared_ptr<const Qeb::Item>& item,
                                                   const Dto::BackupPlan& plan,
                                                   const Runtime::ServiceHolder& services);
// The host of the plan's first stage, its credentials resolved through service 627. Throws the
// service lookup's and the resolver's errors, and a bad URI's.
Replication::DestinationHost GetTargetHost(const Dto::BackupPlan& plan, const Runtime::ServiceHolder& services);
// The run's options from the plan's backup options; ProxyOptions stay unset.
Replication::ReplicateConfiguration GetReplicateConfiguration(
    const ConfigurationManagement::BackupConfiguration& options, const Lyx::Construction::UnitFactory& factory);

}  // namespace Vesk::Backup
