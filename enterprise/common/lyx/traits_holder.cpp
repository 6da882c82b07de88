// The trait collection of every in-memory unit.
#include "enterprise/common/lyx/traits_holder.h"

#include <cmath>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/common/localized_text.h"
#include "enterprise/common/lyx/detail/unit_hash.h"
#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_ordering.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"
#include "enterprise/common/lyx/value_interfaces.h"

namespace Lyx {
namespace {

using Detail::TraitSequence;

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x5cd0989439b91bd0ull;

// Below this many traits a new value that is not plain is looked for among all traits of its
// name; from then on through an index of hashes.
constexpr size_t kIndexFrom = 16;

constexpr uint32_t kDoubleIndex = IndexOf(ValueTypeIndex::kDouble);
constexpr uint32_t kLastPlainIndex = IndexOf(ValueTypeIndex::kString);

// Name order; names that point at one text (a literal and its copies) are equal without
// reading it.
int CompareNameTexts(const StaticName& a, const StaticName& b) {
  if (a.GetText() == b.GetText()) return 0;
  return CompareNames(a, b);
}

bool SameName(const StaticName& a, const StaticName& b) { return CompareNameTexts(a, b) == 0; }

// Whether `trait` comes before a trait of `name` and `value`.
bool Before(const View::Trait& trait, const StaticName& name, const View::Unit& value) {
  const int by_name = CompareNameTexts(trait.GetName(), name);
  return by_name < 0 || (by_name == 0 && Util::Less(trait.GetValue(), value));
}

// How a value sits in the order of its name's traits:
// - plain: nil, boolean, a number, blob, GUID or string without traits of its own. These are
//   totally ordered among themselves and against everything else by kind and value, so the
//   place that the search finds is the only place an equal trait can be;
// - unordered: a NaN double, which equals nothing and compares 1 with every double;
// - structured: anything else, whose comparisons may run in cycles.
enum class ValueClass { kPlain, kUnordered, kStructured };

struct KindReader {
  template <typename V>
  void Visit(const V& value) {
    Util::GetValueTypeIndexVisitor kind;
    kind.Visit(value);
    index = kind.GetIndex();
  }
  void Visit(const View::ScalarValue<double>& value) {
    index = kDoubleIndex;
    nan = std::isnan(value.Get());
  }
  uint32_t index = kNoValueTypeIndex;
  bool nan = false;
};

class AnyTrait final : public ItemProcessor<const View::Trait> {
 public:
  bool Process(const View::Trait&) override { return found = true; }
  bool found = false;
};

bool HasTraits(const View::Unit& unit) {
  const View::Traits& traits = unit.GetTraits();
  if (const TraitsHolder* held = TraitsHolder::From(traits)) return held->Count() != 0;
  AnyTrait any;
  traits.ForEach(any);
  return any.found;
}

ValueClass Classify(const View::Unit& value) {
  KindReader kind;
  View::Detail::UnitVisitorAdaptor<KindReader> reader(kind);
  value.Accept(reader);
  if (kind.nan) return ValueClass::kUnordered;
  if (kind.index > kLastPlainIndex || HasTraits(value)) return ValueClass::kStructured;
  return ValueClass::kPlain;
}

uint64_t HashTrait(const StaticName& name, const View::Unit& value) {
  return Detail::HashUnit(value) * 0x100000001b3ull ^ std::hash<std::string_view>()(name.GetView());
}

}  // namespace

struct TraitsHolder::Store {
  static void* operator new(std::size_t size) { return ::Lyx::Detail::AllocateUnitBlock(size); }
  static void operator delete(void* block, std::size_t size) noexcept { ::Lyx::Detail::FreeUnitBlock(block, size); }

  using Index = std::unordered_multimap<uint64_t, const View::Trait*>;

  // Whether a trait equal to one of `name` and `value` is here; `hash` is HashTrait's when
  // there is an index.
  bool HoldsEqual(const StaticName& name, const View::Unit& value, uint64_t hash) const {
    if (index == nullptr) {
      for (TraitSequence::Cursor c = traits.Begin(); c; c.Next()) {
        if (SameName((*c).GetName(), name) && Util::UnitsEqual((*c).GetValue(), value)) return true;
      }
      return false;
    }
    const auto [first, last] = index->equal_range(hash);
    for (auto i = first; i != last; ++i) {
      if (SameName(i->second->GetName(), name) && Util::UnitsEqual(i->second->GetValue(), value)) return true;
    }
    return false;
  }

  void MakeIndex() {
    auto made = std::make_unique<Index>();
    for (TraitSequence::Cursor c = traits.Begin(); c; c.Next()) {
      const View::Trait& trait = *c;
      if (Classify(trait.GetValue()) != ValueClass::kStructured) continue;
      made->emplace(HashTrait(trait.GetName(), trait.GetValue()), &trait);
    }
    index = std::move(made);
  }

  TraitSequence traits;
  // The traits whose value is structured, by HashTrait; made once the collection has
  // kIndexFrom traits, kept up to date from then on.
  std::unique_ptr<Index> index;
};

void TraitsHolder::StoreDeleter::operator()(Store* store) const noexcept { delete store; }

TraitsHolder::~TraitsHolder() = default;

size_t TraitsHolder::Count() const { return store_ != nullptr ? store_->traits.Size() : 0; }

Detail::TraitSequence::Cursor TraitsHolder::Begin() const {
  return store_ != nullptr ? store_->traits.Begin() : TraitSequence::Cursor();
}

void TraitsHolder::ForEach(ItemProcessor<const View::Trait>& processor) const {
  if (store_ == nullptr) return;
  for (TraitSequence::Cursor c = store_->traits.Begin(); c; c.Next()) {
    if (processor.Process(*c)) return;
  }
}

void TraitsHolder::ForEachNamed(const StaticName& name, ItemProcessor<const View::Trait>& processor) const {
  if (store_ == nullptr) return;
  const TraitSequence& traits = store_->traits;
  const TraitSequence::Place first =
      traits.Find([&](const View::Trait& trait) { return CompareNameTexts(trait.GetName(), name) < 0; });
  for (TraitSequence::Cursor c = traits.At(first); c && SameName((*c).GetName(), name); c.Next()) {
    if (processor.Process(*c)) return;
  }
}

void TraitsHolder::Add(std::unique_ptr<View::Trait> trait) {
  if (store_ == nullptr) store_.reset(new Store());
  if (trait == nullptr) {
    throw ModuleError(Detail::MakeObjectModelError(kErrorNullItem,
                                                   Common::LookupLocalizedText(Common::Texts::kLyxNullItem),
                                                   COMMON_ERROR_LOCATION_AT(kFileConstant, "Add", 109)));
  }
  TraitSequence& traits = store_->traits;
  const StaticName& name = trait->GetName();
  const View::Unit& value = trait->GetValue();
  const ValueClass value_class = Classify(value);

  // Traits copied from another collection arrive in order: after the last one, no search. The
  // first trait goes at the end too.
  const View::Trait* last = traits.Last();
  const bool after_last = last == nullptr || Before(*last, name, value);
  TraitSequence::Place place;
  if (after_last) {
    place = traits.End();
  } else if (value_class == ValueClass::kUnordered) {
    // After every value of its name of a kind up to double, so the numbers stay sorted.
    place = traits.Find([&](const View::Trait& t) {
      const int by_name = CompareNameTexts(t.GetName(), name);
      return by_name < 0 || (by_name == 0 && Util::GetValueTypeIndex(t.GetValue()) <= kDoubleIndex);
    });
  } else {
    place = traits.Find([&](const View::Trait& t) { return Before(t, name, value); });
  }

  uint64_t hash = 0;
  switch (value_class) {
    case ValueClass::kPlain:
      // Everything before the last trait is before this one too.
      if (!after_last) {
        const TraitSequence::Cursor at = traits.At(place);
        if (at && SameName((*at).GetName(), name) && Util::UnitsEqual((*at).GetValue(), value)) return;
      }
      break;
    case ValueClass::kUnordered:
      break;  // equal to nothing
    case ValueClass::kStructured:
      if (store_->index == nullptr && traits.Size() >= kIndexFrom) store_->MakeIndex();
      if (store_->index != nullptr) hash = HashTrait(name, value);
      if (store_->HoldsEqual(name, value, hash)) return;  // `trait` is deleted
      break;
  }

  if (value_class != ValueClass::kStructured || store_->index == nullptr) {
    traits.Insert(place, std::move(trait));
    return;
  }
  const auto entry = store_->index->emplace(hash, trait.get());
  try {
    traits.Insert(place, std::move(trait));
  } catch (...) {
    store_->index->erase(entry);
    throw;
  }
}

uint32_t TraitsHolder::Remove(const StaticName& name) {
  if (store_ == nullptr || store_->traits.Size() == 0) return 0;
  if (store_->index != nullptr) {
    std::erase_if(*store_->index, [&](const auto& entry) { return SameName(entry.second->GetName(), name); });
  }
  TraitSequence& traits = store_->traits;
  const TraitSequence::Place first =
      traits.Find([&](const View::Trait& trait) { return CompareNameTexts(trait.GetName(), name) < 0; });
  const size_t removed =
      traits.RemoveWhile(first, [&](const View::Trait& trait) { return SameName(trait.GetName(), name); });
  return static_cast<uint32_t>(removed);
}

}  // namespace Lyx
