// Equality of optionals: every empty one is equal to every other, whatever value it holds.
#include <gtest/gtest.h>

#include <string>

#include "enterprise/serialize/optional.h"

namespace {

Core::Optional<int> EmptyHolding(int value) {
  Core::Optional<int> optional;
  optional.Value = value;
  return optional;
}

TEST(OptionalEquality, EmptyOnesAreEqualWhateverTheyHold) {
  struct Case {
    const char* name;
    Core::Optional<int> a;
    Core::Optional<int> b;
    bool equal;
  };
  const Case cases[] = {
      {"both empty", Core::Optional<int>(), Core::Optional<int>(), true},
      {"empty holding 5, empty", EmptyHolding(5), Core::Optional<int>(), true},
      {"empty holding 5, empty holding 6", EmptyHolding(5), EmptyHolding(6), true},
      {"empty holding 5, set to 5", EmptyHolding(5), Core::Optional<int>(5), false},
      {"empty, set to 0", Core::Optional<int>(), Core::Optional<int>(0), false},
      {"set to 5, set to 5", Core::Optional<int>(5), Core::Optional<int>(5), true},
      {"set to 5, set to 6", Core::Optional<int>(5), Core::Optional<int>(6), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
    EXPECT_EQ(c.a != c.b, !c.equal);
  }
}

// An empty optional after Reset equals the one it was before, as a reader that resets it
// gives back.
TEST(OptionalEquality, AResetEmptyOneEqualsItsFormerSelf) {
  Core::Optional<std::string> before;
  before.Value = "left over";
  Core::Optional<std::string> after = before;
  after.Reset();
  EXPECT_TRUE(after == before);
  EXPECT_TRUE(before == after);
}

}  // namespace
