// The part of the workflow's cluster ownership check that reads no store: one cluster object
// and the plan target's local ID give the answer.
//
//   if (IsOwnedByAnotherNode(*cluster, key.GetLocalID())) ... skip the run
//
// Private to the workflow; any thread, the cluster unit kept to it during the call.
#pragma once
#include "core/common/string.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/managers/clusters/common/impl/resource.h"

namespace Vesk::Backup {

// "94C56055-B971-4ec5-AD6E-86252D459DF0" with its localized display name.
ClusterManager::ClusterType VirtualMachineClusterType();

// True when the first virtual-machine resource of `cluster` that matches the target (its VmID
// is the target, or the target exclusive-or the cluster ID's GUID) has no owner node, or one
// other than the cluster's "LocalNodeId" (absent: the empty text). A local ID that is no GUID, or
// the zero GUID, matches no resource. The getters' Common::Error passes out.
bool IsOwnedByAnotherNode(const Lyx::View::Unit& cluster, const Common::String& target_local_id);

}  // namespace Vesk::Backup
