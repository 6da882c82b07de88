// The workflow's cluster ownership check over the object store, and its place in the run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/common/guid.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/cluster_ownership_check.h"
#include "enterprise/managers/vesk/qeb/common/item.h"
#include "enterprise/managers/vesk/qeb/common/item_key.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/impl/workflow_test_support.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"

namespace {

using namespace LyxTest;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using Vesk::Backup::BackupWorkflowCommand;
using WorkflowTest::StageAt;
using WorkflowTest::WorkflowHost;

constexpr const char16_t kClusterId[] = u"0F0E0D0C-0B0A-0908-0706-050403020100";
constexpr const char16_t kVm[] = u"3A1D8E52-6C47-4B0F-9E21-5D7A0C8B4F13";

Common::Guid Parse(const Common::String& text) {
  Common::Guid id;
  EXPECT_TRUE(id.Parse(text)) << ConvertToUtf8(text);
  return id;
}

Common::String XorText(const Common::String& a, const Common::String& b) {
  uint8_t bytes[16];
  const Common::Guid x = Parse(a);
  const Common::Guid y = Parse(b);
  for (size_t i = 0; i < 16; ++i) bytes[i] = x.Bytes()[i] ^ y.Bytes()[i];
  return Common::MakeU16String(Common::Guid::FromBytes(std::span<const uint8_t, 16>(bytes, 16)).ToString().c_str());
}

// One resource of the stored cluster: its type, its VmID (null: none) and its owner (null: none).
struct ResourceSpec {
  const char16_t* type;
  const char16_t* vm_id;
  const char16_t* owner;
};

UnitPtr ResourceUnit(const ResourceSpec& spec) {
  UnitPtr properties = Composite(Prop("Memory", DWord(2048)));
  if (spec.vm_id != nullptr) CompositeOf(*properties).Set(Factory().CreateProperty("VmID", Str(spec.vm_id)));
  UnitPtr resource = Composite(Prop("ResourceType", Str(spec.type)), Prop("ResourcePrivateProperties",
                                                                           std::move(properties)));
  if (spec.owner != nullptr) CompositeOf(*resource).Set(Factory().CreateProperty("OwnerNode", Str(spec.owner)));
  return resource;
}

// A stored cluster object of `type_id` with the resources under the keys "r1", "r2", ...
std::shared_ptr<const Lyx::View::Unit> ClusterObject(const std::vector<ResourceSpec>& resources,
                                                     const char16_t* local_node,
                                                     const char16_t* type_id = u"94C56055-B971-4ec5-AD6E-86252D459DF0",
                                                     bool aggregated = false) {
  UnitPtr listed = Composite();
  for (size_t i = 0; i < resources.size(); ++i) {
    CompositeOf(*listed).Set(Factory().CreateProperty(Lyx::StaticName::Owning("r" + std::to_string(i + 1)),
                                                      ResourceUnit(resources[i])));
  }
  UnitPtr object = Composite(
      Prop("Key", Composite(Prop("ClusterID", Str(kClusterId)), Prop("ClusterTypeID", Str(type_id)),
                            Prop("IsAggregated", Bool(aggregated)))),
      Prop("ClusterType", Composite(Prop("ClusterTypeID", Str(type_id)), Prop("ClusterTypeName", Str(u"VMs")))),
      Prop("Resources", std::move(listed)));
  if (local_node != nullptr) CompositeOf(*object).Set(Factory().CreateProperty("LocalNodeId", Str(local_node)));
  return std::shared_ptr<const Lyx::View::Unit>(WithTrait(std::move(object), "Is", Str(u"ClusterManager::Cluster")));
}

// The workflow host with the post office also as the object registry (273), matching patterns.
struct ClusterHost : WorkflowHost {
  ClusterHost() {
    post_office_component.Offer<Zud::ObjectRegistry>(&post_office);
    services.Register(273, &post_office_component);
    post_office.SetMatcher([](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) {
      return Lyx::MatchUnit(object, pattern);
    });
  }
};

TEST(ClusterOwnershipCheck, AnswersForTheTargetAmongTheStoredClustersResources) {
  const Common::String vm = kVm;
  const Common::String vm_xor_cluster = XorText(kVm, kClusterId);
  struct Case {
    const char* name;
    std::vector<ResourceSpec> resources;
    const char16_t* local_node;
    Common::String target;
    bool answer;
  };
  const std::vector<Case> cases = {
      {"no virtual machine resource", {{u"Disk", kVm, u"node-2"}, {u"IP Address", kVm, u"node-2"}}, u"node-1", vm,
       false},
      {"owned by this node", {{u"Virtual Machine", kVm, u"node-1"}}, u"node-1", vm, false},
      {"owned by another node", {{u"Virtual Machine", kVm, u"node-2"}}, u"node-1", vm, true},
      {"owner not known", {{u"Virtual Machine", kVm, nullptr}}, u"node-1", vm, true},
      {"another machine", {{u"Virtual Machine", u"6B2C0E11-0000-4000-8000-00000000AAAA", u"node-2"}}, u"node-1", vm,
       false},
      {"VmID is the target exclusive-or the cluster ID",
       {{u"Virtual Machine", vm_xor_cluster.c_str(), u"node-2"}}, u"node-1", vm, true},
      {"no LocalNodeId and an empty owner", {{u"Virtual Machine", kVm, u""}}, nullptr, vm, false},
      {"no LocalNodeId and an owner", {{u"Virtual Machine", kVm, u"node-1"}}, nullptr, vm, true},
      {"the type in other letter case", {{u"virtual machine", kVm, u"node-2"}}, u"node-1", vm, false},
      {"the first match decides", {{u"Virtual Machine", kVm, u"node-1"}, {u"Virtual Machine", kVm, u"node-2"}},
       u"node-1", vm, false},
      {"a lower-case target", {{u"Virtual Machine", kVm, u"node-2"}}, u"node-1",
       u"3a1d8e52-6c47-4b0f-9e21-5d7a0c8b4f13", true},
      // A target that is the cluster's own GUID matches a resource without a VmID.
      {"the cluster's GUID as target", {{u"Virtual Machine", nullptr, u"node-2"}}, u"node-1", kClusterId, true},
      // A target that is no GUID matches nothing, whatever the resources' VmIDs.
      {"a folder path as target",
       {{u"Virtual Machine", nullptr, u"node-2"}, {u"Virtual Machine", u"not a GUID", u"node-2"},
        {u"Virtual Machine", kClusterId, u"node-2"}},
       u"node-1", u"/data/projects", false},
      {"the zero GUID as target", {{u"Virtual Machine", nullptr, u"node-2"}}, u"node-1",
       u"00000000-0000-0000-0000-000000000000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClusterHost host;
    host.post_office.Put(ClusterObject(c.resources, c.local_node));
    // Clusters of another type, or aggregated ones, are not read.
    host.post_office.Put(ClusterObject({{u"Virtual Machine", kVm, u"node-9"}}, u"node-1", u"OTHER-TYPE"));
    host.post_office.Put(ClusterObject({{u"Virtual Machine", kVm, u"node-9"}}, u"node-1",
                                       u"94C56055-B971-4ec5-AD6E-86252D459DF0", true));
    BackupWorkflowCommand workflow(Vesk::Dto::BackupPlan(), host.holder);
    EXPECT_EQ(workflow.IsOwnedByAnotherClusterNode(Vesk::Qeb::ItemKey(c.target, "hrl::vm::machine")), c.answer);
  }
}

TEST(ClusterOwnershipCheck, WithoutAClusterOfTheTypeTheAnswerIsFalse) {
  ClusterHost host;
  // A cluster of another type that would answer true, and a malformed one, neither read.
  host.post_office.Put(ClusterObject({{u"Virtual Machine", kVm, u"node-2"}}, u"node-1", u"OTHER-TYPE"));
  host.post_office.Put(std::shared_ptr<const Lyx::View::Unit>(
      WithTrait(Composite(Prop("Key", Composite(Prop("ClusterTypeID", Str(u"OTHER-TYPE")),
                                                Prop("IsAggregated", Bool(false))))),
                "Is", Str(u"ClusterManager::Cluster"))));
  BackupWorkflowCommand workflow(Vesk::Dto::BackupPlan(), host.holder);
  EXPECT_FALSE(workflow.IsOwnedByAnotherClusterNode(Vesk::Qeb::ItemKey(kVm, "hrl::vm::machine")));
}

TEST(ClusterOwnershipCheck, ErrorsOfTheReadAndOfTheClusterPassOut) {
  struct Case {
    const char* name;
    std::function<void(ClusterHost&)> fill;
    uint32_t code;
  };
  const std::vector<Case> cases = {
      {"two cluster objects",
       [](ClusterHost& h) {
         h.post_office.Put(ClusterObject({{u"Virtual Machine", kVm, u"node-2"}}, u"node-1"));
         h.post_office.Put(ClusterObject({}, u"node-1"));
       },
       0x00fc0026},
      {"a failed report",
       [](ClusterHost& h) {
         h.post_office.FailNextReport(Common::Error(0x00770021u, u"store down", COMMON_ERROR_LOCATION()));
       },
       0x00770021},
      {"no object registry", [](ClusterHost& h) { h.services.Remove(273); }, 0},
      {"a cluster without resources",
       [](ClusterHost& h) {
         h.post_office.Put(std::shared_ptr<const Lyx::View::Unit>(WithTrait(
             Composite(Prop("Key", Composite(Prop("ClusterID", Str(kClusterId)),
                                             Prop("ClusterTypeID", Str(u"94C56055-B971-4ec5-AD6E-86252D459DF0")),
                                             Prop("IsAggregated", Bool(false)))),
                       Prop("ClusterType", Composite(Prop("ClusterTypeID", Str(u"T")),
                                                     Prop("ClusterTypeName", Str(u"N"))))),
             "Is", Str(u"ClusterManager::Cluster"))));
       },
       0xfa000d},
      {"a VmID that is no text",
       [](ClusterHost& h) {
         UnitPtr object = Lyx::Util::Copy(*ClusterObject({}, u"node-1"), Factory());
         UnitPtr resource = Composite(Prop("ResourceType", Str(u"Virtual Machine")),
                                      Prop("ResourcePrivateProperties", Composite(Prop("VmID", DWord(1)))));
         CompositeOf(*object).Set(Factory().CreateProperty("Resources", Composite(Prop("r1", std::move(resource)))));
         h.post_office.Put(std::shared_ptr<const Lyx::View::Unit>(std::move(object)));
       },
       0xfa000a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClusterHost host;
    c.fill(host);
    BackupWorkflowCommand workflow(Vesk::Dto::BackupPlan(), host.holder);
    const Common::Error error = ExpectThrows<Common::Error>(
        [&] { (void)workflow.IsOwnedByAnotherClusterNode(Vesk::Qeb::ItemKey(kVm, "hrl::vm::machine")); });
    if (c.code != 0) {
      EXPECT_THAT(error, HasCode(c.code)) << Common::Error::GetDescriptionUtf8(error);
    } else {
      EXPECT_TRUE(error.IsFailure());
    }
  }
}

// The plan's first item: `type` with the local ID and, when given, the attribute "Type".
class TargetItem final : public Vesk::Qeb::Item {
 public:
  TargetItem(Common::String local_id, std::string type, int machine_type)
      : local_id_(std::move(local_id)), type_(std::move(type)), machine_type_(machine_type) {}
  Vesk::Qeb::ItemKey GetKey() const override { return Vesk::Qeb::ItemKey(local_id_, type_); }
  Common::String GetPathElement() const override { return local_id_; }
  Common::String GetDisplayedName() const override { return local_id_; }
  std::shared_ptr<const Lyx::View::Unit> GetAttributes() const override {
    UnitPtr attributes = Composite();
    if (machine_type_ >= 0) {
      CompositeOf(*attributes).Set(Factory().CreateProperty("Type", Word(static_cast<unsigned short>(machine_type_))));
    }
    return std::shared_ptr<const Lyx::View::Unit>(std::move(attributes));
  }
  std::vector<Vesk::Qeb::ItemKey> GetParents() const override { return {}; }
  std::unique_ptr<Vesk::Qeb::Item> Clone() const override {
    return std::make_unique<TargetItem>(local_id_, type_, machine_type_);
  }

 private:
  Common::String local_id_;
  std::string type_;
  int machine_type_;
};

bool HasSkipLine(const TestSupport::LogCapture& capture, const std::string& id) {
  const std::string line = "[BackupWorkflowCommand] Backup of virtual machine with ID '" + id +
                           "' was skipped cause it's not on current cluster node.";
  for (const std::string& logged : capture.Lines()) {
    if (logged.size() >= line.size() && logged.compare(logged.size() - line.size(), line.size(), line) == 0) {
      return true;
    }
  }
  return false;
}

// On a node whose cluster lists a virtual machine without a VmID that another node owns: a
// folder plan is backed up; the machine that another node owns is skipped with success.
TEST(ClusterOwnershipCheck, TheRunSkipsOnlyAMachineThatAnotherNodeOwns) {
  struct Case {
    const char* name;
    Common::String local_id;
    std::string item_type;
    int machine_type;
    bool skipped;
  };
  const std::vector<Case> cases = {
      {"folder plan", u"/data/projects", "Folder", -1, false},
      {"clustered machine owned elsewhere", kVm, "hrl::vm::machine", 5, true},
      {"standalone machine", kVm, "hrl::vm::machine", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSupport::LogCapture capture(1);
    ClusterHost host;
    host.post_office.Put(
        ClusterObject({{u"Virtual Machine", nullptr, u"node-2"}, {u"Virtual Machine", kVm, u"node-2"}}, u"node-1"));
    Vesk::Dto::BackupPlan plan;
    plan.Target.Inclusions.push_back({std::make_shared<TargetItem>(c.local_id, c.item_type, c.machine_type), nullptr});
    plan.Route.Stages.push_back(StageAt(u"omvx:/tape"));
    BackupWorkflowCommand workflow(plan, host.holder);
    const Common::Error result = workflow.Execute(host.context);
    EXPECT_EQ(HasSkipLine(capture, ConvertToUtf8(c.local_id)), c.skipped);
    if (c.skipped) {
      EXPECT_THAT(result, TestSupport::IsSuccess());
      EXPECT_FALSE(workflow.HasCacheHold());
      EXPECT_EQ(host.machine.Calls(), 0u);
      EXPECT_TRUE(workflow.GetSteps().empty());
    } else {
      // The run went on: the cache is held, machine information asked and steps listed.
      EXPECT_TRUE(workflow.HasCacheHold());
      EXPECT_EQ(host.machine.Calls(), 1u);
      EXPECT_FALSE(workflow.GetSteps().empty());
    }
  }
}

TEST(ClusterOwnershipCheck, TheDisplayNameAndTheTypeIdOfTheVirtualMachineCluster) {
  const ClusterManager::ClusterType type = Vesk::Backup::VirtualMachineClusterType();
  EXPECT_EQ(type.GetID(), u"94C56055-B971-4ec5-AD6E-86252D459DF0");
  EXPECT_EQ(type.Name, u"Virtual machine cluster");
}

}  // namespace
