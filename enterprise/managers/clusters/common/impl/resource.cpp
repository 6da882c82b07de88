// Cluster objects and their resources read from units, and the patterns that select clusters.
#include "enterprise/managers/clusters/common/impl/resource.h"

#include <string>
#include <utility>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/localized_text.h"
#include "enterprise/common/lyx/data_accessor.h"
#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/pattern_constraints.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_handle.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/lyx/value_type_index.h"
#include "enterprise/common/strings/utf8.h"

namespace ClusterManager {

const Common::String kClusterTypeName = u"ClusterManager::Cluster";
const Common::String kClusterNodesTypeName = u"ClusterManager::ClusterNodes";
const Common::String kClusterResourceTypeName = u"ClusterManager::ClusterResource";
const Common::String kClusterMachineInfoTypeName = u"ClusterManager::ClusterMachineInfo";
const Common::String kResourcesName = u"Resources";
const Common::String kHostsName = u"Hosts";
const Common::String kNodesName = u"Nodes";
const Common::String kNodeIdName = u"NodeId";
const Common::String kNodeNameName = u"NodeName";
const Common::String kNodeStateName = u"NodeState";
const Common::String kNodeIPAddressName = u"NodeIPAddress";
const Common::String kClusterName = u"Cluster";
const Common::String kApplicationsName = u"Applications";
const Common::String kApplicationIdName = u"ApplicationId";
const Common::String kApplicationNameName = u"ApplicationName";
const Common::String kApplicationAttributesName = u"ApplicationAttributes";
const Common::String kResourceName = u"Resource";
const Common::String kResourceNameName = u"ResourceName";
const Common::String kResourceTypesName = u"ResourceTypes";
const Common::String kResourceCommonPropertiesName = u"ResourceCommonProperties";
const Common::String kMachineInfoName = u"MachineInfo";
const Common::String kHostIdName = u"HostId";
const Common::String kOwnerNodeName = u"OwnerNode";
const Common::String kClusterIDName = u"ClusterID";
const Common::String kClusterTypePropertyName = u"ClusterType";
const Common::String kClusterTypeIDName = u"ClusterTypeID";
const Common::String kClusterTypeNameName = u"ClusterTypeName";
const Common::String kResourceTypeName = u"ResourceType";
const Common::String kResourcePrivatePropertiesName = u"ResourcePrivateProperties";
const Common::String kKeyName = u"Key";
const Common::String kIsAggregatedName = u"IsAggregated";
const Common::String kLocalNodeIdName = u"LocalNodeId";

namespace {

// Location ids of this file's error sites are this constant plus the line of the site.
constexpr uint64_t kResourceFileConstant = 0x3B7E0C1D9A4F5200ull;
constexpr uint32_t kGetLine = 137;

const Lyx::StaticName kResources("Resources");
const Lyx::StaticName kLocalNodeId("LocalNodeId");
const Lyx::StaticName kOwnerNode("OwnerNode");
const Lyx::StaticName kClusterType("ClusterType");
const Lyx::StaticName kClusterTypeID("ClusterTypeID");
const Lyx::StaticName kClusterTypeNameEntry("ClusterTypeName");
const Lyx::StaticName kClusterID("ClusterID");
const Lyx::StaticName kHostId("HostId");
const Lyx::StaticName kIsAggregated("IsAggregated");
const Lyx::StaticName kKey("Key");
const Lyx::StaticName kResourceType("ResourceType");
const Lyx::StaticName kResourcePrivateProperties("ResourcePrivateProperties");
const Lyx::StaticName kIs("Is");

// The text of a required entry; a missing entry or another kind throws.
Common::String RequiredText(const Lyx::ConstDataAccessor& entry) {
  entry.EnsureUnitIsValid();
  return *Lyx::Util::GetValue<Common::String>(entry.Get());
}

// The text of an optional property of a composite; absent when missing or of another kind.
OptionalText OptionalTextProperty(const Lyx::View::Unit& unit, const Lyx::StaticName& name) {
  const Lyx::View::Property* property = Lyx::Util::FindProperty(unit, name);
  if (property == nullptr) return OptionalText();
  const Lyx::View::Unit& value = property->GetValue();
  if (Lyx::Util::GetValueTypeIndex(value) != Lyx::IndexOf(Lyx::ValueTypeIndex::kString)) return OptionalText();
  return OptionalText(*Lyx::Util::GetValue<Common::String>(value));
}

Lyx::StaticName NameOf(const Common::String& text) { return Lyx::StaticName::Owning(ConvertToUtf8(text)); }

}  // namespace

namespace View {

const Lyx::View::Unit& Resource::Get() const {
  if (empty_ || unit_ == nullptr) {
    throw Common::Error(kInvalidResourceHandleCode,
                        Common::LookupLocalizedText(Common::Texts::kClusterResourceHandleInvalid),
                        COMMON_ERROR_LOCATION_AT(kResourceFileConstant, "Get", kGetLine));
  }
  return *unit_;
}

const Lyx::View::Unit& Cluster::GetResources() const {
  return Lyx::Util::GetProperty(*unit_, kResources).GetValue();
}

void Cluster::ForEachResource(Lyx::ItemProcessor<const Resource>& processor) const {
  Detail::PropertyProcessorObjectProxy<const Resource> proxy(processor);
  Lyx::Util::EnumerateProperties(GetResources(), proxy);
}

OptionalText Cluster::GetLocalNodeId() const { return OptionalTextProperty(*unit_, kLocalNodeId); }

ClusterType Cluster::GetClusterType() const {
  const Lyx::ConstDataAccessor type(Lyx::Util::GetProperty(*unit_, kClusterType).GetValue());
  Common::String name = RequiredText(type[kClusterTypeNameEntry]);
  Common::String id = RequiredText(type[kClusterTypeID]);
  return ClusterType(std::move(id), std::move(name));
}

ClusterKey Cluster::GetKey() const {
  const ClusterType type = GetClusterType();
  ClusterKey key;
  key.ClusterID = GetKeyText(*unit_, kClusterIDName);
  key.ClusterTypeID = type.GetID();
  return key;
}

PropertyFinder::PropertyFinder(const Common::String& name, Common::String* value)
    : name_(NameOf(name)), value_(value) {}

bool PropertyFinder::Process(const Lyx::View::Property& property) {
  if (property.GetName().GetView() != name_.GetView()) return false;
  *value_ = *Lyx::Util::GetValue<Common::String>(property.GetValue());
  return true;
}

}  // namespace View

Common::String GetResourceType(const View::Resource& resource) {
  return RequiredText(Lyx::ConstDataAccessor(resource.Get())[kResourceType]);
}

OptionalText GetOwnerNode(const View::Resource& resource) { return OptionalTextProperty(resource.Get(), kOwnerNode); }

void ProcessPrivateProperties(const View::Resource& resource,
                              Lyx::ItemProcessor<const Lyx::View::Property>& processor) {
  const Lyx::View::Unit& properties = Lyx::ConstDataAccessor(resource.Get())[kResourcePrivateProperties].Get();
  Lyx::Util::EnumerateProperties(properties, processor);
}

Common::String GetKeyText(const Lyx::View::Unit& object, const Common::String& name) {
  const Lyx::ConstDataAccessor key(Lyx::Util::GetProperty(object, kKey).GetValue());
  return RequiredText(key[NameOf(name)]);
}

std::unique_ptr<Lyx::Construction::Unit> MakeClusterKeyUnit(const OptionalText& cluster_id,
                                                            const OptionalText& cluster_type_id,
                                                            const OptionalGuid& host_id, bool aggregated,
                                                            const Lyx::Construction::UnitFactory& factory) {
  std::unique_ptr<Lyx::Construction::Unit> key = factory.CreateComposite();
  if (!cluster_id.IsEmpty()) Lyx::Util::AddProperty(*key, kClusterID, factory.CreateString(cluster_id.Value), factory);
  if (!cluster_type_id.IsEmpty()) {
    Lyx::Util::AddProperty(*key, kClusterTypeID, factory.CreateString(cluster_type_id.Value), factory);
  }
  Lyx::Util::AddProperty(*key, kIsAggregated, factory.CreateBoolean(aggregated), factory);
  if (!aggregated && !host_id.IsEmpty()) {
    Lyx::Util::AddProperty(*key, kHostId, factory.CreateGuid(host_id.Value), factory);
  }
  return key;
}

std::unique_ptr<Lyx::Construction::Unit> MakeClusterKeyPattern(std::span<const Common::String> type_ids,
                                                               const OptionalGuid& host_id, bool aggregated,
                                                               const Lyx::Construction::UnitFactory& factory) {
  Lyx::Unit pattern(MakeClusterKeyUnit(OptionalText(), OptionalText(), host_id, aggregated, factory));
  pattern[kClusterTypeID].ApplyConstraint(Lyx::MakeValueInConstraint(type_ids));
  return pattern.Copy(factory);
}

std::unique_ptr<Lyx::Construction::Unit> MakeTypedObjectUnit(const Common::String& type_name,
                                                             std::unique_ptr<Lyx::Construction::Unit> key,
                                                             const Lyx::Construction::UnitFactory& factory) {
  std::unique_ptr<Lyx::Construction::Unit> object = factory.CreateComposite();
  Lyx::Util::AddTrait(*object, kIs, factory.CreateString(type_name), factory);
  Lyx::Util::AddProperty(*object, kKey, std::move(key), factory);
  return object;
}

std::unique_ptr<Lyx::Construction::Unit> MakeClustersOfTypesPattern(std::span<const Common::String> type_ids,
                                                                    const OptionalGuid& host_id, bool aggregated,
                                                                    const Lyx::Construction::UnitFactory& factory) {
  return MakeTypedObjectUnit(kClusterTypeName, MakeClusterKeyPattern(type_ids, host_id, aggregated, factory),
                             factory);
}

std::unique_ptr<Lyx::Construction::Unit> MakeClustersOfTypePattern(const OptionalGuid& host_id,
                                                                   const Common::String& type_id,
                                                                   const Lyx::Construction::UnitFactory& factory) {
  const Common::String type_ids[] = {type_id};
  return MakeClustersOfTypesPattern(type_ids, host_id, false, factory);
}

}  // namespace ClusterManager
