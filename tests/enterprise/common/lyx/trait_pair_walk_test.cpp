// The walk over the traits of two units, pairing traits of one name with equal values.
#include "enterprise/common/lyx/trait_pair_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enterprise/common/lyx/trait.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace Lyx::Util {
namespace {

using namespace LyxTest;  // NOLINT: the unit makers

// Gives texts such as "A=1". Traits on the value itself are not shown, so two different traits can
// have the same description.
std::string Describe(const View::Trait& trait) {
  return std::string(trait.GetName().GetView()) + "=" + std::to_string(DWordOf(trait.GetValue()));
}

// Logs "E left right", "L left" or "R right" and answers true for the call `stop_at`.
class TraitLog final : public UnitTraitsWalker {
 public:
  // The default empty text never matches, because every logged call begins with E, L or R; such a
  // log lets the walk run to its end.
  explicit TraitLog(std::string stop_at = "") : stop_at_(std::move(stop_at)) {}
  bool EqualPair(const View::Trait& l, const View::Trait& r) override { return Log("E " + Describe(l) + " " + Describe(r)); }
  bool LeftOnly(const View::Trait& l) override { return Log("L " + Describe(l)); }
  bool RightOnly(const View::Trait& r) override { return Log("R " + Describe(r)); }
  std::vector<std::string> calls;

 private:
  bool Log(std::string call) {
    // Logged before the comparison, so the call that stops the walk is itself the last entry.
    calls.push_back(call);
    return call == stop_at_;
  }
  std::string stop_at_;
};

UnitPtr Traited(std::vector<std::pair<const char*, unsigned>> traits) {
  UnitPtr unit = Nil();
  // Each pass moves the unit into WithTrait and takes it back, so the traits are added in the
  // order listed.
  for (const auto& [name, value] : traits) unit = WithTrait(std::move(unit), StaticName::Owning(name), DWord(value));
  return unit;
}

// In the case of several values, the left X=2 pairs with the right X=2 first, and the unmatched 1
// and 3 follow as right-only. In the equal sets the right side is given as B, A, yet the calls
// come out as A, B, so the order of adding has no effect. The stop cases check that nothing is
// reported after the first true, on either side.
TEST(WalkTraitPairs, PairsEqualTraitsAndReportsTheRest) {
  struct Case {
    const char* label;
    std::vector<std::pair<const char*, unsigned>> left;
    std::vector<std::pair<const char*, unsigned>> right;
    std::string stop_at;
    std::vector<std::string> calls;
  } const cases[] = {
      {"no traits", {}, {}, "", {}},
      {"equal sets", {{"A", 1}, {"B", 2}}, {{"B", 2}, {"A", 1}}, "", {"E A=1 A=1", "E B=2 B=2"}},
      {"one name, other values", {{"X", 1}}, {{"X", 2}}, "", {"L X=1", "R X=2"}},
      {"the equal one among several", {{"X", 2}}, {{"X", 1}, {"X", 2}, {"X", 3}}, "", {"E X=2 X=2", "R X=1", "R X=3"}},
      {"a left-only stop ends the walk", {{"A", 1}, {"B", 1}}, {{"C", 1}}, "L A=1", {"L A=1"}},
      {"a right-only stop ends the walk", {}, {{"A", 1}, {"B", 1}}, "R A=1", {"R A=1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const UnitPtr left = Traited(c.left);
    const UnitPtr right = Traited(c.right);
    TraitLog log(c.stop_at);
    WalkTraitPairs(*left, *right, log);
    EXPECT_EQ(log.calls, c.calls);
  }
}

// Both values are the dword 1, but the left one carries a trait Z of its own. That is enough to
// prevent a pair, so the walk reports one left-only and one right-only trait, even though both
// print as X=1.
TEST(WalkTraitPairs, MatchesValuesWithTheirOwnTraits) {
  const UnitPtr left = WithTrait(Nil(), "X", WithTrait(DWord(1), "Z", Nil()));
  const UnitPtr right = WithTrait(Nil(), "X", DWord(1));
  TraitLog log;
  WalkTraitPairs(*left, *right, log);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"L X=1", "R X=1"}));
}

}  // namespace
}  // namespace Lyx::Util
