// Match patterns: the matcher, the table of pattern tests and the two value constraints.
#include "enterprise/common/lyx/unit_match.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "core/common/error_location.h"
#include "core/common/localized_text.h"
#include "core/common/wildcard.h"
#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/data_accessor.h"
#include "enterprise/common/lyx/detail/composite_cast.h"
#include "enterprise/common/lyx/detail/pattern_error.h"
#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/kind_checks.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/trait_handle.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/traits.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_ordering.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/lyx/value_type_index.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx {
namespace {

// Location ids of this file's error sites are this constant plus the line.
constexpr uint64_t kUnitMatchFileConstant = 0x7579df73e32da0c3ull;

// Being [[noreturn]], it lets a caller such as ValidateLikePattern use its pointer straight after
// the null check, with no return for the failed case. `function` and `line` come from the caller,
// so the location names the caller's site and not this helper.
[[noreturn]] void ThrowMalformedPattern(uint32_t text_key, const char* function, uint32_t line) {
  throw ModuleError(Detail::MakeObjectModelError(kErrorMalformedPattern, Common::LookupLocalizedText(text_key),
                                                 COMMON_ERROR_LOCATION_AT(kUnitMatchFileConstant, function, line)));
}

// The unit's text, or null for a unit of another kind.
const Common::String* TextOf(const View::Unit& unit) {
  static const Common::String* const kNoText = nullptr;
  return Util::GetValueOr<Common::String>(unit, kNoText);
}

// Stops at the first element for which `test` is true.
template <typename Test>
class AnyElement final : public ItemProcessor<const View::Unit> {
 public:
  // Holds the test by value, so a lambda passed as a temporary stays usable for the whole walk.
  explicit AnyElement(Test test) : test_(std::move(test)) {}
  // The assignment is also the return value: true ends the walk, so `found` keeps the last answer
  // and no later element overwrites it.
  bool Process(const View::Unit& element) override { return found = test_(element); }
  bool found = false;

 private:
  Test test_;
};

// An array without elements never calls the test and gives false. Callers that want another answer
// for that case, such as OrPattern, must check for it first.
template <typename Test>
bool AnyElementOf(const View::Unit& array, Test test) {
  AnyElement<Test> any(std::move(test));
  ForEachArrayElement(array, any);
  return any.found;
}

bool AnyValuePattern(const View::Unit&, const View::Unit&) { return true; }

// Both bounds must be of one kind, because BetweenPattern compares the unit's kind with `to` alone
// and takes `from` to be the same.
void ValidateBetweenPattern(const View::Unit& from, const View::Unit& to) {
  if (!Util::HaveSameKind(from, to))
    ThrowMalformedPattern(Common::Texts::kLyxPatternBetweenKinds, "ValidateBetweenPattern", 60);
}

// Inclusive at both ends: with From 3 and To 7, a unit of 3 passes (0, then -1) and 8 fails
// because Compare(8, 7) is 1. Bounds in reverse order, such as 7 and 3, accept no number.
bool BetweenPattern(const View::Unit& unit, const View::Unit& value) {
  const ConstDataAccessor bounds(value);
  const View::Unit& from = bounds["From"].Get();
  const View::Unit& to = bounds["To"].Get();
  // Runs before the unit's kind is looked at, so mixed bounds throw whatever unit is being tested.
  ValidateBetweenPattern(from, to);
  if (!Util::HaveSameKind(unit, to)) return false;
  return Util::Compare(from, unit) <= 0 && Util::Compare(unit, to) <= 0;
}

bool EqualValuePattern(const View::Unit& unit, const View::Unit& value) { return Util::ValuesEqual(unit, value); }

// The kind check has to come first: Compare also orders values of different kinds, by kind index,
// and would give an answer here that says nothing about size.
bool GreaterPattern(const View::Unit& unit, const View::Unit& value) {
  return Util::HaveSameKind(unit, value) && Util::Compare(unit, value) == 1;
}

// Compare settles a tie of values by the traits, so for a unit and a test value that hold the same
// number, their traits decide the result.
bool GreaterEqualPattern(const View::Unit& unit, const View::Unit& value) {
  return Util::HaveSameKind(unit, value) && Util::Compare(unit, value) >= 0;
}

bool LessPattern(const View::Unit& unit, const View::Unit& value) {
  return Util::HaveSameKind(unit, value) && Util::Compare(unit, value) == -1;
}

bool LessEqualPattern(const View::Unit& unit, const View::Unit& value) {
  return Util::HaveSameKind(unit, value) && Util::Compare(unit, value) <= 0;
}

bool InPattern(const View::Unit& unit, const View::Unit& value) { return ArrayContains(value, unit); }

bool ValueInPattern(const View::Unit& unit, const View::Unit& value) { return ArrayContainsValue(value, unit); }

// Mirrors InPattern with the arguments swapped: here the unit is the array searched and the
// trait's value is the element. A unit [1, 2, 3] passes for the value 2.
bool IncludedInArrayPattern(const View::Unit& unit, const View::Unit& value) { return ArrayContains(unit, value); }

bool ValueIncludedInArrayPattern(const View::Unit& unit, const View::Unit& value) {
  return ArrayContainsValue(unit, value);
}

// True when at least one element of the unit is also in the value. For unit [1, 2] and value [2,
// 3], element 1 is not found, element 2 is, and the walk ends there. An empty array on either side
// gives false.
bool HasIntersectionPattern(const View::Unit& unit, const View::Unit& value) {
  if (!Util::IsArray(unit)) {
    ThrowMalformedPattern(Common::Texts::kLyxPatternIntersectionUnitNotArray, "HasIntersectionPattern", 264);
  }
  if (!Util::IsArray(value)) {
    ThrowMalformedPattern(Common::Texts::kLyxPatternIntersectionValueNotArray, "HasIntersectionPattern", 267);
  }
  return AnyElementOf(unit, [&value](const View::Unit& element) { return ArrayContainsValue(value, element); });
}

bool IsPattern(const View::Unit& unit, const View::Unit& value) { return Util::HasTraitWithValue(unit, "Is", value); }

bool PrimaryKeyPattern(const View::Unit& unit, const View::Unit& value) {
  return Util::HasTraitWithValue(unit, "PrimaryKey", value);
}

bool ForeignKeyPattern(const View::Unit& unit, const View::Unit& value) {
  return Util::HasTraitWithValue(unit, "ForeignKey", value);
}

// A value carrying the "AnyValue" trait asks only that the unit has a "Source" trait; otherwise
// that trait's value has to match too.
bool SourcePattern(const View::Unit& unit, const View::Unit& value) {
  if (Util::HasTrait(value, "AnyValue")) return Util::HasTrait(unit, "Source");
  return Util::HasTraitWithValue(unit, "Source", value);
}

const Common::String& ValidateLikePattern(const View::Unit& value) {
  const Common::String* pattern = TextOf(value);
  if (pattern == nullptr) ThrowMalformedPattern(Common::Texts::kLyxPatternLikeNotText, "ValidateLikePattern", 144);
  return *pattern;
}

// Accepts a text that fits the wildcard, or an array with at least one text element that fits.
// With "a_", the text "ab" passes and "abc" does not; in the array [5, "ab"] the 5 is passed over
// because it has no text. The wildcard is checked first, so one that is not text throws for every
// unit.
bool LikePattern(const View::Unit& unit, const View::Unit& value) {
  const Common::String& pattern = ValidateLikePattern(value);
  const auto matches = [&pattern](const View::Unit& candidate) {
    const Common::String* text = TextOf(candidate);
    return text != nullptr && Common::MatchWildcard(*text, pattern, u'%', u'_');
  };
  if (TextOf(unit) != nullptr) return matches(unit);
  return Util::IsSearchableArray(unit) && AnyElementOf(unit, matches);
}

// The value is a whole pattern, not just a value to compare. A unit of another kind fails that
// inner match and so passes here, while a nil inner pattern without traits matches everything and
// so rejects every unit.
bool NotPattern(const View::Unit& unit, const View::Unit& value) { return !MatchUnit(unit, value); }

// An empty array, or a value that is no array, accepts.
bool OrPattern(const View::Unit& unit, const View::Unit& value) {
  // Without this line an empty list of alternatives would reject every unit, since AnyElementOf
  // finds nothing in it.
  if (GetArraySize(value) == 0) return true;
  return AnyElementOf(value, [&unit](const View::Unit& alternative) { return MatchUnit(unit, alternative); });
}

bool DirectRelativePattern(const View::Unit& unit, const View::Unit& value) {
  const Common::String* prefix = TextOf(value);
  if (prefix == nullptr) {
    ThrowMalformedPattern(Common::Texts::kLyxPatternDirectRelativeNotText, "DirectRelativePattern", 201);
  }
  const Common::String* text = TextOf(unit);
  return text != nullptr && text->starts_with(*prefix);
}

// `name` views a string literal, and MakePatternHashes relies on the NUL that follows its last
// character.
struct PatternEntry {
  std::string_view name;
  Detail::PatternTest test;
};

// Sorted by name, byte by byte, for the binary search.
constexpr std::array<PatternEntry, 20> kPatternTable = {{
    {"AnyValue", &AnyValuePattern},
    {"Between", &BetweenPattern},
    {"DirectRelative", &DirectRelativePattern},
    {"EqualValue", &EqualValuePattern},
    {"ForeignKey", &ForeignKeyPattern},
    {"Greater", &GreaterPattern},
    {"GreaterEqual", &GreaterEqualPattern},
    {"HasIntersection", &HasIntersectionPattern},
    {"In", &InPattern},
    {"IncludedInArray", &IncludedInArrayPattern},
    {"Is", &IsPattern},
    {"Less", &LessPattern},
    {"LessEqual", &LessEqualPattern},
    {"Like", &LikePattern},
    {"Not", &NotPattern},
    {"Or", &OrPattern},
    {"PrimaryKey", &PrimaryKeyPattern},
    {"Source", &SourcePattern},
    {"ValueIn", &ValueInPattern},
    {"ValueIncludedInArray", &ValueIncludedInArrayPattern},
}};

// An entry out of order would make the binary search in GetPatternByName miss names that are in
// the table. An array size larger than the list also fails here, since the left-over entry has an
// empty name, which sorts before the others.
static_assert(std::is_sorted(kPatternTable.begin(), kPatternTable.end(),
                             [](const PatternEntry& a, const PatternEntry& b) { return a.name < b.name; }),
              "the pattern table must be sorted by name");

// The hashes a name made from each table entry's literal carries (its bytes and the NUL).
constexpr std::array<uint64_t, kPatternTable.size()> MakePatternHashes() {
  std::array<uint64_t, kPatternTable.size()> hashes{};
  for (size_t i = 0; i < kPatternTable.size(); ++i) {
    // The views of the table's literals end at their NUL, which is one byte further on.
    hashes[i] = HashStaticName(kPatternTable[i].name.data(), static_cast<int32_t>(kPatternTable[i].name.size() + 1));
  }
  return hashes;
}
// Runs parallel to kPatternTable: the hash at index i belongs to the entry at index i.
constexpr std::array<uint64_t, kPatternTable.size()> kPatternHashes = MakePatternHashes();

// Runs the test of each trait in turn; stops at the first that fails.
class TraitTester final : public ItemProcessor<const View::Trait> {
 public:
  // Keeps a reference to the unit, which has to outlive the tester; MatchUnit uses the tester
  // within one call.
  explicit TraitTester(const View::Unit& unit) : unit_(unit) {}
  bool Process(const View::Trait& trait) override {
    // The name is looked up only when its trait is reached, so an unknown name placed after a
    // failing test does not throw.
    passed = Detail::GetPatternByName(trait.GetName())(unit_, trait.GetValue());
    return !passed;
  }
  // Starts true so that a composite pattern without traits passes this step.
  bool passed = true;

 private:
  const View::Unit& unit_;
};

// Hands out the property it is given.
class PropertyFinder final : public ItemProcessor<const View::Property> {
 public:
  bool Process(const View::Property& property) override {
    found = &property;
    return true;
  }
  // Borrowed, not owned: PropertyMatcher reads it directly after the lookup that set it.
  const View::Property* found = nullptr;
};

// Matches each pattern property against the unit's property of its name; stops at the first
// that is missing or does not match.
class PropertyMatcher final : public ItemProcessor<const View::Property> {
 public:
  explicit PropertyMatcher(const View::CompositeValue& source) : source_(source) {}
  bool Process(const View::Property& pattern) override {
    PropertyFinder finder;
    // The order of the conditions matters: the property's value is read only once the lookup has
    // succeeded and set the pointer.
    matched = source_.FindNamed(pattern.GetName(), finder) && finder.found != nullptr &&
              MatchUnit(finder.found->GetValue(), pattern.GetValue());
    return !matched;
  }
  // Starts true, so a composite pattern without properties accepts any composite that passes its
  // traits.
  bool matched = true;

 private:
  const View::CompositeValue& source_;
};

}  // namespace

// Recursive: PropertyMatcher calls it for each property, and the "Not" and "Or" tests call it for
// the patterns they hold, so the call depth follows the nesting of the pattern.
bool MatchUnit(const View::Unit& unit, const View::Unit& pattern) {
  const bool has_traits = Util::HasTraits(pattern);
  if (!has_traits && Util::GetValueTypeIndex(pattern) == IndexOf(ValueTypeIndex::kNil)) return true;
  // Later steps depend on this check: RequireComposite is applied to the unit because the pattern
  // is a composite and the kinds agree.
  if (!Util::HaveSameKind(unit, pattern)) return false;
  const View::CompositeValue* composite = Detail::AsComposite(pattern);
  // With traits, the pattern's own value only sets the kind. A pattern of 10 with the trait
  // "Greater" 5 accepts 7, since Compare(7, 5) is 1 and the 10 is not compared. Composites avoid
  // ValuesEqual because a pattern may name just some of the unit's properties.
  if (has_traits || composite != nullptr) {
    TraitTester tester(unit);
    pattern.GetTraits().ForEach(tester);
    if (!tester.passed) return false;
  } else if (!Util::ValuesEqual(unit, pattern)) {
    return false;
  }
  if (composite == nullptr) return true;
  PropertyMatcher matcher(Detail::RequireComposite(unit));
  composite->ForEach(matcher);
  return matcher.matched;
}

namespace Detail {

PatternTest GetPatternByName(const StaticName& name) {
  // A name made from a literal carries the hash of its text: one look at the table's hashes,
  // the text then confirmed. Other names are searched by text.
  if (const uint64_t hash = name.GetHash(); hash != 0) {
    for (size_t i = 0; i < kPatternTable.size(); ++i) {
      // The text is compared as well because different names can share a hash.
      if (kPatternHashes[i] == hash && kPatternTable[i].name == name.GetView()) return kPatternTable[i].test;
    }
  }
  // Also reached when a hash matched no entry, so the search by text has the last word before the
  // throw.
  const std::string_view wanted = name.GetView();
  const auto found = std::lower_bound(kPatternTable.begin(), kPatternTable.end(), wanted,
                                      [](const PatternEntry& entry, std::string_view key) { return entry.name < key; });
  // The search gives the first entry not before the wanted name, which may be a different one:
  // "Lesser" lands on "Like", and a name after all entries lands on the end.
  if (found != kPatternTable.end() && found->name == wanted) return found->test;
  throw ModuleError(MakePatternError(kErrorMalformedPattern, Common::Texts::kLyxPatternUnknownTest,
                                     {Common::MakeU16String(name.GetText())},
                                     COMMON_ERROR_LOCATION_AT(kUnitMatchFileConstant, "GetPatternByName", 312)));
}

CompositeConstraint<Unit>::CompositeConstraint(StaticName pattern_name, const Unit& value)
    : ValueConstraint(std::move(pattern_name)), value_(value) {}

// Constraints can be added up on one target: the unit is created only when absent, and later calls
// just add their trait.
void CompositeConstraint<Unit>::Apply(Unit& target) {
  if (!value_.Exists()) return;
  const View::Unit& held = value_.AsConstUnit().GetUnit();
  if (!target.Exists()) {
    const Construction::UnitFactory& factory = *target.GetUnitFactory();
    // The new unit must have the held value's kind, or MatchUnit would refuse on kind before any
    // trait is tested. The composite is left empty because properties copied into it would each
    // become a requirement of the pattern.
    target.Set(Util::IsComposite(held) ? factory.CreateComposite() : Util::CopyValue(held, factory));
  }
  target.GetTrait(GetPatternName()).Add(value_);
}

ArrayConstraint<Unit>::ArrayConstraint(StaticName pattern_name, const Unit& value)
    : ValueConstraint(std::move(pattern_name)), value_(value) {}

void ArrayConstraint<Unit>::Apply(Unit& target) {
  if (!value_.Exists()) return;
  // The array gives the pattern its kind. Its emptiness demands nothing of the unit, because with
  // the trait added below MatchUnit skips the comparison of values.
  target.Set(target.GetUnitFactory()->CreateArray());
  target.GetTrait(GetPatternName()).Add(value_);
}

// Applied to a target without a unit, the value "open" gives a text unit "open" with the trait
// "EqualValue" holding "open"; MatchUnit then checks the kind and runs EqualValuePattern.
std::unique_ptr<CompositeConstraint<Unit>> MakeEqualValueConstraint(const Unit& value) {
  return std::make_unique<CompositeConstraint<Unit>>("EqualValue", value);
}

// For the element 2 the target becomes an empty array with the trait "IncludedInArray" holding 2,
// which accepts [1, 2] and rejects [1, 3].
std::unique_ptr<ArrayConstraint<Unit>> MakeIncludedInArrayConstraint(const Unit& value) {
  return std::make_unique<ArrayConstraint<Unit>>("IncludedInArray", value);
}

}  // namespace Detail
}  // namespace Lyx
