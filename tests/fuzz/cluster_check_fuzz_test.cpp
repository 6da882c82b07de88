// The cluster mode of the host-and-cluster fuzz target: its seeds, and its reference scan on
// clusters whose answers are known.
#include "fuzz/cluster_check_property.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/fuzz_inputs.h"

namespace {

using namespace LyxTest;

constexpr const char* kCorpus = "fuzz/corpus/host_and_cluster";

UnitPtr ClusterOf(UnitPtr resources) {
  return Composite(Prop("Key", Composite(Prop("ClusterID", Str(u"0F0E0D0C-0B0A-0908-0706-050403020100")))),
                   Prop("ClusterType", Composite(Prop("ClusterTypeID", Str(u"T")), Prop("ClusterTypeName", Str(u"N")))),
                   Prop("LocalNodeId", Str(u"node-1")), Prop("Resources", std::move(resources)));
}

UnitPtr Machine(const char16_t* vm_id, const char16_t* owner) {
  return Composite(Prop("ResourceType", Str(u"Virtual Machine")),
                   Prop("ResourcePrivateProperties", Composite(Prop("VmID", Str(vm_id)))), Prop("OwnerNode", Str(owner)));
}

TEST(ClusterCheckFuzz, ClusterSeedsHold) {
  size_t cluster_seeds = 0;
  for (const TestSupport::FuzzInput& input : TestSupport::ReadFuzzInputs(kCorpus)) {
    if (input.bytes.empty() || (input.bytes[0] & 1) == 0) continue;
    SCOPED_TRACE(input.name);
    ++cluster_seeds;
    std::string why;
    EXPECT_TRUE(ClusterCheckFuzz::CheckAgreesWithScan(input.bytes.data() + 1, input.bytes.size() - 1, why)) << why;
  }
  EXPECT_GE(cluster_seeds, 9u);
}

TEST(ClusterCheckFuzz, TheReferenceScanKnowsTheAnswers) {
  const Common::String vm = u"3A1D8E52-6C47-4B0F-9E21-5D7A0C8B4F13";
  struct Case {
    const char* name;
    UnitPtr cluster;
    Common::String target;
    std::optional<bool> answer;
  };
  std::vector<Case> cases;
  cases.push_back({"owned elsewhere", ClusterOf(Composite(Prop("r", Machine(vm.c_str(), u"node-2")))), vm, true});
  cases.push_back({"owned here", ClusterOf(Composite(Prop("r", Machine(vm.c_str(), u"node-1")))), vm, false});
  cases.push_back({"no GUID", ClusterOf(Composite(Prop("r", Machine(u"x", u"node-2")))), u"x", false});
  cases.push_back({"no resources", Composite(Prop("Key", Composite(Prop("ClusterID", Str(u"C"))))), vm, std::nullopt});
  cases.push_back({"a numeric type", ClusterOf(Composite(Prop("r", Composite(Prop("ResourceType", DWord(1)))))), vm,
                   std::nullopt});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ClusterCheckFuzz::ReferenceScan(*c.cluster, c.target).Answer(), c.answer);
  }
}

}  // namespace
