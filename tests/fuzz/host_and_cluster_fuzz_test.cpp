// Replays the host-and-cluster fuzz target's seed corpus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/host_and_cluster_property.h"
#include "tests/support/fuzz_inputs.h"

namespace {

constexpr const char* kCorpus = "fuzz/corpus/host_and_cluster";

TEST(HostAndClusterFuzz, SeedsHold) {
  const std::vector<TestSupport::FuzzInput> seeds = TestSupport::ReadFuzzInputs(kCorpus);
  ASSERT_FALSE(seeds.empty()) << "no " << kCorpus << " above the working directory";
  for (const TestSupport::FuzzInput& input : seeds) {
    SCOPED_TRACE(input.name);
    std::string why;
    EXPECT_TRUE(HostAndClusterFuzz::PropertiesHold(input.bytes.data(), input.bytes.size(), why)) << why;
  }
}

// The reference walk itself, on a listing whose record is known: it must find what the walk
// of the same bytes is tested to find.
TEST(HostAndClusterFuzz, ReferenceFindsTheKnownListing) {
  const std::vector<uint8_t> link = {56, 0, 0, 0, 16, 0, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                     0,  0, 1, 0, 2,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     10, 0, 1, 0, 1,  2, 3, 4, 5, 6, 0, 0,
                                     9,  0, 3, 0, 'e', 't', 'h', '0', 0, 0, 0, 0};
  const std::vector<uint8_t> address = {32, 0, 0, 0, 20, 0, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                                        2,  24, 0, 0, 2, 0, 0, 0, 8, 0, 1, 0, 192, 0, 2, 9};
  const std::vector<uint8_t> done = {20, 0, 0, 0, 3, 0, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  HostAndClusterFuzz::ReferenceListing reference;
  std::vector<uint8_t> first = link;
  first.insert(first.end(), done.begin(), done.end());
  std::vector<uint8_t> second = address;
  second.insert(second.end(), address.begin(), address.end());
  second.insert(second.end(), done.begin(), done.end());
  EXPECT_TRUE(reference.TakeDatagram(first.data(), first.size()));
  EXPECT_FALSE(reference.TakeDatagram(second.data(), second.size()));
  EXPECT_EQ(reference.outcome, HostAndClusterFuzz::ReferenceOutcome::kBothDumpsEnded);
  ASSERT_EQ(reference.links.size(), 1u);
  EXPECT_EQ(reference.links[0].index, 2);
  EXPECT_EQ(reference.links[0].name, "eth0");
  EXPECT_EQ(reference.links[0].hardware, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  ASSERT_EQ(reference.links[0].addresses.size(), 1u);
  EXPECT_EQ(reference.links[0].addresses[0].bytes, (std::vector<uint8_t>{192, 0, 2, 9}));
  EXPECT_EQ(reference.links[0].addresses[0].prefix_length, 24);
}

}  // namespace
