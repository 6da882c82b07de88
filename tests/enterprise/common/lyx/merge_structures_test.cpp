// The merge of arrays by element markers and of composites by property markers, through
// Lyx::Util::Merge.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/enterprise/common/lyx/merge_cases.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace {

using namespace LyxTest;  // NOLINT: the unit makers

// Calls can be nested to put several markers on one unit. The marker comes as a plain pointer and
// not as a literal, hence the name made by Owning.
UnitPtr Marked(UnitPtr unit, const char* marker) { return Flag(std::move(unit), Lyx::StaticName::Owning(marker)); }
// A diff property value carrying the marker `name` whose trait value is the operand.
UnitPtr State(UnitPtr unit, const char* name, UnitPtr operand) {
  // The wrapped unit is the diff's own value, apart from the operand. It shows in the result only
  // when the target has no such property; otherwise the operand is applied to the target's value.
  return WithTrait(std::move(unit), Lyx::StaticName::Owning(name), std::move(operand));
}

constexpr uint32_t kTraitNotUnique = 0xfa001c;
// This site names a function and a line, so all three fields are compared. A site with a null
// function, as for kTraitNotUnique, is compared by code alone. RunMergeCase puts the MergeImpl
// record in front of either.
const Site kArithmetic{kNotApplicable, "Apply", 39};

// Added elements lead the result and the remaining target elements follow in their old order: {1,
// 2, 2, 3} without 2 and with 5 gives {5, 1, 3}. An element with both markers counts as removed.
// Adding does not look for an equal element, so 1 added to {1} gives {1, 1}.
TEST(MergeArrays, AddsMarkedElementsFirstAndDropsEveryEqualOfARemovedOne) {
  const MergeCase cases[] = {
      {"removed and added", []() -> ViewPtr { return Array(DWord(1), DWord(2), DWord(2), DWord(3)); },
       []() -> ViewPtr { return Packed(Array(Marked(DWord(2), "Removed"), Marked(DWord(5), "Added"))); },
       [] { return Array(DWord(5), DWord(1), DWord(3)); }},
      {"unmarked elements change nothing", []() -> ViewPtr { return Array(DWord(1), DWord(2)); },
       []() -> ViewPtr { return Packed(Array(DWord(7), DWord(8))); }, [] { return Array(DWord(1), DWord(2)); }},
      {"removed and added on one element only removes", []() -> ViewPtr { return Array(DWord(1), DWord(2)); },
       []() -> ViewPtr { return Packed(Array(Marked(Marked(DWord(2), "Added"), "Removed"))); },
       [] { return Array(DWord(1)); }},
      {"removal does not compare the elements' own traits",
       []() -> ViewPtr { return Array(WithTrait(DWord(2), "K", Nil()), DWord(3)); },
       []() -> ViewPtr { return Packed(Array(Marked(DWord(2), "Removed"))); }, [] { return Array(DWord(3)); }},
      {"removal compares traits inside the values",
       []() -> ViewPtr { return Array(Composite(Prop("a", WithTrait(DWord(2), "K", Nil())))); },
       []() -> ViewPtr { return Packed(Array(Marked(Composite(Prop("a", DWord(2))), "Removed"))); },
       [] { return Array(Composite(Prop("a", WithTrait(DWord(2), "K", Nil())))); }},
      {"an added element already there", []() -> ViewPtr { return Array(DWord(1)); },
       []() -> ViewPtr { return Packed(Array(Marked(DWord(1), "Added"))); }, [] { return Array(DWord(1), DWord(1)); }},
      {"every duplicate of a removed value goes, whatever its traits; a removed value twice removes no more",
       []() -> ViewPtr {
         // The three dwords 2 go, the one with the trait K too. The string "2" is of another kind
         // and stays, and the second removal of 2 finds nothing left without failing.
         return Array(DWord(2), WithTrait(DWord(2), "K", Nil()), DWord(1), DWord(2), Str(u"2"));
       },
       []() -> ViewPtr { return Packed(Array(Marked(DWord(2), "Removed"), Marked(DWord(2), "Removed"))); },
       [] { return Array(DWord(1), Str(u"2")); }},
      {"removal by equal composites and arrays, however their properties were set",
       []() -> ViewPtr {
         // The diff names b before a, yet the composite still matches, as the order of setting is
         // not part of its value. A match has to be complete: {a: 1} and the array {1, 1} resemble
         // the removed units and stay.
         return Array(Composite(Prop("a", DWord(1)), Prop("b", DWord(2))), Array(DWord(1)),
                      Composite(Prop("a", DWord(1))), Array(DWord(1), DWord(1)));
       },
       []() -> ViewPtr {
         return Packed(Array(Marked(Composite(Prop("b", DWord(2)), Prop("a", DWord(1))), "Removed"),
                             Marked(Array(DWord(1)), "Removed")));
       },
       [] { return Array(Composite(Prop("a", DWord(1))), Array(DWord(1), DWord(1))); }},
      {"a removed NaN removes nothing; a removed -0.0 removes 0.0",
       []() -> ViewPtr { return Array(Double(1.0), Double(0.0)); },
       []() -> ViewPtr {
         // A NaN is equal to no number, so 1.0 stays. The two zeros are equal though their bits
         // differ, so a lookup by hash has to give both the same hash for this case to hold.
         return Packed(Array(Marked(Double(std::numeric_limits<double>::quiet_NaN()), "Removed"),
                             Marked(Double(-0.0), "Removed")));
       },
       [] { return Array(Double(1.0)); }},
      {"added elements keep their other traits", []() -> ViewPtr { return Array(); },
       []() -> ViewPtr { return Packed(Array(Marked(WithTrait(DWord(1), "K", Nil()), "Added"))); },
       [] { return Array(WithTrait(DWord(1), "K", Nil())); }},
  };
  // RunMergeCase records a wrong result and returns, so the cases after it still run; its trace
  // gives the name of the failing one.
  for (const MergeCase& c : cases) RunMergeCase(c);
}

TEST(MergeComposites, AppliesPropertyMarkersInTheirOrder) {
  // State markers compute in the width of the value's kind: Byte 250 + 10 = 260 wraps to 4, and 0
  // - 1 wraps to 255. On the Word 0x00F0, or with 0x000F gives 0x00FF and and with 0x0030 gives
  // 0x0030. Operands of another kind and bitwise operators on a double fail the merge instead of
  // being converted.
  const MergeCase cases[] = {
      {"removed and added", []() -> ViewPtr { return Composite(Prop("a", DWord(1)), Prop("b", DWord(2))); },
       []() -> ViewPtr {
         // A removal goes by the name and the marker; the nil it carries need not match the
         // target's DWord(1).
         return Packed(Composite(Prop("a", Marked(Nil(), "Removed")), Prop("c", Marked(DWord(3), "Added"))));
       },
       [] { return Composite(Prop("b", DWord(2)), Prop("c", DWord(3))); }},
      {"increment", []() -> ViewPtr { return Composite(Prop("n", DWord(10))); },
       []() -> ViewPtr { return Packed(Composite(Prop("n", State(DWord(0), "IncrementState", DWord(5))))); },
       [] { return Composite(Prop("n", DWord(15))); }},
      {"decrement", []() -> ViewPtr { return Composite(Prop("n", DWord(10))); },
       []() -> ViewPtr { return Packed(Composite(Prop("n", State(DWord(0), "DecrementState", DWord(4))))); },
       [] { return Composite(Prop("n", DWord(6))); }},
      {"increment wraps in 8 bits", []() -> ViewPtr { return Composite(Prop("n", Byte(250))); },
       []() -> ViewPtr { return Packed(Composite(Prop("n", State(Byte(0), "IncrementState", Byte(10))))); },
       [] { return Composite(Prop("n", Byte(4))); }},
      {"decrement wraps in 8 bits", []() -> ViewPtr { return Composite(Prop("n", Byte(0))); },
       []() -> ViewPtr { return Packed(Composite(Prop("n", State(Byte(0), "DecrementState", Byte(1))))); },
       [] { return Composite(Prop("n", Byte(255))); }},
      {"bitwise or", []() -> ViewPtr { return Composite(Prop("f", Word(0x00F0))); },
       []() -> ViewPtr { return Packed(Composite(Prop("f", State(Word(0), "BitwiseOrState", Word(0x000F))))); },
       [] { return Composite(Prop("f", Word(0x00FF))); }},
      {"bitwise and", []() -> ViewPtr { return Composite(Prop("f", Word(0x00F0))); },
       []() -> ViewPtr { return Packed(Composite(Prop("f", State(Word(0), "BitwiseAndState", Word(0x0030))))); },
       [] { return Composite(Prop("f", Word(0x0030))); }},
      {"a state marker keeps the target's traits, not the diff's",
       []() -> ViewPtr { return Composite(Prop("n", WithTrait(DWord(1), "Tag", Nil()))); },
       []() -> ViewPtr {
         // The result is 1 + 1 = 2, on the target's unit: Tag stays, while the diff's own value 0
         // and its trait Other leave no mark.
         return Packed(Composite(Prop("n", WithTrait(State(DWord(0), "IncrementState", DWord(1)), "Other", Nil()))));
       },
       [] { return Composite(Prop("n", WithTrait(DWord(2), "Tag", Nil()))); }},
      {"an increment for a name the target lacks takes the diff's value", []() -> ViewPtr { return Composite(); },
       []() -> ViewPtr { return Packed(Composite(Prop("n", State(DWord(9), "IncrementState", DWord(5))))); },
       [] { return Composite(Prop("n", DWord(9))); }},
      {"state markers are removed at every depth of a new property", []() -> ViewPtr { return Composite(); },
       []() -> ViewPtr {
         // The target has neither name, so nothing is computed: m stays 3 and does not become 3 &
         // 1 = 1. Both composites are taken although they have no marker themselves, because there
         // is a state marker inside; the unmarked composite without one, further down, is dropped.
         return Packed(Composite(Prop("n", Composite(Prop("m", State(Word(3), "BitwiseAndState", Word(1))))),
                                 Prop("o", Composite(Prop("p", Marked(DWord(1), "StateDeclaration"))))));
       },
       [] { return Composite(Prop("n", Composite(Prop("m", Word(3)))), Prop("o", Composite(Prop("p", DWord(1))))); }},
      {"a state declaration replaces the value and the traits",
       []() -> ViewPtr { return Composite(Prop("n", WithTrait(DWord(1), "Tag", Nil()))); },
       []() -> ViewPtr {
         // Unlike an increment, a declaration takes the diff's unit whole: 2 with Other, while the
         // target's 1 and its Tag are gone.
         return Packed(Composite(Prop("n", WithTrait(Marked(DWord(2), "StateDeclaration"), "Other", Nil()))));
       },
       [] { return Composite(Prop("n", WithTrait(DWord(2), "Other", Nil()))); }},
      {"an added value replaces what the first pass merged, the target's traits too",
       []() -> ViewPtr {
         // The property b and the trait Tag are there to be lost: a merge that kept part of the
         // target would show one of them in the result.
         return Composite(Prop("n", WithTrait(Composite(Prop("a", DWord(1)), Prop("b", DWord(2))), "Tag", Nil())));
       },
       []() -> ViewPtr {
         // Added gives exactly {a: 5} with K. The same composite marked AddOrUpdate, in a case
         // below, is merged instead and leaves b: 2 in place.
         return Packed(Composite(Prop("n", WithTrait(Marked(Composite(Prop("a", DWord(5))), "Added"), "K", DWord(7)))));
       },
       [] { return Composite(Prop("n", WithTrait(Composite(Prop("a", DWord(5))), "K", DWord(7)))); }},
      {"an added value replaces the target's", []() -> ViewPtr { return Composite(Prop("n", DWord(1))); },
       []() -> ViewPtr { return Packed(Composite(Prop("n", Marked(DWord(2), "Added")))); },
       [] { return Composite(Prop("n", DWord(2))); }},
      {"add or update merges into the target's value",
       []() -> ViewPtr { return Composite(Prop("n", Composite(Prop("a", DWord(1)), Prop("b", DWord(2))))); },
       []() -> ViewPtr { return Packed(Composite(Prop("n", Marked(Composite(Prop("a", DWord(5))), "AddOrUpdate")))); },
       [] { return Composite(Prop("n", Composite(Prop("a", DWord(5)), Prop("b", DWord(2))))); }},
      {"add or update for a name the target lacks", []() -> ViewPtr { return Composite(); },
       []() -> ViewPtr { return Packed(Composite(Prop("n", Marked(Composite(Prop("a", DWord(5))), "AddOrUpdate")))); },
       [] { return Composite(Prop("n", Composite(Prop("a", DWord(5))))); }},
      {"a nested removal",
       []() -> ViewPtr { return Composite(Prop("n", Composite(Prop("a", DWord(1)), Prop("b", DWord(2))))); },
       []() -> ViewPtr { return Packed(Composite(Prop("n", Composite(Prop("b", Marked(Nil(), "Removed")))))); },
       [] { return Composite(Prop("n", Composite(Prop("a", DWord(1))))); }},
      {"an unmarked composite for a name the target lacks is dropped", []() -> ViewPtr { return Composite(); },
       []() -> ViewPtr { return Packed(Composite(Prop("n", Composite(Prop("m", DWord(1)))))); },
       [] { return Composite(); }},
      {"an unmarked array for a name the target lacks: its added elements with its traits",
       []() -> ViewPtr { return Composite(); },
       []() -> ViewPtr {
         // The array is merged as if into an empty one: 4 is marked and goes in, 5 is not and is
         // left out. The trait Is comes from the diff, as the target has no unit to take traits
         // from.
         return Packed(Composite(Prop("n", WithTrait(Array(Marked(DWord(4), "Added"), DWord(5)), "Is", Str(u"List")))));
       },
       [] { return Composite(Prop("n", WithTrait(Array(DWord(4)), "Is", Str(u"List")))); }},
      {"a property the diff lacks is kept with its traits",
       []() -> ViewPtr { return Composite(Prop("n", WithTrait(DWord(1), "Tag", Nil()))); },
       []() -> ViewPtr { return Packed(Composite()); },
       [] { return Composite(Prop("n", WithTrait(DWord(1), "Tag", Nil()))); }},
      {"an operand of another kind", []() -> ViewPtr { return Composite(Prop("n", DWord(1))); },
       []() -> ViewPtr { return Packed(Composite(Prop("n", State(DWord(0), "IncrementState", QWord(1))))); }, nullptr,
       {kArithmetic}},
      {"bitwise on a double", []() -> ViewPtr { return Composite(Prop("n", Double(1))); },
       []() -> ViewPtr { return Packed(Composite(Prop("n", State(Double(0), "BitwiseOrState", Double(1))))); }, nullptr,
       {kArithmetic}},
      {"two operands", []() -> ViewPtr { return Composite(Prop("n", DWord(1))); },
       []() -> ViewPtr {
         // The operands differ on purpose: a collection keeps equal traits once, so two equal
         // markers would be a single one. With 1 and 2 both are there, and the merge fails instead
         // of choosing between them.
         return Packed(
             Composite(Prop("n", State(State(DWord(0), "IncrementState", DWord(1)), "IncrementState", DWord(2)))));
       },
       nullptr, {{kTraitNotUnique, nullptr, 0}}},
  };
  for (const MergeCase& c : cases) RunMergeCase(c);
}

// A target element that counts the reads of its value: every hash, comparison or copy of the
// element reads it at least once.
class CountedElement final : public Lyx::View::Unit {
 public:
  // The counter is shared by the elements of a target and belongs to the caller, so it must
  // outlive them.
  CountedElement(UnitPtr value, uint64_t& reads) : value_(std::move(value)), reads_(&reads) {}
  void Accept(Lyx::View::UnitReader& reader) const override {
    ++*reads_;
    value_->Accept(reader);
  }
  // Reading the traits is not counted; the bounds checked below are on reads of the value alone.
  const Lyx::View::Traits& GetTraits() const override { return value_->GetTraits(); }

 private:
  UnitPtr value_;
  uint64_t* reads_;
};

// A read-only array of counted elements, without traits.
class CountedArray final : public Lyx::View::Unit, private Lyx::View::ArrayValue {
 public:
  // Wraps the value so that whatever reads it through this array raises the caller's counter.
  void Add(UnitPtr value, uint64_t& reads) {
    elements_.push_back(std::make_unique<CountedElement>(std::move(value), reads));
  }
  void Accept(Lyx::View::UnitReader& reader) const override {
    // The array base is private, so the conversion is possible only inside the class; a reader
    // gets the array interface, and other code sees a plain unit.
    reader.Visit(static_cast<const Lyx::View::ArrayValue&>(*this));
  }
  const Lyx::View::Traits& GetTraits() const override { return traits_; }

 private:
  bool IsEmpty() const override { return elements_.empty(); }
  uint64_t Size() const override { return elements_.size(); }
  bool First(Lyx::ItemProcessor<const Lyx::View::Unit>& processor) const override {
    // First and Last need at least one element, as front() and back() of an empty vector are
    // undefined; IsEmpty tells a caller beforehand.
    return processor.Process(*elements_.front());
  }
  bool Last(Lyx::ItemProcessor<const Lyx::View::Unit>& processor) const override {
    return processor.Process(*elements_.back());
  }
  bool At(uint64_t index, Lyx::ItemProcessor<const Lyx::View::Unit>& processor) const override {
    // An index past the end makes at() throw std::out_of_range.
    return processor.Process(*elements_.at(index));
  }
  void ForEach(Lyx::ItemProcessor<const Lyx::View::Unit>& processor) const override {
    for (const auto& element : elements_) {
      // True from the processor ends the walk, by the same rule as for the other item processors.
      if (processor.Process(*element)) return;
    }
  }

  std::vector<std::unique_ptr<CountedElement>> elements_;
  ListedTraits traits_;
};

// Merges a diff that removes every even one of `count` composites {"k": i, "s": "item i"}, in
// reverse order, and adds two; checks the result and gives the reads of the target's elements.
uint64_t ElementReadsToRemoveHalf(unsigned count) {
  // Both properties depend on i, so no two items are equal and each removal matches exactly one
  // element. The text is plain ASCII, which may be widened to UTF-16 one character at a time.
  const auto item = [](unsigned i) {
    const std::string text = "item " + std::to_string(i);
    return Composite(Prop("k", DWord(i)), Prop("s", Str(std::u16string(text.begin(), text.end()))));
  };
  uint64_t reads = 0;
  CountedArray target;
  for (unsigned i = 0; i < count; ++i) target.Add(item(i), reads);
  // The two additions stand at the ends of the diff with the removals between them, so the result
  // also shows that added elements keep their order. item(count) is new to the target, while
  // item(1) is there already and ends up in the result twice.
  UnitPtr diff = Array(Marked(item(count), "Added"));
  // The count must be even: i runs count, count - 2, ... 2 and removes item i - 2, so 4000 removes
  // 3998 down to 0. From an odd count the unsigned i would step from 1 past 0 and wrap to a huge
  // value.
  for (unsigned i = count; i > 0; i -= 2) ArrayOf(*diff).PushBack(Marked(item(i - 2), "Removed"));
  ArrayOf(*diff).PushBack(Marked(item(1), "Added"));
  const UnitPtr merged = Lyx::Util::Merge(target, *Packed(std::move(diff)), Factory());
  UnitPtr expected = Array(item(count), item(1));
  for (unsigned i = 1; i < count; i += 2) ArrayOf(*expected).PushBack(item(i));
  // For 4000 elements, 2000 odd ones remain and two are added, which makes 2002.
  EXPECT_EQ(ArrayOf(*merged).Size(), count / 2 + 2);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*merged, *expected));
  // The comparison above reads the merged tree, which consists of the factory's units, and so does
  // not add to the count of the target's elements.
  return reads;
}

TEST(MergeArrays, RemovingHalfTheElementsReadsEachAFewTimes) {
  // A merge that compares each element with every removed one reads an element count / 2
  // times, and four times as often for twice the elements.
  const uint64_t small = ElementReadsToRemoveHalf(4000);
  const uint64_t large = ElementReadsToRemoveHalf(8000);
  // The limits are 192000 reads here and 416000 for the larger target, with log2 rounded up to 12
  // and 13. Comparing each of 4000 elements with 2000 removed ones could take 8000000.
  EXPECT_LE(small, uint64_t{4} * 4000 * 12);  // 4 n log2 n
  EXPECT_LE(large, uint64_t{4} * 8000 * 13);
  // Twice the elements cost about 2 * 13 / 12 = 2.2 times the reads under n log n and 4 times
  // under pairwise comparison. The factor 3 lies between them, so the growth is checked apart from
  // the constant.
  EXPECT_LT(large, 3 * small);
}

}  // namespace
