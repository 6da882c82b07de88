// Applying a diff to a unit tree: the entry, its error wrapper and the dispatch on the markers of
// one diff node.
#include "enterprise/common/lyx/merge.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/localized_text.h"
#include "core/common/placeholders.h"
#include "core/common/string.h"
#include "enterprise/common/lyx/detail/diff_markers.h"
#include "enterprise/common/lyx/detail/merge_steps.h"
#include "enterprise/common/lyx/format_message.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/types_mismatch.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_diff.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx::Util {
namespace {

using UnitPtr = std::unique_ptr<Construction::Unit>;
using ::Lyx::Detail::kFixedTraitedFullCopyName;
using ::Lyx::Detail::kFullElementCopyName;
using ::Lyx::Detail::kPackedDiffName;
using ::Lyx::Detail::kTraitsOnlyDiffName;

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x11a8687b9e15e3caull;

// The most bytes of each printout that the merge-failed text carries; a longer one is cut.
constexpr size_t kMaxPrintedBytes = 4096;

// The steps as a dotted path; a trait's step is its name in brackets.
Common::String PathText(const std::vector<Detail::MergeStep>& path) {
  std::string text;
  for (const Detail::MergeStep& step : path) {
    if (!text.empty()) text += '.';
    if (step.trait) text += '[';
    text += step.name->GetView();
    if (step.trait) text += ']';
  }
  return Common::MakeU16String(text.c_str());
}

UnitPtr MergeImpl(const View::Unit& target, const View::Unit& diff, const Construction::UnitFactory& factory) {
  Detail::MergeContext context;
  try {
    return Detail::InternalMerge(target, diff, factory, true, context);
  } catch (const Common::Error& caught) {
    // Both printouts are made only here, once the merge has failed; a failure below the root
    // names the path to its node once.
    const Common::String unit_text = ToString(target, kMaxPrintedBytes);
    const Common::String diff_text = ToString(diff, kMaxPrintedBytes);
    const Common::String text =
        context.path.empty()
            ? FormatMessage(Common::LookupLocalizedText(Common::Texts::kLyxMergeFailed), unit_text, diff_text)
            : Common::SubstitutePlaceholders(Common::LookupLocalizedText(Common::Texts::kLyxMergeFailedAt),
                                             {unit_text, diff_text, PathText(context.path)});
    Common::Error failure = ::Lyx::Detail::MakeObjectModelError(
        kErrorNotApplicable, text.c_str(), COMMON_ERROR_LOCATION_AT(kFileConstant, "MergeImpl", 90));
    failure.SetReason(caught);
    throw ModuleError(failure);
  }
}

}  // namespace

std::unique_ptr<Construction::Unit> Merge(const View::Unit& target, const View::Unit& diff,
                                          const Construction::UnitFactory& factory) {
  return MergeImpl(target, diff, factory);
}

namespace Detail {

std::unique_ptr<Construction::Unit> InternalMerge(const View::Unit& target, const View::Unit& diff,
                                                  const Construction::UnitFactory& factory, bool packed_required,
                                                  MergeContext& context) {
  // The root is level 1; each step is one level further down.
  if (context.path.size() >= kMaxDiffMergeNesting) {
    const Common::String limit = Common::MakeU16String(std::to_string(kMaxDiffMergeNesting).c_str());
    const Common::String text =
        FormatMessage(Common::LookupLocalizedText(Common::Texts::kLyxNestingTooDeep), limit, Common::String());
    throw ModuleError(::Lyx::Detail::MakeObjectModelError(
        kErrorNotApplicable, text.c_str(), COMMON_ERROR_LOCATION_AT(kFileConstant, "InternalMerge", 61)));
  }
  // The first marker that applies decides, in this order.
  if (packed_required && !HasTrait(diff, kPackedDiffName)) {
    throw ModuleError(MakeMalformedDiffError(COMMON_ERROR_LOCATION_AT(kFileConstant, "InternalMerge", 39)));
  }
  if (IsEmptyDiff(diff)) return CopyWhole(target, factory);
  if (HasTrait(diff, kFullElementCopyName)) {
    UnitPtr result = CopyWhole(diff, factory);
    RemoveTrait(*result, kPackedDiffName);
    RemoveTrait(*result, kFullElementCopyName);
    if (HasTrait(*result, kFixedTraitedFullCopyName)) {
      // The node's traits are the new unit's traits in full.
      RemoveTrait(*result, kFixedTraitedFullCopyName);
      return result;
    }
    ApplyTraits(target, *result, factory);
    return result;
  }
  UnitPtr result;
  if (HasTrait(diff, kTraitsOnlyDiffName)) {
    result = CopyValue(target, factory);
  } else {
    result = MergeValues(target, diff, factory, context);
  }
  if (result == nullptr) throw ModuleError(MakeTypeMismatchError());  // a side without a value
  MergeTraits(target, diff, *result, factory, context);
  return result;
}

std::unique_ptr<Construction::Unit> NestedMerge(const View::Unit& target, const View::Unit& diff,
                                                const Construction::UnitFactory& factory, MergeStep step,
                                                MergeContext& context) {
  context.path.push_back(step);
  UnitPtr result = InternalMerge(target, diff, factory, false, context);
  context.path.pop_back();  // left in place by a failure, so that the path names its node
  return result;
}

std::unique_ptr<Construction::Unit> CopyWhole(const View::Unit& source, const Construction::UnitFactory& factory) {
  UnitPtr copy = Copy(source, factory);
  if (copy == nullptr) throw ModuleError(MakeTypeMismatchError());
  return copy;
}

Common::Error MakeMalformedDiffError(const Common::ErrorLocation& location) noexcept {
  return ::Lyx::Detail::MakeObjectModelError(kErrorNotApplicable,
                                             Common::LookupLocalizedText(Common::Texts::kLyxMalformedDiff), location);
}

}  // namespace Detail
}  // namespace Lyx::Util
