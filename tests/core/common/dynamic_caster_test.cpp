// Tests of interfaces found by type name.
#include "core/common/dynamic_caster.h"

#include <gtest/gtest.h>

namespace {

// Both names map to the addresses of members, so a test can tell by pointer which registration
// answered.
class Probe final : public Common::DynamicCasterImpl {
 public:
  Probe() {
    RegisterInterface("PN4Test5FirstE", &first);
    RegisterInterface("PN4Test6SecondE", &second);
  }
  int first = 1;
  int second = 2;
};

TEST(DynamicCaster, FindsRegisteredNamesOnly) {
  Probe probe;
  Common::DynamicCaster& caster = probe;
  EXPECT_EQ(caster.DynamicCast("PN4Test5FirstE"), &probe.first);
  EXPECT_EQ(caster.DynamicCast("PN4Test6SecondE"), &probe.second);
  // The registered name less its last letter: a lookup has to match the whole name, not a prefix.
  EXPECT_EQ(caster.DynamicCast("PN4Test5First"), nullptr);
  EXPECT_EQ(caster.DynamicCast(""), nullptr);
  EXPECT_EQ(caster.DynamicCast(nullptr), nullptr);
}

}  // namespace
