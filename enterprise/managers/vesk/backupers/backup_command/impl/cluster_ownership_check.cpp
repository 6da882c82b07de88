// The workflow's check whether the plan's target is a clustered virtual machine that another
// cluster node owns.
#include "enterprise/managers/vesk/backupers/backup_command/impl/cluster_ownership_check.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "core/common/guid.h"
#include "core/common/localized_text.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/view_unit_factory.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/zud/entry_point.h"
#include "enterprise/common/zud/service_holder.h"
#include "enterprise/common/zud/synchronous_data_store.h"
#include "enterprise/common/zud/view_spec.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/backup_workflow_command.h"
#include "enterprise/managers/vesk/qeb/common/item_key.h"

namespace Vesk::Backup {
namespace {

constexpr const char16_t kVirtualMachineClusterTypeId[] = u"94C56055-B971-4ec5-AD6E-86252D459DF0";
constexpr const char16_t kVirtualMachineResourceType[] = u"Virtual Machine";
constexpr const char16_t kVmIdProperty[] = u"VmID";

// The GUID of `text`; the zero GUID when it is none.
Common::Guid ParseOrZero(const Common::String& text) {
  Common::Guid guid;
  if (!guid.Parse(text)) guid = Common::Guid();
  return guid;
}

Common::Guid ExclusiveOr(const Common::Guid& a, const Common::Guid& b) {
  std::array<uint8_t, 16> bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = a.Bytes()[i] ^ b.Bytes()[i];
  return Common::Guid::FromBytes(bytes);
}

// Looks for the virtual-machine resource of the target and notes who owns it; stops at the
// first match.
class ClusterVMFinder final : public Lyx::ItemProcessor<const ClusterManager::View::Resource> {
 public:
  ClusterVMFinder(Common::String cluster_id, Common::String local_node_id, const Common::Guid& target)
      : cluster_id_(std::move(cluster_id)), local_node_id_(std::move(local_node_id)), target_(target) {}

  bool Process(const ClusterManager::View::Resource& resource) override {
    if (ClusterManager::GetResourceType(resource) != kVirtualMachineResourceType) return false;
    Common::String vm_id;
    ClusterManager::View::PropertyFinder finder(kVmIdProperty, &vm_id);
    ClusterManager::ProcessPrivateProperties(resource, finder);
    const Common::Guid vm = ParseOrZero(vm_id);
    const Common::Guid combined = ExclusiveOr(vm, ParseOrZero(cluster_id_));
    // A target that is no GUID stands for no machine: it matches nothing.
    if (target_ == Common::Guid()) return false;
    if (vm != target_ && combined != target_) return false;
    found_ = true;
    const ClusterManager::OptionalText owner = ClusterManager::GetOwnerNode(resource);
    if (owner.IsEmpty()) return true;
    if (owner.Value == local_node_id_) owned_by_local_node_ = true;
    return true;
  }

  bool Found() const { return found_; }
  bool OwnedByLocalNode() const { return owned_by_local_node_; }

 private:
  Common::String cluster_id_;
  Common::String local_node_id_;
  Common::Guid target_;
  bool found_ = false;
  bool owned_by_local_node_ = false;
};

const Lyx::Construction::UnitFactory& ViewFactory() {
  const Lyx::Construction::UnitFactory* factory = Lyx::GetViewUnitFactory();
  return factory != nullptr ? *factory : Lyx::GetDefaultUnitFactory();
}

}  // namespace

ClusterManager::ClusterType VirtualMachineClusterType() {
  const char16_t* name = Common::LookupLocalizedText(Common::Texts::kClusterTypeVirtualMachines);
  return ClusterManager::ClusterType(kVirtualMachineClusterTypeId, name == nullptr ? Common::String() : name);
}

bool IsOwnedByAnotherNode(const Lyx::View::Unit& object, const Common::String& target_local_id) {
  const ClusterManager::View::Cluster cluster(&object);
  const ClusterManager::ClusterKey key = cluster.GetKey();
  const ClusterManager::OptionalText local_node = cluster.GetLocalNodeId();
  ClusterVMFinder finder(key.GetID(), local_node.Value, ParseOrZero(target_local_id));
  cluster.ForEachResource(finder);
  return finder.Found() && !finder.OwnedByLocalNode();
}

bool BackupWorkflowCommand::IsOwnedByAnotherClusterNode(const Qeb::ItemKey& key) {
  const Zud::ServiceHolder data = Zud::MakeServiceHolder(*services_);
  const Lyx::Construction::UnitFactory& factory = ViewFactory();
  const std::shared_ptr<const Lyx::View::Unit> pattern(
      ClusterManager::MakeClustersOfTypePattern({}, VirtualMachineClusterType().GetID(), factory));
  const std::unique_ptr<Lyx::Construction::Unit> cluster =
      Zud::ReadSingleOrNone(data, CORE_ENTRY_POINT(), Zud::ViewSpec(pattern, nullptr));
  if (cluster == nullptr) return false;
  return IsOwnedByAnotherNode(*cluster, key.GetLocalID());
}

}  // namespace Vesk::Backup
