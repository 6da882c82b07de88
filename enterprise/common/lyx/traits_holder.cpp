// The trait collection of every in-memory unit.
#include "enterprise/common/lyx/traits_holder.h"

#include <utility>

#include "core/common/localized_text.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit_ordering.h"

namespace Lyx {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x5cd0989439b91bd0ull;

// Name order; names that point at one text (a literal and its copies) are equal without
// reading it.
int CompareNameTexts(const StaticName& a, const StaticName& b) {
  if (a.GetText() == b.GetText()) return 0;
  return CompareNames(a, b);
}

// The first index in [first, last) for which `before(index)` is false, assuming the indexes
// for which it is true come first. Each step halves the range, so the search ends whatever
// `before` answers.
template <typename Before>
size_t PartitionPoint(size_t first, size_t last, Before before) {
  while (first < last) {
    const size_t middle = first + (last - first) / 2;
    if (before(middle)) {
      first = middle + 1;
    } else {
      last = middle;
    }
  }
  return first;
}

}  // namespace

TraitsHolder::Run TraitsHolder::FindNamed(const StaticName& name) const {
  const TraitList& traits = store_->traits;
  const size_t first =
      PartitionPoint(0, traits.size(), [&](size_t i) { return CompareNameTexts(traits[i]->GetName(), name) < 0; });
  const size_t last = PartitionPoint(first, traits.size(),
                                     [&](size_t i) { return CompareNameTexts(traits[i]->GetName(), name) == 0; });
  return {first, last};
}

void TraitsHolder::ForEach(ItemProcessor<const View::Trait>& processor) const {
  if (store_ == nullptr) return;
  for (const std::unique_ptr<View::Trait>& trait : store_->traits) {
    if (processor.Process(*trait)) return;
  }
}

void TraitsHolder::ForEachNamed(const StaticName& name, ItemProcessor<const View::Trait>& processor) const {
  if (store_ == nullptr) return;
  const Run run = FindNamed(name);
  for (size_t i = run.first; i < run.last; ++i) {
    if (processor.Process(*store_->traits[i])) return;
  }
}

void TraitsHolder::Add(std::unique_ptr<View::Trait> trait) {
  if (store_ == nullptr) store_ = std::make_unique<Store>();
  if (trait == nullptr) {
    throw ModuleError(Detail::MakeObjectModelError(kErrorNullItem,
                                                   Common::LookupLocalizedText(Common::Texts::kLyxNullItem),
                                                   COMMON_ERROR_LOCATION_AT(kFileConstant, "Add", 109)));
  }
  TraitList& traits = store_->traits;
  const View::Unit& value = trait->GetValue();

  // While every value has been ordered against its neighbours, each name's traits are sorted.
  // Traits copied from another collection then arrive in order: append without a search.
  if (!store_->partially_ordered && !traits.empty()) {
    const View::Trait& last = *traits.back();
    const int by_name = CompareNameTexts(last.GetName(), trait->GetName());
    if (by_name < 0 || (by_name == 0 && Util::Less(last.GetValue(), value))) {
      traits.push_back(std::move(trait));
      return;
    }
  }

  // The place is the first trait of the name whose value is not less than the new one. In a
  // sorted run only a trait there can be equal (it compares 0); any other answer than -1 or 0
  // means the new value is unordered against it, and the run can no longer be trusted to be
  // sorted.
  const Run run = FindNamed(trait->GetName());
  const size_t at =
      PartitionPoint(run.first, run.last, [&](size_t i) { return Util::Less(traits[i]->GetValue(), value); });
  if (!store_->partially_ordered && at < run.last) {
    const int order = Util::Compare(value, traits[at]->GetValue());
    if (order == 0) return;  // an equal trait is there: `trait` is deleted
    if (order != -1) store_->partially_ordered = true;
  }
  if (store_->partially_ordered) {
    for (size_t i = run.first; i < run.last; ++i) {
      if (Util::Compare(value, traits[i]->GetValue()) == 0) return;  // `trait` is deleted
    }
  }
  traits.insert(traits.begin() + static_cast<std::ptrdiff_t>(at), std::move(trait));
}

uint32_t TraitsHolder::Remove(const StaticName& name) {
  if (store_ == nullptr || store_->traits.empty()) return 0;
  const Run run = FindNamed(name);
  TraitList& traits = store_->traits;
  traits.erase(traits.begin() + static_cast<std::ptrdiff_t>(run.first),
               traits.begin() + static_cast<std::ptrdiff_t>(run.last));
  // With no trait left nothing is out of order.
  if (traits.empty()) store_->partially_ordered = false;
  return static_cast<uint32_t>(run.last - run.first);
}

}  // namespace Lyx
