// The merge of arrays element-wise and of composites property-wise.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "enterprise/common/lyx/arithmetic.h"
#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/array_value_holder.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/detail/composite_cast.h"
#include "enterprise/common/lyx/detail/diff_markers.h"
#include "enterprise/common/lyx/detail/merge_steps.h"
#include "enterprise/common/lyx/detail/unit_hash.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/kind_checks.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/sieve_traits.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_factory.h"

namespace Lyx::Util::Detail {
namespace {

using UnitPtr = std::unique_ptr<Construction::Unit>;
using ::Lyx::Detail::kAddedName;
using ::Lyx::Detail::kAddOrUpdateName;
using ::Lyx::Detail::kBitwiseAndStateName;
using ::Lyx::Detail::kBitwiseOrStateName;
using ::Lyx::Detail::kDecrementStateName;
using ::Lyx::Detail::kIncrementStateName;
using ::Lyx::Detail::kRemovedName;
using ::Lyx::Detail::kStateDeclarationName;

// A whole copy of the unit without its own traits of one name.
UnitPtr CopyWithout(const View::Unit& unit, const StaticName& name, const Construction::UnitFactory& factory) {
  const View::ExcludeTraitUnit view(unit, name);
  return CopyWhole(view, factory);
}

// First pass over the diff's elements: "Removed" ones (without the marker) to the removed list,
// "Added" ones (without the marker) to the result; the rest are ignored.
class DiffArrayProcessor final : public ItemProcessor<const View::Unit> {
 public:
  DiffArrayProcessor(Construction::ArrayValue& result, const Construction::UnitFactory& factory,
                     std::vector<UnitPtr>& removed)
      : result_(result), factory_(factory), removed_(removed) {}

  bool Process(const View::Unit& element) override {
    if (HasTrait(element, kRemovedName)) {
      removed_.push_back(CopyWithout(element, kRemovedName, factory_));
    } else if (HasTrait(element, kAddedName)) {
      result_.PushBack(CopyWithout(element, kAddedName, factory_));
    }
    return false;
  }

 private:
  Construction::ArrayValue& result_;
  const Construction::UnitFactory& factory_;
  std::vector<UnitPtr>& removed_;
};

// The removed elements by the hash of their values: an element is looked up among those of its
// hash only. Removed elements whose values equal no other unit are left out.
class RemovedValues {
 public:
  explicit RemovedValues(const std::vector<UnitPtr>& removed) {
    entries_.reserve(removed.size());
    for (const UnitPtr& unit : removed) {
      if (const std::optional<uint64_t> hash = ::Lyx::Detail::HashMatchableValue(*unit)) {
        entries_.push_back({*hash, unit.get()});
      }
    }
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.hash < b.hash; });
  }

  bool Empty() const { return entries_.empty(); }
  // True when a removed element's value equals the value of `element` (ValuesEqual).
  bool Contain(const View::Unit& element) const {
    const std::optional<uint64_t> hash = ::Lyx::Detail::HashMatchableValue(element);
    if (!hash) return false;
    auto at = std::lower_bound(entries_.begin(), entries_.end(), *hash,
                               [](const Entry& entry, uint64_t value) { return entry.hash < value; });
    for (; at != entries_.end() && at->hash == *hash; ++at) {
      if (ValuesEqual(element, *at->unit)) return true;
    }
    return false;
  }

 private:
  struct Entry {
    uint64_t hash;
    const View::Unit* unit;
  };
  std::vector<Entry> entries_;
};

// Second pass over the target's elements: copies each one whose value no removed element has.
class ResultBuilder final : public ItemProcessor<const View::Unit> {
 public:
  ResultBuilder(const RemovedValues& removed, Construction::ArrayValue& result,
                const Construction::UnitFactory& factory)
      : removed_(removed), result_(result), factory_(factory), any_removed_(!removed.Empty()) {}

  bool Process(const View::Unit& element) override {
    if (any_removed_ && removed_.Contain(element)) return false;
    result_.PushBack(CopyWhole(element, factory_));
    return false;
  }

 private:
  const RemovedValues& removed_;
  Construction::ArrayValue& result_;
  const Construction::UnitFactory& factory_;
  bool any_removed_;
};

// Applies the state marker `name`, if the diff's value carries it, to a copy of the target's
// value with the operand held by that marker's one trait; null when it does not carry it.
template <typename Operation>
UnitPtr ApplyState(const View::Unit& target, const View::Unit& diff, const StaticName& name, Operation operation,
                   const Construction::UnitFactory& factory) {
  if (!HasTrait(diff, name)) return nullptr;
  const View::Unit& operand = GetUniqueTraitByName(diff, name);
  UnitPtr result = CopyWhole(target, factory);
  operation(*result, operand);
  return result;
}

// The value set under a name that both composites have; null leaves the name out.
UnitPtr ResolveDiffProperty(const View::Unit& target, const View::Unit& diff, const Construction::UnitFactory& factory,
                            MergeContext& context) {
  if (HasTrait(diff, kRemovedName)) return nullptr;
  // An "Added" value is merged like "AddOrUpdate" here; the second pass then replaces it.
  if (HasTrait(diff, kAddOrUpdateName) || HasTrait(diff, kAddedName)) {
    const View::ExcludeTraitUnit view(diff, kAddOrUpdateName);
    return InternalMerge(target, view, factory, false, context);
  }
  if (HasTrait(diff, kStateDeclarationName)) return CopyWithout(diff, kStateDeclarationName, factory);
  if (UnitPtr r = ApplyState(target, diff, kIncrementStateName, Increment, factory)) return r;
  if (UnitPtr r = ApplyState(target, diff, kDecrementStateName, Decrement, factory)) return r;
  if (UnitPtr r = ApplyState(target, diff, kBitwiseAndStateName, BitwiseAnd, factory)) return r;
  if (UnitPtr r = ApplyState(target, diff, kBitwiseOrStateName, BitwiseOr, factory)) return r;
  return InternalMerge(target, diff, factory, false, context);
}

// First pass over the target's properties: kept whole, merged with the diff's property of the
// same name, or left out.
class OriginalPropertyProcessor final : public ItemProcessor<const View::Property> {
 public:
  OriginalPropertyProcessor(Construction::CompositeValue& result, const View::CompositeValue& diff,
                            const Construction::UnitFactory& factory, MergeContext& context)
      : result_(result), diff_(diff), factory_(factory), context_(context) {}

  bool Process(const View::Property& property) override {
    const View::Property* diff_property = FindProperty(diff_, property.GetName());
    UnitPtr value;
    if (diff_property == nullptr) {
      value = CopyWhole(property.GetValue(), factory_);
    } else {
      context_.path.push_back({&property.GetName(), false});
      value = ResolveDiffProperty(property.GetValue(), diff_property->GetValue(), factory_, context_);
      context_.path.pop_back();  // left in place by a failure, so that the path names its property
    }
    if (value != nullptr) result_.Set(factory_.CreateProperty(property.GetName(), std::move(value)));
    return false;
  }

 private:
  Construction::CompositeValue& result_;
  const View::CompositeValue& diff_;
  const Construction::UnitFactory& factory_;
  MergeContext& context_;
};

// A whole copy of the diff's value with every trait of the given names removed at every depth.
UnitPtr CopyWithoutAnywhere(const View::Unit& diff, const StaticName& first, const StaticName& second,
                            const Construction::UnitFactory& factory) {
  UnitPtr copy = CopyWhole(diff, factory);
  RemoveTraitEverywhere(*copy, first);
  RemoveTraitEverywhere(*copy, second);
  return copy;
}

// The value set under a name of the diff: its "Added" value always, otherwise only where the
// first pass set nothing; null sets nothing.
UnitPtr ResolveAddedProperty(const Construction::CompositeValue& result, const View::Property& property,
                             const Construction::UnitFactory& factory) {
  const View::Unit& diff = property.GetValue();
  if (HasTrait(diff, kAddedName)) return CopyWithout(diff, kAddedName, factory);
  if (HasProperty(result, property.GetName())) return nullptr;
  if (HasTrait(diff, kAddOrUpdateName)) return CopyWithout(diff, kAddOrUpdateName, factory);
  if (HasTraitAnywhere(diff, kStateDeclarationName)) {
    return CopyWithoutAnywhere(diff, kStateDeclarationName, kStateDeclarationName, factory);
  }
  // The operand of an arithmetic marker is not applied: the diff's value is the new value.
  if (HasTraitAnywhere(diff, kIncrementStateName) || HasTraitAnywhere(diff, kDecrementStateName)) {
    return CopyWithoutAnywhere(diff, kIncrementStateName, kDecrementStateName, factory);
  }
  if (HasTraitAnywhere(diff, kBitwiseAndStateName) || HasTraitAnywhere(diff, kBitwiseOrStateName)) {
    return CopyWithoutAnywhere(diff, kBitwiseAndStateName, kBitwiseOrStateName, factory);
  }
  if (IsArray(diff)) {
    // The diff's "Added" elements without their marker, with every trait of the diff's unit.
    const UnitPtr empty = factory.CreateArray();
    UnitPtr added = MergeArrays(GetArrayValue(*empty), GetArrayValue(diff), factory);
    ApplyTraits(diff, *added, factory);
    return added;
  }
  return nullptr;  // a property without a marker for a name the target lacks
}

// Second pass over the diff's properties.
class DiffAddedPropertyProcessor final : public ItemProcessor<const View::Property> {
 public:
  DiffAddedPropertyProcessor(Construction::CompositeValue& result, const Construction::UnitFactory& factory,
                             MergeContext& context)
      : result_(result), factory_(factory), context_(context) {}

  bool Process(const View::Property& property) override {
    context_.path.push_back({&property.GetName(), false});
    UnitPtr value = ResolveAddedProperty(result_, property, factory_);
    context_.path.pop_back();
    if (value != nullptr) result_.Set(factory_.CreateProperty(property.GetName(), std::move(value)));
    return false;
  }

 private:
  Construction::CompositeValue& result_;
  const Construction::UnitFactory& factory_;
  MergeContext& context_;
};

}  // namespace

std::unique_ptr<Construction::Unit> MergeArrays(const View::ArrayValue& target, const View::ArrayValue& diff,
                                                const Construction::UnitFactory& factory) {
  UnitPtr result = factory.CreateArray();
  Construction::ArrayValue& elements = GetArrayValue(*result);
  std::vector<UnitPtr> removed;
  DiffArrayProcessor first(elements, factory, removed);
  diff.ForEach(first);
  if (ArrayValueHolder* held = ArrayValueHolder::From(elements)) held->Reserve(held->Size() + target.Size());
  const RemovedValues removed_values(removed);
  ResultBuilder second(removed_values, elements, factory);
  target.ForEach(second);
  return result;
}

std::unique_ptr<Construction::Unit> MergeComposites(const View::CompositeValue& target,
                                                    const View::CompositeValue& diff,
                                                    const Construction::UnitFactory& factory, MergeContext& context) {
  UnitPtr result = factory.CreateComposite();
  Construction::CompositeValue& properties = ::Lyx::Detail::RequireComposite(*result);
  OriginalPropertyProcessor first(properties, diff, factory, context);
  target.ForEach(first);
  DiffAddedPropertyProcessor second(properties, factory, context);
  diff.ForEach(second);
  return result;
}

}  // namespace Lyx::Util::Detail
