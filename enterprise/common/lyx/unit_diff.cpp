// The diff of two unit trees.
#include "enterprise/common/lyx/unit_diff.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/guid.h"
#include "core/common/localized_text.h"
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/binary_value_operation.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/detail/composite_cast.h"
#include "enterprise/common/lyx/detail/diff_markers.h"
#include "enterprise/common/lyx/error_comparison.h"
#include "enterprise/common/lyx/format_message.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/pair_walks.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/trait_pair_walk.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/value_holder.h"
#include "enterprise/common/lyx/value_interfaces.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx::Util {
namespace {

using UnitPtr = std::unique_ptr<Construction::Unit>;
using ::Lyx::Detail::kAddedName;
using ::Lyx::Detail::kEmptyDiffName;
using ::Lyx::Detail::kFixedTraitedFullCopyName;
using ::Lyx::Detail::kFullDiffName;
using ::Lyx::Detail::kFullElementCopyName;
using ::Lyx::Detail::kNewValueName;
using ::Lyx::Detail::kPackedDiffName;
using ::Lyx::Detail::kPreviousValueName;
using ::Lyx::Detail::kRemovedName;
using ::Lyx::Detail::kTraitsOnlyDiffName;

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x52d07a3c1e96b480ull;

// `level` is the nesting of both units below the roots (the roots are level 1).
UnitPtr DiffUnits(const View::Unit& left, const View::Unit& right, const Construction::UnitFactory& factory,
                  size_t level);

// A unit of the value's kind holding the value, without traits; containers are copied whole.
UnitPtr MakeNewValue(const View::NilValue&, const Construction::UnitFactory& factory) { return factory.CreateNil(); }
// The static type of the view value picks the overload at compile time, so the new unit keeps the
// exact width and sign of its source: an unsigned short 7 goes through CreateWord and never widens
// to a DWord.
UnitPtr MakeNewValue(const View::ScalarValue<bool>& v, const Construction::UnitFactory& f) {
  return f.CreateBoolean(v.Get());
}
UnitPtr MakeNewValue(const View::ScalarValue<unsigned char>& v, const Construction::UnitFactory& f) {
  return f.CreateByte(v.Get());
}
UnitPtr MakeNewValue(const View::ScalarValue<signed char>& v, const Construction::UnitFactory& f) {
  return f.CreateSByte(v.Get());
}
UnitPtr MakeNewValue(const View::ScalarValue<unsigned short>& v, const Construction::UnitFactory& f) {
  return f.CreateWord(v.Get());
}
UnitPtr MakeNewValue(const View::ScalarValue<short>& v, const Construction::UnitFactory& f) {
  return f.CreateSWord(v.Get());
}
UnitPtr MakeNewValue(const View::ScalarValue<unsigned int>& v, const Construction::UnitFactory& f) {
  return f.CreateDWord(v.Get());
}
UnitPtr MakeNewValue(const View::ScalarValue<int>& v, const Construction::UnitFactory& f) {
  return f.CreateSDWord(v.Get());
}
UnitPtr MakeNewValue(const View::ScalarValue<unsigned long long>& v, const Construction::UnitFactory& f) {
  return f.CreateQWord(v.Get());
}
UnitPtr MakeNewValue(const View::ScalarValue<long long>& v, const Construction::UnitFactory& f) {
  return f.CreateSQWord(v.Get());
}
UnitPtr MakeNewValue(const View::ScalarValue<double>& v, const Construction::UnitFactory& f) {
  return f.CreateDouble(v.Get());
}
UnitPtr MakeNewValue(const View::ComplexValue<ByteArray>& v, const Construction::UnitFactory& f) {
  return f.CreateBlob(v.Get());
}
UnitPtr MakeNewValue(const View::ComplexValue<Common::Guid>& v, const Construction::UnitFactory& f) {
  return f.CreateGuid(v.Get());
}
UnitPtr MakeNewValue(const View::ComplexValue<Common::String>& v, const Construction::UnitFactory& f) {
  return f.CreateString(v.Get());
}
UnitPtr MakeNewValue(const View::ComplexValue<Common::Error>& v, const Construction::UnitFactory& f) {
  return f.CreateError(v.Get());
}
// CopyValue leaves out the container's own traits but keeps those inside it. The own traits are
// left for AddTraitDiffs, which would otherwise meet them twice.
UnitPtr MakeNewValue(const View::ArrayValue& v, const Construction::UnitFactory& f) { return CopyValue(v, f); }
UnitPtr MakeNewValue(const View::CompositeValue& v, const Construction::UnitFactory& f) { return CopyValue(v, f); }

// Two arrays differ unless they have the same elements in the same order, traits included; a
// difference of any kind copies the whole new array.
UnitPtr DiffArrays(const View::ArrayValue& left, const View::ArrayValue& right,
                   const Construction::UnitFactory& factory) {
  // Null means "no difference" throughout the diff helpers, so callers test the pointer instead of
  // comparing again.
  if (ArrayValuesEqual(left, right)) return nullptr;
  UnitPtr copy = CopyValue(right, factory);
  // AddTraitDiffs looks for this flag to decide how the array's own traits are handled, so it has
  // to be set before the copy is returned. Example: [1, 2, 3] against [1, 2, 4] gives a flagged
  // copy of [1, 2, 4], not just the third element.
  AddFlagTrait(*copy, kFullElementCopyName, factory);
  return copy;
}

// Collects the properties that differ into a composite made on the first difference.
class CompositeDiffWalker final : public CompositePropertyWalker {
 public:
  CompositeDiffWalker(const Construction::UnitFactory& factory, size_t level) : factory_(factory), level_(level) {}

  // The children lie one level below the two composites, hence the + 1. The callbacks return false
  // to keep the walk going, because all differing properties are wanted, not just the first.
  bool Pair(const View::Property& left, const View::Property& right) override {
    UnitPtr node = DiffUnits(left.GetValue(), right.GetValue(), factory_, level_ + 1);
    // An equal pair is left out of the diff. Result() is called only once a difference is known,
    // since calling it already creates the composite that marks the two sides as different.
    if (node != nullptr) Result().Set(factory_.CreateProperty(left.GetName(), std::move(node)));
    return false;
  }
  bool LeftOnly(const View::Property& left) override {
    // The flag tells a property that is gone from one whose new value is nil; the latter comes
    // through Pair as a nil without "Removed".
    UnitPtr removed = factory_.CreateNil();
    AddFlagTrait(*removed, kRemovedName, factory_);
    Result().Set(factory_.CreateProperty(left.GetName(), std::move(removed)));
    return false;
  }
  bool RightOnly(const View::Property& right) override {
    UnitPtr added = Copy(right.GetValue(), factory_);
    if (added == nullptr) return false;  // a unit without a value has nothing to add
    // The flag joins the traits that Copy brought over from the new unit, so the added property
    // arrives complete and needs no separate trait diff.
    AddFlagTrait(*added, kAddedName, factory_);
    Result().Set(factory_.CreateProperty(right.GetName(), std::move(added)));
    return false;
  }

  // Null when the walk met no difference. Ownership leaves the walker while composite_ still
  // points into the unit, so this is the last call made on it.
  UnitPtr Take() { return std::move(result_); }

 private:
  Construction::CompositeValue& Result() {
    if (result_ == nullptr) {
      UnitPtr result = factory_.CreateComposite();
      // The pointer stays valid after the move below, as moving the owner does not move the unit.
      // Should the cast throw, the local still owns the unit and result_ stays null.
      composite_ = &::Lyx::Detail::RequireComposite(*result);
      result_ = std::move(result);
    }
    return *composite_;
  }

  const Construction::UnitFactory& factory_;
  // Level of the two composites being walked, not of their properties.
  size_t level_;
  UnitPtr result_;
  Construction::CompositeValue* composite_ = nullptr;
};

UnitPtr DiffComposites(const View::CompositeValue& left, const View::CompositeValue& right,
                       const Construction::UnitFactory& factory, size_t level) {
  // Two composites with the same properties, or both empty, yield null rather than an empty
  // composite.
  CompositeDiffWalker walker(factory, level);
  WalkPropertyPairs(left, right, walker);
  return walker.Take();
}

// The value difference, dispatched on both kinds; the result stays null when there is none.
class DiffValueOperation {
 public:
  DiffValueOperation(const Construction::UnitFactory& factory, size_t level) : factory_(factory), level_(level) {}

  // Kinds differ: the new value, the old one unread.
  template <typename L, typename R>
  void Apply(const L&, const R& right) {
    // No single T fits two different scalar types, so an int 5 against an unsigned int 5 also
    // lands here and gives a DWord 5, although the numbers match.
    Keep(MakeNewValue(right, factory_));
  }
  void Apply(const View::NilValue&, const View::NilValue&) {}
  // Doubles compare in IEEE 754: 0.0 equals -0.0, a NaN differs from every value.
  template <typename T>
  void Apply(const View::ScalarValue<T>& left, const View::ScalarValue<T>& right) {
    // This path has no shortcut for identical addresses, so a NaN yields a replacement even when
    // both sides are the same unit. A change from 0.0 to -0.0 leaves no trace in the diff.
    if (!(left.Get() == right.Get())) Keep(MakeNewValue(right, factory_));
  }
  template <typename T>
  void Apply(const View::ComplexValue<T>& left, const View::ComplexValue<T>& right) {
    if (!(left.Get() == right.Get())) Keep(MakeNewValue(right, factory_));
  }
  // A non-template overload wins over the equally good template above, which is how strings and
  // errors get their own comparison while blobs and GUIDs use operator==.
  void Apply(const View::ComplexValue<Common::String>& left, const View::ComplexValue<Common::String>& right) {
    if (::Lyx::Detail::TextOf(left) != ::Lyx::Detail::TextOf(right)) Keep(MakeNewValue(right, factory_));
  }
  void Apply(const View::ComplexValue<Common::Error>& left, const View::ComplexValue<Common::Error>& right) {
    if (CompareErrorValues(left, right) != 0) Keep(MakeNewValue(right, factory_));
  }
  // No level is passed because array elements are compared and copied whole, never diffed one by
  // one; only nesting through composites counts towards the limit.
  void Apply(const View::ArrayValue& left, const View::ArrayValue& right) { Keep(DiffArrays(left, right, factory_)); }
  void Apply(const View::CompositeValue& left, const View::CompositeValue& right) {
    Keep(DiffComposites(left, right, factory_, level_));
  }

  UnitPtr Take() { return std::move(result_); }

 private:
  void Keep(UnitPtr result) { result_ = std::move(result); }

  const Construction::UnitFactory& factory_;
  size_t level_;
  UnitPtr result_;
};

UnitPtr DiffValues(const View::Unit& left, const View::Unit& right, const Construction::UnitFactory& factory,
                   size_t level) {
  // When no Apply runs, as for a unit that visits no value, the result stays null and only the
  // traits can still produce a diff.
  DiffValueOperation operation(factory, level);
  BinaryValueOperation::Run(operation, left, right);
  return operation.Take();
}

// Adds a trait diff for every trait without an equal partner to the value diff, or to an empty
// composite marked "TraitsOnlyDiff" when the values do not differ.
class DiffTraitsWalker final : public UnitTraitsWalker {
 public:
  // Takes over the value diff, which may be null; Target() then makes a unit when the first trait
  // difference turns up.
  DiffTraitsWalker(const Construction::UnitFactory& factory, UnitPtr value_diff)
      : factory_(factory), target_(std::move(value_diff)) {}

  bool EqualPair(const View::Trait&, const View::Trait&) override { return false; }
  // A trait that changes from 1 to 2 has no equal partner on either side. It is therefore reported
  // twice under its name: here with previous value 1 and a nil marked "Removed", and in RightOnly
  // with a nil marked "Added" and new value 2.
  bool LeftOnly(const View::Trait& left) override {
    UnitPtr diff = MakeFullDiff();
    AddProperty(*diff, kPreviousValueName, Copy(left.GetValue(), factory_), factory_);
    UnitPtr removed = factory_.CreateNil();
    AddFlagTrait(*removed, kRemovedName, factory_);
    AddProperty(*diff, kNewValueName, std::move(removed), factory_);
    AddTrait(Target(), left.GetName(), std::move(diff), factory_);
    return false;
  }
  bool RightOnly(const View::Trait& right) override {
    UnitPtr diff = MakeFullDiff();
    UnitPtr added = factory_.CreateNil();
    AddFlagTrait(*added, kAddedName, factory_);
    AddProperty(*diff, kPreviousValueName, std::move(added), factory_);
    AddProperty(*diff, kNewValueName, Copy(right.GetValue(), factory_), factory_);
    AddTrait(Target(), right.GetName(), std::move(diff), factory_);
    return false;
  }

  UnitPtr Take() { return std::move(target_); }

 private:
  UnitPtr MakeFullDiff() {
    UnitPtr diff = factory_.CreateComposite();
    AddFlagTrait(*diff, kFullDiffName, factory_);
    return diff;
  }
  Construction::Unit& Target() {
    // With a value diff at hand, the trait diffs hang directly on it: for 5 becoming 6 they sit on
    // the unit holding 6. The flag on a newly made composite tells it from one that lists changed
    // properties.
    if (target_ == nullptr) {
      UnitPtr target = factory_.CreateComposite();
      AddFlagTrait(*target, kTraitsOnlyDiffName, factory_);
      target_ = std::move(target);
    }
    return *target_;
  }

  const Construction::UnitFactory& factory_;
  UnitPtr target_;
};

UnitPtr AddTraitDiffs(const View::Unit& left, const View::Unit& right, const Construction::UnitFactory& factory,
                      UnitPtr value_diff) {
  // A changed array is replaced with the new unit's traits in full.
  if (value_diff != nullptr && HasTrait(*value_diff, kFullElementCopyName)) {
    // The copy came from CopyValue without the array's own traits, so they are put on here. The
    // old unit's traits are not consulted, and the diff does not record them.
    ApplyTraits(right, *value_diff, factory);
    AddFlagTrait(*value_diff, kFixedTraitedFullCopyName, factory);
    return value_diff;
  }
  // Equal traits leave no trait diff; this check is cheaper than the walk.
  if (TraitsEqual(left, right)) return value_diff;
  // The value diff may still be null here, for instance for an array whose elements are equal but
  // whose own traits differ; the walker then produces a "TraitsOnlyDiff" composite.
  DiffTraitsWalker walker(factory, std::move(value_diff));
  WalkTraitPairs(left, right, walker);
  return walker.Take();
}

UnitPtr DiffUnits(const View::Unit& left, const View::Unit& right, const Construction::UnitFactory& factory,
                  size_t level) {
  // Bounds the recursion from here through DiffValues, DiffComposites and
  // CompositeDiffWalker::Pair back to here. Roots enter with 1, so a pair at level 1000 is still
  // compared and one at 1001 throws before it is read. Properties found on one side only do not
  // recurse this way and are not counted.
  if (level > kMaxDiffMergeNesting) {
    const Common::String limit = Common::MakeU16String(std::to_string(kMaxDiffMergeNesting).c_str());
    const Common::String text =
        FormatMessage(Common::LookupLocalizedText(Common::Texts::kLyxNestingTooDeep), limit, Common::String());
    throw ModuleError(::Lyx::Detail::MakeObjectModelError(kErrorNotApplicable, text.c_str(),
                                                          COMMON_ERROR_LOCATION_AT(kFileConstant, "DiffUnits", 262)));
  }
  // The value diff has to exist first, because it decides where trait diffs go. Null comes back
  // only when neither step found a difference.
  return AddTraitDiffs(left, right, factory, DiffValues(left, right, factory, level));
}

}  // namespace

std::unique_ptr<Construction::Unit> Diff(const View::Unit& left, const View::Unit& right,
                                         const Construction::UnitFactory& factory) {
  UnitPtr node = DiffUnits(left, right, factory, 1);
  // The flag keeps equality apart from a real change to nil: 5 becoming nil also gives a nil root,
  // but without "EmptyDiff".
  if (node == nullptr) {
    node = factory.CreateNil();
    AddFlagTrait(*node, kEmptyDiffName, factory);
  }
  // Set here and not in DiffUnits, which also runs for nested properties, so that the mark goes on
  // the root alone. An empty diff carries both flags.
  AddFlagTrait(*node, kPackedDiffName, factory);
  return node;
}

// Looks at the traits of the given unit only, so it is meant for the root that Diff returned.
bool IsEmptyDiff(const View::Unit& unit) { return HasTrait(unit, kEmptyDiffName); }

}  // namespace Lyx::Util
