// The trait merge (kept, replaced, dropped and added traits, and its malformed-diff sites) and
// the merge of values, through Lyx::Util::Merge.
#include <gtest/gtest.h>

#include <limits>

#include "enterprise/common/lyx/unit_diff.h"
#include "tests/enterprise/common/lyx/merge_cases.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace {

using namespace LyxTest;  // NOLINT: the unit makers

// A trait diff: a composite marked "FullDiff" with the two values.
UnitPtr TraitDiff(UnitPtr previous, UnitPtr next) {
  // The arguments run from old to new: TraitDiff(DWord(1), DWord(5)) turns 1 into 5. Added() as
  // the previous value stands for no old trait, and Removed() as the next one drops the trait.
  return Flag(Composite(Prop("NewValue", std::move(next)), Prop("PreviousValue", std::move(previous))), "FullDiff");
}
// A function and not a constant, because each use needs a unit of its own to move into a tree. It
// also lets a row pass &Removed to Node as a maker.
UnitPtr Removed() { return Flag(Nil(), "Removed"); }
UnitPtr Added() { return Flag(Nil(), "Added"); }

// A diff root over a dword 0 with the given traits in the order given.
ViewPtr Node(std::initializer_list<std::pair<const char*, UnitPtr (*)()>> traits) {
  // The order of same-named traits decides the outcome. With A = 1 in the target, a trait diff
  // from 1 to 5 followed by a packed 8 gives 5, while a packed 7 followed by that trait diff is an
  // error.
  auto node = std::make_unique<ListedTraitsUnit>(DWord(0));
  for (const auto& [name, value] : traits) node->With(Lyx::StaticName::Owning(name), value());
  // Without this marker the merge would reject the root before it looked at the traits under test.
  node->With("PackedDiff", Nil());
  return node;
}

// The rows give these codes with a null function name and a zero, while the sites below name the
// function that fails.
constexpr uint32_t kTypeMismatch = 0xfa000a;
constexpr uint32_t kPropertyNotFound = 0xfa000d;
// Two packed diffs of one name fail when the target has that trait. When it lacks the name, both
// are ignored.
const Site kPackedTwice{kNotApplicable, "ProcessPackedDiff", 170};
// Once a packed diff has been merged into a trait, its previous value can no longer be compared,
// so a trait diff that follows is malformed.
const Site kFullAfterPacked{kNotApplicable, "ProcessFullDiff", 196};
// The previous value is looked up first, to decide whether the trait diff concerns this trait at
// all.
const Site kNoPrevious{kNotApplicable, "Visit", 111};
// Reached after the previous value matched, when the replacement turns out to be missing.
const Site kNoNew{kNotApplicable, "Visit", 126};
// For a name the target lacks, the same malformed trait diffs fail while traits are being added.
// The chain then holds this site and, below it, the type or property error.
const Site kAddedFailed{kNotApplicable, "Process", 280};

// A trait is told apart by its name and value together: A = 1 and A = 2 can stand side by side,
// but an equal pair is held once. A trait diff acts on the value equal to its previous one, and a
// plain trait is merged into the value. One marked "Added" joins the others, so C = 1 and an added
// 3 give both.
TEST(MergeTraits, KeepsReplacesDropsAndAddsTraits) {
  const MergeCase cases[] = {
      {"a changed trait, as Diff gives it", []() -> ViewPtr { return WithTrait(DWord(0), "A", DWord(1)); },
       []() -> ViewPtr {
         // This row takes its diff from Diff itself, to show that its output fits what Merge
         // reads. The hand-made nodes below cover shapes and orders chosen for the test.
         return Lyx::Util::Diff(*WithTrait(DWord(0), "A", DWord(1)), *WithTrait(DWord(0), "A", DWord(2)), Factory());
       },
       [] { return WithTrait(DWord(0), "A", DWord(2)); }},
      {"a trait diff removes the one trait its previous value equals",
       []() -> ViewPtr { return WithTrait(WithTrait(DWord(0), "A", DWord(1)), "A", DWord(2)); },
       [] { return Node({{"A", [] { return TraitDiff(DWord(1), Removed()); }}}); },
       [] { return WithTrait(DWord(0), "A", DWord(2)); }},
      {"a trait diff that matches nothing changes nothing",
       []() -> ViewPtr { return WithTrait(DWord(0), "A", DWord(1)); },
       [] { return Node({{"A", [] { return TraitDiff(DWord(9), DWord(5)); }}}); },
       [] { return WithTrait(DWord(0), "A", DWord(1)); }},
      {"an added trait equal to one there is held once",
       []() -> ViewPtr { return WithTrait(DWord(0), "B", Str(u"x")); },
       [] { return Node({{"B", [] { return TraitDiff(Added(), Str(u"x")); }}}); },
       [] { return WithTrait(DWord(0), "B", Str(u"x")); }},
      {"a removal for a name the target lacks is ignored", []() -> ViewPtr { return DWord(0); },
       [] { return Node({{"A", [] { return TraitDiff(DWord(1), Removed()); }}}); }, [] { return DWord(0); }},
      {"a trait diff replaces the value", []() -> ViewPtr { return WithTrait(DWord(0), "A", DWord(1)); },
       [] { return Node({{"A", [] { return TraitDiff(DWord(1), DWord(5)); }}}); },
       [] { return WithTrait(DWord(0), "A", DWord(5)); }},
      {"a trait diff's new composite is merged into the old one",
       []() -> ViewPtr { return WithTrait(DWord(0), "A", Composite(Prop("a", DWord(1)), Prop("b", DWord(2)))); },
       [] {
         // The previous value has to equal the whole old composite, but the new one may be
         // partial. Here a becomes 7, and b = 2 survives because the new composite is merged into
         // the old one and does not replace it.
         return Node({{"A", [] {
                         return TraitDiff(Composite(Prop("a", DWord(1)), Prop("b", DWord(2))),
                                          Composite(Prop("a", DWord(7))));
                       }}});
       },
       [] { return WithTrait(DWord(0), "A", Composite(Prop("a", DWord(7)), Prop("b", DWord(2)))); }},
      {"a packed removal drops every trait of its name",
       []() -> ViewPtr { return WithTrait(WithTrait(WithTrait(DWord(0), "A", DWord(1)), "A", DWord(2)), "B", Nil()); },
       [] { return Node({{"A", &Removed}}); }, [] { return WithTrait(DWord(0), "B", Nil()); }},
      {"a packed trait diff is merged into the value", []() -> ViewPtr { return WithTrait(DWord(0), "A", DWord(1)); },
       [] { return Node({{"A", [] { return DWord(7); }}}); }, [] { return WithTrait(DWord(0), "A", DWord(7)); }},
      {"two packed trait diffs for a name the target lacks are ignored", []() -> ViewPtr { return DWord(0); },
       [] { return Node({{"A", [] { return DWord(7); }}, {"A", [] { return DWord(8); }}}); }, [] { return DWord(0); }},
      {"a trait diff that applies first ends the walk before a packed one",
       []() -> ViewPtr { return WithTrait(DWord(0), "A", DWord(1)); },
       [] { return Node({{"A", [] { return TraitDiff(DWord(1), DWord(5)); }}, {"A", [] { return DWord(8); }}}); },
       [] { return WithTrait(DWord(0), "A", DWord(5)); }},
      {"an added trait beside one of its name", []() -> ViewPtr { return WithTrait(DWord(0), "C", DWord(1)); },
       [] { return Node({{"C", [] { return Flag(DWord(3), "Added"); }}}); },
       [] { return WithTrait(WithTrait(DWord(0), "C", DWord(1)), "C", DWord(3)); }},
      {"a marker of the node acts on the target's trait of its name",
       []() -> ViewPtr { return WithTrait(DWord(0), "PackedDiff", WithTrait(DWord(4), "K", Str(u"k"))); },
       [] { return Node({}); }, [] { return WithTrait(DWord(0), "PackedDiff", WithTrait(Nil(), "K", Str(u"k"))); }},
      {"a second packed trait diff of one name", []() -> ViewPtr { return WithTrait(DWord(0), "A", DWord(1)); },
       [] { return Node({{"A", [] { return DWord(7); }}, {"A", [] { return DWord(8); }}}); }, nullptr, {kPackedTwice}},
      {"a trait diff after a packed one", []() -> ViewPtr { return WithTrait(DWord(0), "A", DWord(1)); },
       [] { return Node({{"A", [] { return DWord(7); }}, {"A", [] { return TraitDiff(DWord(1), DWord(5)); }}}); },
       nullptr, {kFullAfterPacked}},
      {"a string marked FullDiff on a trait the target has",
       []() -> ViewPtr { return WithTrait(DWord(0), "A", DWord(1)); },
       [] { return Node({{"A", [] { return Flag(Str(u"s"), "FullDiff"); }}}); }, nullptr,
       {{kTypeMismatch, nullptr, 0}}},
      {"a string marked FullDiff on a trait the target lacks", []() -> ViewPtr { return DWord(0); },
       [] { return Node({{"A", [] { return Flag(Str(u"s"), "FullDiff"); }}}); }, nullptr,
       {kAddedFailed, {kTypeMismatch, nullptr, 0}}},
      {"no previous value on a trait the target has", []() -> ViewPtr { return WithTrait(DWord(0), "A", DWord(1)); },
       [] { return Node({{"A", [] { return Flag(Composite(Prop("NewValue", DWord(2))), "FullDiff"); }}}); }, nullptr,
       {kNoPrevious}},
      {"no previous value on a trait the target lacks", []() -> ViewPtr { return DWord(0); },
       [] { return Node({{"A", [] { return Flag(Composite(Prop("NewValue", DWord(2))), "FullDiff"); }}}); }, nullptr,
       {kAddedFailed, {kPropertyNotFound, nullptr, 0}}},
      {"no new value after a matching previous one", []() -> ViewPtr { return WithTrait(DWord(0), "A", DWord(1)); },
       [] { return Node({{"A", [] { return Flag(Composite(Prop("PreviousValue", DWord(1))), "FullDiff"); }}}); },
       nullptr,
       {kNoNew}},
      {"no new value for an added trait", []() -> ViewPtr { return DWord(0); },
       [] { return Node({{"A", [] { return Flag(Composite(Prop("PreviousValue", Added())), "FullDiff"); }}}); },
       nullptr,
       {kAddedFailed, {kPropertyNotFound, nullptr, 0}}},
  };
  // In the failing rows the target decides the chain: the same string marked "FullDiff" gives a
  // bare type mismatch when the target has A, and one beneath kAddedFailed when it does not.
  for (const MergeCase& c : cases) RunMergeCase(c);
}

// When the two kinds differ, the diff's value is taken whole, and markers inside it are ordinary
// traits: an element marked "Removed" stays in the array. Markers are acted on when there is an
// array or composite of the same kind to merge into.
TEST(MergeValues, TheDiffValueWinsUnlessBothAreArraysOrComposites) {
  // The NaN row has a target value that is not equal even to itself, and the diff's 1.5 must still
  // replace it. The row with 7 on both sides shows that equal values are no special case.
  const MergeCase cases[] = {
      {"string, dword", []() -> ViewPtr { return Str(u"s"); }, []() -> ViewPtr { return Packed(DWord(5)); },
       [] { return DWord(5); }},
      {"composite, nil", []() -> ViewPtr { return Composite(Prop("a", DWord(1))); },
       []() -> ViewPtr { return Packed(Nil()); }, [] { return Nil(); }},
      {"array, composite", []() -> ViewPtr { return Array(DWord(1)); },
       []() -> ViewPtr { return Packed(Composite(Prop("a", WithTrait(DWord(1), "K", Nil())))); },
       [] { return Composite(Prop("a", WithTrait(DWord(1), "K", Nil()))); }},
      {"composite, array with element markers kept as they are", []() -> ViewPtr { return Composite(); },
       []() -> ViewPtr { return Packed(Array(Flag(DWord(1), "Added"), Flag(DWord(2), "Removed"))); },
       [] { return Array(Flag(DWord(1), "Added"), Flag(DWord(2), "Removed")); }},
      {"nil, composite with property markers kept as they are", []() -> ViewPtr { return Nil(); },
       []() -> ViewPtr { return Packed(Composite(Prop("a", Flag(DWord(1), "Added")), Prop("b", Removed()))); },
       [] { return Composite(Prop("a", Flag(DWord(1), "Added")), Prop("b", Removed())); }},
      {"NaN, 1.5", []() -> ViewPtr { return Double(std::numeric_limits<double>::quiet_NaN()); },
       []() -> ViewPtr { return Packed(Double(1.5)); }, [] { return Double(1.5); }},
      {"dword 7, dword 7", []() -> ViewPtr { return DWord(7); }, []() -> ViewPtr { return Packed(DWord(7)); },
       [] { return DWord(7); }},
      {"guid, error", []() -> ViewPtr { return Guid(GuidOf({1})); },
       []() -> ViewPtr { return Packed(Err(Common::Error(0x77, Common::ErrorLocation{}))); },
       [] { return Err(Common::Error(0x77, Common::ErrorLocation{})); }},
  };
  // No row here expects an error: a mismatch of kinds is a valid replacement, unlike a state
  // marker on values of the wrong type.
  for (const MergeCase& c : cases) RunMergeCase(c);
}

}  // namespace
