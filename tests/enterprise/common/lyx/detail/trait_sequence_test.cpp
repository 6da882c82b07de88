// The ordered trait sequence: places found by the caller's test, insertion across many levels,
// walks, removal of runs that span leaves, and failed allocations while nodes split.
#include "enterprise/common/lyx/detail/trait_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "enterprise/common/lyx/trait.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/allocation_counter.h"

namespace Lyx::Detail {
namespace {

using namespace LyxTest;  // NOLINT: the unit makers

long long ValueOf(const View::Trait& trait) { return DWordOf(trait.GetValue()); }

std::vector<long long> Walk(const TraitSequence& sequence) {
  std::vector<long long> values;
  for (TraitSequence::Cursor c = sequence.Begin(); c; c.Next()) values.push_back(ValueOf(*c));
  return values;
}

// Inserts `value` at its place in ascending order, next to the values equal to it.
void InsertSorted(TraitSequence& sequence, unsigned value) {
  const TraitSequence::Place place =
      sequence.Find([&](const View::Trait& t) { return ValueOf(t) < static_cast<long long>(value); });
  sequence.Insert(place, Factory().CreateTrait("t", DWord(value)));
}

std::vector<unsigned> Shuffled(unsigned count, uint32_t seed) {
  std::vector<unsigned> values(count);
  for (unsigned i = 0; i < count; ++i) values[i] = i;
  std::shuffle(values.begin(), values.end(), std::mt19937(seed));
  return values;
}

TEST(TraitSequence, StartsEmpty) {
  const TraitSequence sequence;
  EXPECT_EQ(sequence.Size(), 0u);
  EXPECT_FALSE(sequence.Begin());
  EXPECT_EQ(sequence.Last(), nullptr);
  EXPECT_FALSE(sequence.At(sequence.End()));
}

TEST(TraitSequence, KeepsTheOrderOfItsPlacesOverSeveralLevels) {
  // 64 traits a leaf and 64 leaves a node: 300,000 traits take three levels of nodes.
  struct OrderCase {
    const char* label;
    std::vector<unsigned> values;
  };
  std::vector<unsigned> ascending(300000);
  for (unsigned i = 0; i < ascending.size(); ++i) ascending[i] = i;
  std::vector<unsigned> descending(ascending.rbegin(), ascending.rend());
  const OrderCase cases[] = {{"ascending", ascending}, {"descending", descending}, {"shuffled", Shuffled(300000, 7)}};
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.label);
    TraitSequence sequence;
    for (unsigned v : c.values) InsertSorted(sequence, v);
    ASSERT_EQ(sequence.Size(), 300000u);
    const std::vector<long long> walked = Walk(sequence);
    ASSERT_EQ(walked.size(), 300000u);
    for (size_t i = 0; i < walked.size(); ++i) ASSERT_EQ(walked[i], static_cast<long long>(i)) << "at " << i;
    EXPECT_EQ(ValueOf(*sequence.Last()), 299999);
    // The place of 1234 is before the trait holding 1234.
    const TraitSequence::Cursor at = sequence.At(sequence.Find([](const View::Trait& t) { return ValueOf(t) < 1234; }));
    ASSERT_TRUE(at);
    EXPECT_EQ(ValueOf(*at), 1234);
  }
}

TEST(TraitSequence, FindsAPlaceBetweenAPassAndAFailWhateverTheTestAnswers) {
  TraitSequence sequence;
  for (unsigned v : Shuffled(5000, 3)) InsertSorted(sequence, v);
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    // A test that answers at random, and remembers its answers.
    std::vector<int> answer(5000, -1);
    const auto coin = [&](const View::Trait& t) {
      int& a = answer[static_cast<size_t>(ValueOf(t))];
      if (a < 0) a = static_cast<int>(random() & 1);
      return a == 1;
    };
    const TraitSequence::Place place = sequence.Find(coin);
    // The trait after the place was asked and failed, or the place is at the end; the one
    // before it was asked and passed, or the place is at the start.
    const TraitSequence::Cursor after = sequence.At(place);
    const long long after_value = after ? ValueOf(*after) : 5000;
    if (after_value < 5000) {
      EXPECT_EQ(answer[static_cast<size_t>(after_value)], 0);
    }
    if (after_value > 0) {
      EXPECT_EQ(answer[static_cast<size_t>(after_value - 1)], 1);
    }
  }
}

TEST(TraitSequence, RemovesRunsThatSpanLeavesAndStaysUsable) {
  TraitSequence sequence;
  for (unsigned v : Shuffled(20000, 5)) InsertSorted(sequence, v);
  const auto from = [](long long first) {
    return [first](const View::Trait& t) { return ValueOf(t) < first; };
  };
  const auto below = [](long long end) {
    return [end](const View::Trait& t) { return ValueOf(t) < end; };
  };
  // A run over many leaves and nodes, one inside a leaf, the very first traits, the last ones.
  EXPECT_EQ(sequence.RemoveWhile(sequence.Find(from(1000)), below(9000)), 8000u);
  EXPECT_EQ(sequence.RemoveWhile(sequence.Find(from(10)), below(12)), 2u);
  EXPECT_EQ(sequence.RemoveWhile(sequence.Find(from(0)), below(3)), 3u);
  EXPECT_EQ(sequence.RemoveWhile(sequence.End(), below(30000)), 0u);
  EXPECT_EQ(sequence.RemoveWhile(sequence.Find(from(19990)), below(30000)), 10u);
  std::vector<long long> expected;
  for (long long v = 3; v < 19990; ++v) {
    if ((v < 10 || v >= 12) && (v < 1000 || v >= 9000)) expected.push_back(v);
  }
  EXPECT_EQ(Walk(sequence), expected);
  EXPECT_EQ(sequence.Size(), expected.size());

  // The gap fills again.
  for (unsigned v : Shuffled(8000, 9)) InsertSorted(sequence, v + 1000);
  EXPECT_EQ(sequence.Size(), expected.size() + 8000);
  const std::vector<long long> walked = Walk(sequence);
  EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end()));

  // Everything goes, and the sequence is empty and usable.
  EXPECT_EQ(sequence.RemoveWhile(sequence.Find(from(0)), below(30000)), walked.size());
  EXPECT_EQ(sequence.Size(), 0u);
  EXPECT_FALSE(sequence.Begin());
  EXPECT_EQ(sequence.Last(), nullptr);
  for (unsigned v : Shuffled(300, 1)) InsertSorted(sequence, v);
  EXPECT_EQ(Walk(sequence).size(), 300u);
}

TEST(TraitSequence, AFailedAllocationLeavesItAsItWas) {
  // 4160 traits fill 65 leaves, so the next insertions split leaves, nodes and the root.
  for (unsigned count : {64u, 4096u, 4160u}) {
    SCOPED_TRACE(count);
    TraitSequence sequence;
    for (unsigned v = 0; v < count; ++v) InsertSorted(sequence, 2 * v);
    std::vector<unsigned> inserted;
    for (unsigned v = 1; v < 2 * count; v += 2 * (count / 32 + 1)) {
      const std::vector<long long> before = Walk(sequence);
      for (uint64_t n = 1;; ++n) {
        const TraitSequence::Place place =
            sequence.Find([&](const View::Trait& t) { return ValueOf(t) < static_cast<long long>(v); });
        std::unique_ptr<View::Trait> attempt = Factory().CreateTrait("t", DWord(v));
        TestSupport::FailNthAllocation fail(n);
        try {
          sequence.Insert(place, std::move(attempt));
        } catch (const std::bad_alloc&) {
        }
        if (!fail.Failed()) break;
        EXPECT_EQ(Walk(sequence), before);
      }
      inserted.push_back(v);
    }
    EXPECT_EQ(sequence.Size(), count + inserted.size());
    const std::vector<long long> walked = Walk(sequence);
    EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end()));
  }
}

}  // namespace
}  // namespace Lyx::Detail
