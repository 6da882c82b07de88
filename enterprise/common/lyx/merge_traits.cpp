// The merge of a diff node's traits into the merged unit, and the merge of values.
#include <cstdint>
#include <utility>

#include "core/common/error.h"
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/binary_value_operation.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/detail/composite_cast.h"
#include "enterprise/common/lyx/detail/diff_markers.h"
#include "enterprise/common/lyx/detail/merge_steps.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/traits.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_equality.h"

namespace Lyx::Util::Detail {
namespace {

using UnitPtr = std::unique_ptr<Construction::Unit>;
using ::Lyx::Detail::kAddedName;
using ::Lyx::Detail::kFullDiffName;
using ::Lyx::Detail::kNewValueName;
using ::Lyx::Detail::kPreviousValueName;
using ::Lyx::Detail::kRemovedName;

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x6eef7694611dbbebull;

[[noreturn]] void ThrowMalformed(const char* function, uint32_t line) {
  throw ModuleError(MakeMalformedDiffError(COMMON_ERROR_LOCATION_AT(kFileConstant, function, line)));
}

// Applies one trait diff ("FullDiff" composite) to the value of one trait of the target: it
// concerns that trait when its "PreviousValue" equals the value and is not marked "Added".
class FullDiffMergeOrRemove {
 public:
  FullDiffMergeOrRemove(const View::Unit& value, const Construction::UnitFactory& factory, MergeStep step,
                        MergeContext& context)
      : value_(value), factory_(factory), step_(step), context_(context) {}

  void Visit(const View::CompositeValue& diff) {
    const View::Property* previous = FindProperty(diff, kPreviousValueName);
    if (previous == nullptr) ThrowMalformed("Visit", 111);
    const bool matches = !HasTrait(previous->GetValue(), kAddedName) && UnitsEqual(value_, previous->GetValue());
    if (!matches) return;
    found_ = true;
    const View::Property* next = FindProperty(diff, kNewValueName);
    if (next == nullptr) ThrowMalformed("Visit", 126);
    if (HasTrait(next->GetValue(), kRemovedName)) {
      removed_ = true;
      return;
    }
    merged_ = NestedMerge(value_, next->GetValue(), factory_, step_, context_);
  }

  bool Found() const { return found_; }
  bool Removed() const { return removed_; }
  UnitPtr TakeMerged() { return std::move(merged_); }

 private:
  const View::Unit& value_;
  const Construction::UnitFactory& factory_;
  MergeStep step_;
  MergeContext& context_;
  bool found_ = false;
  bool removed_ = false;
  UnitPtr merged_;
};

// Walks the diff's traits of one name for one trait of the target: the first trait diff that
// concerns it, or the one packed trait diff of the name (a nested diff, or "Removed").
class DestinationTraitProcessor final : public ItemProcessor<const View::Trait> {
 public:
  DestinationTraitProcessor(const View::Unit& value, const Construction::UnitFactory& factory, MergeStep step,
                            MergeContext& context)
      : value_(value), factory_(factory), step_(step), context_(context) {}

  bool Process(const View::Trait& trait) override {
    const View::Unit& diff_value = trait.GetValue();
    if (HasTrait(diff_value, kFullDiffName)) return ProcessFullDiff(diff_value);
    if (HasTrait(diff_value, kAddedName)) return false;  // an added trait, for the second step
    return ProcessPackedDiff(diff_value);
  }

  bool Found() const { return found_; }
  bool Removed() const { return removed_; }
  UnitPtr TakeMerged() { return std::move(merged_); }

 private:
  bool ProcessFullDiff(const View::Unit& diff_value) {
    if (found_) ThrowMalformed("ProcessFullDiff", 196);
    FullDiffMergeOrRemove merge(value_, factory_, step_, context_);
    merge.Visit(::Lyx::Detail::RequireComposite(diff_value));
    found_ = merge.Found();
    removed_ = merge.Removed();
    merged_ = merge.TakeMerged();
    return found_;
  }
  bool ProcessPackedDiff(const View::Unit& diff_value) {
    if (found_) ThrowMalformed("ProcessPackedDiff", 170);
    found_ = true;
    if (HasTrait(diff_value, kRemovedName)) {
      removed_ = true;
    } else {
      merged_ = NestedMerge(value_, diff_value, factory_, step_, context_);
    }
    return false;
  }

  const View::Unit& value_;
  const Construction::UnitFactory& factory_;
  MergeStep step_;
  MergeContext& context_;
  bool found_ = false;
  bool removed_ = false;
  UnitPtr merged_;
};

// Carries each trait of the target over to the result: copied, merged or dropped.
class SourceTraitMergeCopyRemove final : public ItemProcessor<const View::Trait> {
 public:
  SourceTraitMergeCopyRemove(const View::Traits& diff_traits, const Construction::UnitFactory& factory,
                             Construction::Unit& result, MergeContext& context)
      : diff_traits_(diff_traits), factory_(factory), result_(result), context_(context) {}

  bool Process(const View::Trait& trait) override {
    DestinationTraitProcessor processor(trait.GetValue(), factory_, MergeStep{&trait.GetName(), true}, context_);
    diff_traits_.ForEachNamed(trait.GetName(), processor);
    if (!processor.Found()) {
      AddTrait(result_, trait.GetName(), CopyWhole(trait.GetValue(), factory_), factory_);
    } else if (!processor.Removed()) {
      AddTrait(result_, trait.GetName(), processor.TakeMerged(), factory_);
    }
    return false;
  }

 private:
  const View::Traits& diff_traits_;
  const Construction::UnitFactory& factory_;
  Construction::Unit& result_;
  MergeContext& context_;
};

// Adds the traits that the diff marks as new: trait diffs whose "PreviousValue" is marked
// "Added", and trait values marked "Added" themselves.
class AddedTraitsCollector final : public ItemProcessor<const View::Trait> {
 public:
  AddedTraitsCollector(const Construction::UnitFactory& factory, Construction::Unit& result)
      : factory_(factory), result_(result) {}

  bool Process(const View::Trait& trait) override {
    try {
      Collect(trait);
    } catch (const Common::Error& caught) {
      Common::Error failure = MakeMalformedDiffError(COMMON_ERROR_LOCATION_AT(kFileConstant, "Process", 280));
      failure.SetReason(caught);
      throw ModuleError(failure);
    }
    return false;
  }

 private:
  void Collect(const View::Trait& trait) {
    const View::Unit& diff_value = trait.GetValue();
    if (HasTrait(diff_value, kFullDiffName)) {
      const View::CompositeValue& diff = ::Lyx::Detail::RequireComposite(diff_value);
      if (!PropertyHasTrait(diff, kPreviousValueName, kAddedName)) return;
      AddTrait(result_, trait.GetName(), CopyWhole(GetProperty(diff, kNewValueName).GetValue(), factory_), factory_);
      return;
    }
    if (!HasTrait(diff_value, kAddedName)) return;
    UnitPtr added = CopyWhole(diff_value, factory_);
    RemoveTrait(*added, kAddedName);
    AddTrait(result_, trait.GetName(), std::move(added), factory_);
  }

  const Construction::UnitFactory& factory_;
  Construction::Unit& result_;
};

// Merges element and property-wise when both values are arrays or both composites; for every
// other pair the diff's value is copied, the target's unread.
class MergeValueOperation {
 public:
  MergeValueOperation(const Construction::UnitFactory& factory, MergeContext& context)
      : factory_(factory), context_(context) {}

  template <typename L, typename R>
  void Apply(const L&, const R&) {
    copy_diff_ = true;
  }
  void Apply(const View::ArrayValue& target, const View::ArrayValue& diff) {
    result_ = MergeArrays(target, diff, factory_);
  }
  void Apply(const View::CompositeValue& target, const View::CompositeValue& diff) {
    result_ = MergeComposites(target, diff, factory_, context_);
  }

  bool CopyDiff() const { return copy_diff_; }
  UnitPtr Take() { return std::move(result_); }

 private:
  const Construction::UnitFactory& factory_;
  MergeContext& context_;
  bool copy_diff_ = false;
  UnitPtr result_;
};

}  // namespace

void MergeTraits(const View::Unit& target, const View::Unit& diff, Construction::Unit& result,
                 const Construction::UnitFactory& factory, MergeContext& context) {
  SourceTraitMergeCopyRemove carried(diff.GetTraits(), factory, result, context);
  target.GetTraits().ForEach(carried);
  AddedTraitsCollector added(factory, result);
  diff.GetTraits().ForEach(added);
}

std::unique_ptr<Construction::Unit> MergeValues(const View::Unit& target, const View::Unit& diff,
                                                const Construction::UnitFactory& factory, MergeContext& context) {
  MergeValueOperation operation(factory, context);
  BinaryValueOperation::Run(operation, target, diff);
  if (operation.CopyDiff()) return CopyValue(diff, factory);
  return operation.Take();
}

}  // namespace Lyx::Util::Detail
