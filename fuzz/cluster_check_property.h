// The property the cluster mode of the host and cluster fuzz target checks, shared with the test
// that replays its inputs: a cluster object read from its unit byte form and a target's local
// ID go through the workflow's ownership check; only Common::Error leaves it, and its answer is
// the one a plain scan of the cluster's resources gives.
//
// Input: one byte n, n bytes of the target's local ID (each byte one UTF-16 unit), then the
// cluster object's unit byte form.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/data_accessor.h"
#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/lyx/value_type_index.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/cluster_ownership_check.h"

namespace ClusterCheckFuzz {

// The reference scan: nullopt where the cluster cannot be read as the check reads it.
class ReferenceScan {
 public:
  ReferenceScan(const Lyx::View::Unit& cluster, const Common::String& target) : cluster_(cluster) {
    if (!target_.Parse(target)) target_ = Common::Guid();
  }

  std::optional<bool> Answer() {
    if (!IsComposite(cluster_)) return std::nullopt;
    const Lyx::View::Property* type = Lyx::Util::FindProperty(cluster_, "ClusterType");
    if (type == nullptr) return std::nullopt;
    const Lyx::ConstDataAccessor type_entries(type->GetValue());
    if (!Text(type_entries["ClusterTypeName"]) || !Text(type_entries["ClusterTypeID"])) return std::nullopt;
    const Lyx::View::Property* key = Lyx::Util::FindProperty(cluster_, "Key");
    if (key == nullptr) return std::nullopt;
    const std::optional<Common::String> cluster_id = Text(Lyx::ConstDataAccessor(key->GetValue())["ClusterID"]);
    if (!cluster_id) return std::nullopt;
    Common::Guid cluster_guid;
    if (!cluster_guid.Parse(*cluster_id)) cluster_guid = Common::Guid();
    Common::String local_node;
    if (const Lyx::View::Property* node = Lyx::Util::FindProperty(cluster_, "LocalNodeId")) {
      if (const std::optional<Common::String> text = Text(node->GetValue())) local_node = *text;
    }
    const Lyx::View::Property* resources = Lyx::Util::FindProperty(cluster_, "Resources");
    if (resources == nullptr) return std::nullopt;
    if (!IsComposite(resources->GetValue())) return false;

    Scanner scanner(*this, cluster_guid, local_node);
    Lyx::Util::EnumerateProperties(resources->GetValue(), scanner);
    if (scanner.failed) return std::nullopt;
    return scanner.answer;
  }

 private:
  // Walks the resources in order until the first match or the first unreadable one.
  struct Scanner final : Lyx::ItemProcessor<const Lyx::View::Property> {
    Scanner(ReferenceScan& owner, const Common::Guid& cluster, const Common::String& node)
        : scan(owner), cluster_guid(cluster), local_node(node) {}

    bool Process(const Lyx::View::Property& property) override {
      const Lyx::View::Unit& resource = property.GetValue();
      const Lyx::ConstDataAccessor entries(resource);
      const std::optional<Common::String> type = Text(entries["ResourceType"]);
      if (!type) return Fail();
      if (*type != u"Virtual Machine") return false;
      const Lyx::ConstDataAccessor privates = entries["ResourcePrivateProperties"];
      if (!privates.IsValid()) return Fail();
      Common::String vm_text;
      if (IsComposite(privates.Get())) {
        VmIdFinder finder;
        Lyx::Util::EnumerateProperties(privates.Get(), finder);
        if (finder.found) {
          const std::optional<Common::String> text = Text(*finder.found);
          if (!text) return Fail();
          vm_text = *text;
        }
      }
      Common::Guid vm;
      if (!vm.Parse(vm_text)) vm = Common::Guid();
      bool matches = false;
      if (scan.target_ != Common::Guid()) {
        bool combined_equal = true;
        for (size_t i = 0; i < 16; ++i) {
          if ((vm.Bytes()[i] ^ cluster_guid.Bytes()[i]) != scan.target_.Bytes()[i]) combined_equal = false;
        }
        matches = vm == scan.target_ || combined_equal;
      }
      if (!matches) return false;
      if (!IsComposite(resource)) return Fail();
      bool owned_here = false;
      if (const Lyx::View::Property* owner = Lyx::Util::FindProperty(resource, "OwnerNode")) {
        if (const std::optional<Common::String> text = Text(owner->GetValue())) owned_here = *text == local_node;
      }
      answer = !owned_here;
      return true;
    }

    bool Fail() {
      failed = true;
      return true;
    }

    ReferenceScan& scan;
    Common::Guid cluster_guid;
    Common::String local_node;
    bool answer = false;
    bool failed = false;
  };

  // The first property named exactly "VmID".
  struct VmIdFinder final : Lyx::ItemProcessor<const Lyx::View::Property> {
    bool Process(const Lyx::View::Property& property) override {
      if (property.GetName().GetView() != "VmID") return false;
      found = &property.GetValue();
      return true;
    }
    const Lyx::View::Unit* found = nullptr;
  };

  static bool IsComposite(const Lyx::View::Unit& unit) {
    return Lyx::Util::GetValueTypeIndex(unit) == Lyx::IndexOf(Lyx::ValueTypeIndex::kComposite);
  }
  static std::optional<Common::String> Text(const Lyx::View::Unit& unit) {
    if (Lyx::Util::GetValueTypeIndex(unit) != Lyx::IndexOf(Lyx::ValueTypeIndex::kString)) return std::nullopt;
    return *Lyx::Util::GetValue<Common::String>(unit);
  }
  static std::optional<Common::String> Text(const Lyx::ConstDataAccessor& entry) {
    if (!entry.IsValid()) return std::nullopt;
    return Text(entry.Get());
  }

  const Lyx::View::Unit& cluster_;
  Common::Guid target_;
};

// Runs the check and the reference over `data`; false with the reason in `why` when the check
// lets another exception out, fails where the scan reads the cluster, or answers otherwise.
// Input that is no unit passes.
inline bool CheckAgreesWithScan(const uint8_t* data, size_t size, std::string& why) {
  if (size == 0) return true;
  const size_t target_length = data[0];
  if (size < 1 + target_length) return true;
  Common::String target;
  for (size_t i = 0; i < target_length; ++i) target.push_back(static_cast<char16_t>(data[1 + i]));
  std::unique_ptr<Lyx::Construction::Unit> cluster;
  try {
    cluster = Lyx::Util::UnitFromBinary(Lyx::ByteArray(data + 1 + target_length, data + size),
                                        Lyx::GetDefaultUnitFactory());
  } catch (const Common::Error&) {
    return true;
  }
  if (cluster == nullptr) return true;

  std::optional<bool> answer;
  std::string failure;
  try {
    answer = Vesk::Backup::IsOwnedByAnotherNode(*cluster, target);
  } catch (const Common::Error& error) {
    failure = Common::Error::GetDescriptionUtf8(error);
  } catch (...) {
    why = "the check let an exception other than Common::Error out";
    return false;
  }
  const std::optional<bool> expected = ReferenceScan(*cluster, target).Answer();
  if (answer != expected) {
    why = "check: " + (answer ? std::string(*answer ? "true" : "false") : "error " + failure) +
          ", scan: " + (expected ? std::string(*expected ? "true" : "false") : "unreadable");
    return false;
  }
  return true;
}

}  // namespace ClusterCheckFuzz
