// Read-only views of stored cluster descriptions ("ClusterManager::Cluster" objects): the cluster
// and its resources with typed getters, and the patterns that select clusters by type.
//
//   ClusterManager::View::Cluster cluster(&object);
//   const ClusterManager::ClusterKey key = cluster.GetKey();
//   cluster.ForEachResource(finder);   // every resource, in the order of their keys
//   auto pattern = ClusterManager::MakeClustersOfTypePattern({}, type_id, factory);
//
// Getters throw the object model's Common::Error for a missing required entry or a value of
// another kind; the optional getters report absence instead. Handles borrow their units, which
// must outlive them. Nothing keeps state between calls; any thread, one unit tree per thread.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/serialize/optional.h"

namespace ClusterManager {

// Names of the cluster data model.
extern const Common::String kClusterTypeName;           // "ClusterManager::Cluster"
extern const Common::String kClusterNodesTypeName;      // "ClusterManager::ClusterNodes"
extern const Common::String kClusterResourceTypeName;   // "ClusterManager::ClusterResource"
extern const Common::String kClusterMachineInfoTypeName;  // "ClusterManager::ClusterMachineInfo"
extern const Common::String kResourcesName;
extern const Common::String kHostsName;
extern const Common::String kNodesName;
extern const Common::String kNodeIdName;
extern const Common::String kNodeNameName;
extern const Common::String kNodeStateName;
extern const Common::String kNodeIPAddressName;
extern const Common::String kClusterName;
extern const Common::String kApplicationsName;
extern const Common::String kApplicationIdName;
extern const Common::String kApplicationNameName;
extern const Common::String kApplicationAttributesName;
extern const Common::String kResourceName;
extern const Common::String kResourceNameName;
extern const Common::String kResourceTypesName;
extern const Common::String kResourceCommonPropertiesName;
extern const Common::String kMachineInfoName;
extern const Common::String kHostIdName;
extern const Common::String kOwnerNodeName;
extern const Common::String kClusterIDName;
extern const Common::String kClusterTypePropertyName;  // "ClusterType"
extern const Common::String kClusterTypeIDName;
extern const Common::String kClusterTypeNameName;      // "ClusterTypeName"
extern const Common::String kResourceTypeName;         // "ResourceType"
extern const Common::String kResourcePrivatePropertiesName;
extern const Common::String kKeyName;
extern const Common::String kIsAggregatedName;
extern const Common::String kLocalNodeIdName;

// The error of Get on a resource handle that holds no resource.
inline constexpr uint32_t kInvalidResourceHandleCode = 0x01BE0014;

using OptionalText = Core::Optional<Common::String>;
using OptionalGuid = Core::Optional<Common::Guid>;

struct ClusterType {
  ClusterType(Common::String id, Common::String name) : ID(std::move(id)), Name(std::move(name)) {}
  const Common::String& GetID() const { return ID; }

  Common::String ID;
  Common::String Name;
};

struct ClusterKey {
  // The cluster's ID.
  const Common::String& GetID() const { return ClusterID; }

  Common::String ClusterID;
  Common::String ClusterTypeID;
};

namespace View {

// One resource of a cluster. A default-made handle holds none.
class Resource {
 public:
  Resource() = default;
  explicit Resource(const Lyx::View::Unit* unit) : empty_(unit == nullptr), unit_(unit) {}

  // The resource unit; a handle holding none throws 0x01BE0014.
  const Lyx::View::Unit& Get() const;

 private:
  bool empty_ = true;
  const Lyx::View::Unit* unit_ = nullptr;
};

// One cluster object.
class Cluster {
 public:
  explicit Cluster(const Lyx::View::Unit* unit) : unit_(unit) {}

  // The "Resources" composite; a missing one throws.
  const Lyx::View::Unit& GetResources() const;
  // Hands `processor` every resource, in the order of their keys, until it returns true.
  void ForEachResource(Lyx::ItemProcessor<const Resource>& processor) const;
  // "LocalNodeId" when it is a text; absent (empty text) otherwise.
  OptionalText GetLocalNodeId() const;
  // "ClusterType"'s "ClusterTypeID" and "ClusterTypeName".
  ClusterType GetClusterType() const;
  // The type's ID and the "ClusterID" of "Key".
  ClusterKey GetKey() const;

 private:
  const Lyx::View::Unit* unit_;
};

// Finds the first property of a name and keeps its text value: a match whose value is no text
// throws. `value` is borrowed and is changed only by a match.
class PropertyFinder final : public Lyx::ItemProcessor<const Lyx::View::Property> {
 public:
  PropertyFinder(const Common::String& name, Common::String* value);
  bool Process(const Lyx::View::Property& property) override;

 private:
  Lyx::StaticName name_;
  Common::String* value_;
};

}  // namespace View

namespace Detail {

// Hands the value of each property to the target as a resource.
template <typename T>
class PropertyProcessorObjectProxy;

template <>
class PropertyProcessorObjectProxy<const View::Resource> final : public Lyx::ItemProcessor<const Lyx::View::Property> {
 public:
  explicit PropertyProcessorObjectProxy(Lyx::ItemProcessor<const View::Resource>& target) : target_(&target) {}
  bool Process(const Lyx::View::Property& property) override {
    const View::Resource resource(&property.GetValue());
    return target_->Process(resource);
  }

 private:
  Lyx::ItemProcessor<const View::Resource>* target_;
};

}  // namespace Detail

// "ResourceType" of the resource.
Common::String GetResourceType(const View::Resource& resource);
// "OwnerNode" when it is a text; absent (empty text) otherwise.
OptionalText GetOwnerNode(const View::Resource& resource);
// Hands `processor` every property of "ResourcePrivateProperties" (none when that is no
// composite); a missing entry throws.
void ProcessPrivateProperties(const View::Resource& resource, Lyx::ItemProcessor<const Lyx::View::Property>& processor);
// The text of the entry `name` of the object's "Key".
Common::String GetKeyText(const Lyx::View::Unit& object, const Common::String& name);

// A key: "ClusterID" and "ClusterTypeID" when given, "IsAggregated", and "HostId" when given
// and not aggregated.
std::unique_ptr<Lyx::Construction::Unit> MakeClusterKeyUnit(const OptionalText& cluster_id,
                                                            const OptionalText& cluster_type_id,
                                                            const OptionalGuid& host_id, bool aggregated,
                                                            const Lyx::Construction::UnitFactory& factory);
// A key pattern whose "ClusterTypeID" is one of `type_ids`.
std::unique_ptr<Lyx::Construction::Unit> MakeClusterKeyPattern(std::span<const Common::String> type_ids,
                                                               const OptionalGuid& host_id, bool aggregated,
                                                               const Lyx::Construction::UnitFactory& factory);
// A composite with the trait "Is" = `type_name` and the property "Key" = `key`.
std::unique_ptr<Lyx::Construction::Unit> MakeTypedObjectUnit(const Common::String& type_name,
                                                             std::unique_ptr<Lyx::Construction::Unit> key,
                                                             const Lyx::Construction::UnitFactory& factory);
// Selects the clusters whose type is one of `type_ids`.
std::unique_ptr<Lyx::Construction::Unit> MakeClustersOfTypesPattern(std::span<const Common::String> type_ids,
                                                                    const OptionalGuid& host_id, bool aggregated,
                                                                    const Lyx::Construction::UnitFactory& factory);
// Selects the clusters of one type that are not aggregated.
std::unique_ptr<Lyx::Construction::Unit> MakeClustersOfTypePattern(const OptionalGuid& host_id,
                                                                   const Common::String& type_id,
                                                                   const Lyx::Construction::UnitFactory& factory);

}  // namespace ClusterManager
