// The trait collection of every in-memory unit.
#include "enterprise/common/lyx/traits_holder.h"

#include <cmath>
#include <new>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/common/localized_text.h"
#include "enterprise/common/lyx/detail/unit_hash.h"
#include "enterprise/common/lyx/detail/unit_release.h"
#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/object.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_ordering.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"
#include "enterprise/common/lyx/value_holder.h"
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
  if (const uint32_t tag = value.InMemoryTag(); tag != 0) {
    // An in-memory unit: its kind from the tag, its traits always a TraitsHolder.
    if (tag == Detail::InMemoryTag(ValueTypeIndex::kDouble) &&
        std::isnan(static_cast<const Object<ScalarValueHolder<double>>&>(value).GetValue().Get())) {
      return ValueClass::kUnordered;
    }
    if (tag - 1 > kLastPlainIndex || static_cast<const TraitsHolder&>(value.GetTraits()).Count() != 0) {
      return ValueClass::kStructured;
    }
    return ValueClass::kPlain;
  }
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

// Whether a trait equal to one of `name` and `value` is among those from `c` on.
bool HoldsEqualFrom(TraitSequence::Cursor c, const StaticName& name, const View::Unit& value) {
  for (; c; c.Next()) {
    if (SameName((*c).GetName(), name) && Util::UnitsEqual((*c).GetValue(), value)) return true;
  }
  return false;
}

}  // namespace

struct TraitsHolder::Store {
  static void* operator new(std::size_t size) { return ::Lyx::Detail::AllocateUnitBlock(size); }
  static void operator delete(void* block, std::size_t size) noexcept { ::Lyx::Detail::FreeUnitBlock(block, size); }

  using Index = std::unordered_multimap<uint64_t, const View::Trait*>;

  // Whether a trait equal to one of `name` and `value` is here; `hash` is HashTrait's when
  // there is an index.
  bool HoldsEqual(const StaticName& name, const View::Unit& value, uint64_t hash) const {
    if (index == nullptr) return HoldsEqualFrom(traits.Begin(), name, value);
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

// The traits of a collection that never held more than two, inside it. Offers the operations of
// TraitSequence that Add uses, with places as indexes; Insert only while there is room.
class TraitsHolder::Inline {
 public:
  using Place = size_t;

  explicit Inline(TraitsHolder& holder) : items_(holder.inline_) {}

  // Deletes every trait, each through the loop of unit releases.
  static void Destroy(TraitPtr* items) noexcept {
    ::Lyx::Detail::Release(items[0]);
    ::Lyx::Detail::Release(items[1]);
  }

  size_t Size() const { return (items_[0] != nullptr ? 1 : 0) + (items_[1] != nullptr ? 1 : 0); }
  TraitSequence::Cursor Begin() const { return TraitSequence::Cursor::Over(items_, Size()); }
  const View::Trait* Last() const { return items_[1] != nullptr ? items_[1].get() : items_[0].get(); }
  Place Find(Detail::TraitTest before) const {
    if (items_[0] == nullptr || !before(*items_[0])) return 0;
    return items_[1] == nullptr || !before(*items_[1]) ? 1 : 2;
  }
  Place End() const { return Size(); }
  TraitSequence::Cursor At(Place place) const { return TraitSequence::Cursor::Over(items_ + place, Size() - place); }

  // Never throws; there is room for `trait`.
  void Insert(Place place, TraitPtr trait) {
    if (place == 0) items_[1] = std::move(items_[0]);
    items_[place] = std::move(trait);
  }

  size_t RemoveWhile(Place place, Detail::TraitTest same) {
    const size_t size = Size();
    size_t end = place;
    while (end < size && same(*items_[end])) ++end;
    const size_t removed = end - place;
    if (removed == 0) return 0;
    for (size_t i = end; i < size; ++i) items_[i - removed] = std::move(items_[i]);
    for (size_t i = size - removed; i < size; ++i) items_[i] = nullptr;
    return removed;
  }

 private:
  TraitPtr* items_;
};

// The traits of a collection that never held more than kFlatCapacity: one block of a FlatHead
// and the trait pointers in order, grown by moving to a block twice the size. Offers the
// operations of TraitSequence that Add uses, with places as indexes; never holds an index of
// hashes (it stays below kIndexFrom traits).
class TraitsHolder::Flat {
 public:
  using TraitPtr = TraitSequence::TraitPtr;
  using Place = size_t;
  static_assert(sizeof(FlatHead) % alignof(TraitPtr) == 0, "the traits follow the head aligned");
  static_assert(kFlatCapacity <= kIndexFrom, "no Add on a flat block would make an index");

  // `holder`, which holds a flat block.
  explicit Flat(TraitsHolder& holder) : holder_(holder) {}

  // A new empty block with room for `capacity` traits, tagged; throws std::bad_alloc.
  static uintptr_t Make(uint32_t capacity) {
    void* block = ::Lyx::Detail::AllocateUnitBlock(Bytes(capacity));
    FlatHead* head = new (block) FlatHead();
    head->capacity = capacity;
    return reinterpret_cast<uintptr_t>(head) | kFlatBit;
  }
  // Deletes every trait and the block.
  static void Destroy(uintptr_t bits) noexcept {
    FlatHead* head = HeadOf(bits);
    TraitPtr* items = ItemsOf(head);
    for (uint32_t i = 0; i < head->size; ++i) {
      ::Lyx::Detail::Release(items[i]);
      items[i].~TraitPtr();
    }
    const uint32_t capacity = head->capacity;
    head->~FlatHead();
    ::Lyx::Detail::FreeUnitBlock(head, Bytes(capacity));
  }
  static FlatHead* HeadOf(uintptr_t bits) { return reinterpret_cast<FlatHead*>(bits & ~kFlatBit); }
  static TraitPtr* ItemsOf(FlatHead* head) { return reinterpret_cast<TraitPtr*>(head + 1); }

  size_t Size() const { return Head()->size; }
  TraitSequence::Cursor Begin() const { return TraitSequence::Cursor::Over(Items(), Size()); }
  const View::Trait* Last() const { return Size() != 0 ? Items()[Size() - 1].get() : nullptr; }
  Place Find(Detail::TraitTest before) const {
    size_t first = 0;
    size_t last = Size();
    const TraitPtr* items = Items();
    while (first < last) {
      const size_t middle = first + (last - first) / 2;
      if (before(*items[middle])) {
        first = middle + 1;
      } else {
        last = middle;
      }
    }
    return first;
  }
  Place End() const { return Size(); }
  TraitSequence::Cursor At(Place place) const {
    return TraitSequence::Cursor::Over(Items() + place, Size() - place);
  }

  // Throws std::bad_alloc with nothing changed; `trait` is then deleted.
  void Insert(Place place, TraitPtr trait) {
    FlatHead* head = Head();
    if (head->size == head->capacity) {
      const uintptr_t grown = Make(head->capacity * 2);
      FlatHead* to = HeadOf(grown);
      TraitPtr* from_items = ItemsOf(head);
      TraitPtr* to_items = ItemsOf(to);
      for (uint32_t i = 0; i < head->size; ++i) new (&to_items[i]) TraitPtr(std::move(from_items[i]));
      to->size = head->size;
      Destroy(holder_.Bits());  // only moved-from pointers are left there
      holder_.SetBlock(grown);
      head = to;
    }
    TraitPtr* items = ItemsOf(head);
    const size_t size = head->size;
    if (place == size) {
      new (&items[size]) TraitPtr(std::move(trait));
    } else {
      new (&items[size]) TraitPtr(std::move(items[size - 1]));
      for (size_t i = size - 1; i > place; --i) items[i] = std::move(items[i - 1]);
      items[place] = std::move(trait);
    }
    ++head->size;
  }

  size_t RemoveWhile(Place place, Detail::TraitTest same) {
    FlatHead* head = Head();
    TraitPtr* items = ItemsOf(head);
    const size_t size = head->size;
    size_t end = place;
    while (end < size && same(*items[end])) ++end;
    const size_t removed = end - place;
    if (removed == 0) return 0;
    for (size_t i = end; i < size; ++i) items[i - removed] = std::move(items[i]);
    for (size_t i = size - removed; i < size; ++i) items[i].~TraitPtr();
    head->size = static_cast<uint32_t>(size - removed);
    return removed;
  }

 private:
  static size_t Bytes(uint32_t capacity) { return sizeof(FlatHead) + capacity * sizeof(TraitPtr); }
  FlatHead* Head() const { return HeadOf(holder_.Bits()); }
  TraitPtr* Items() const { return ItemsOf(Head()); }

  TraitsHolder& holder_;
};

TraitsHolder::~TraitsHolder() {
  const uintptr_t bits = Bits();
  if ((bits & kBlockBits) == 0) {
    Inline::Destroy(inline_);
    return;
  }
  (void)inline_[0].release();
  if ((bits & kFlatBit) != 0) {
    Flat::Destroy(bits);
  } else {
    delete reinterpret_cast<Store*>(bits & ~kBlockBits);
  }
}

size_t TraitsHolder::StoreCount() const { return GetStore()->traits.Size(); }

Detail::TraitSequence::Cursor TraitsHolder::StoreBegin() const { return GetStore()->traits.Begin(); }

void TraitsHolder::ForEach(ItemProcessor<const View::Trait>& processor) const {
  for (TraitSequence::Cursor c = Begin(); c; c.Next()) {
    if (processor.Process(*c)) return;
  }
}

void TraitsHolder::ForEachNamed(const StaticName& name, ItemProcessor<const View::Trait>& processor) const {
  const uintptr_t bits = Bits();
  if (bits == 0) return;
  const auto before = [&](const View::Trait& trait) { return CompareNameTexts(trait.GetName(), name) < 0; };
  TraitSequence::Cursor c;
  if ((bits & kBlockBits) == 0) {
    const Inline traits(const_cast<TraitsHolder&>(*this));
    c = traits.At(traits.Find(before));
  } else if ((bits & kFlatBit) != 0) {
    const Flat flat(const_cast<TraitsHolder&>(*this));
    c = flat.At(flat.Find(before));
  } else {
    const TraitSequence& traits = GetStore()->traits;
    c = traits.At(traits.Find(before));
  }
  for (; c && SameName((*c).GetName(), name); c.Next()) {
    if (processor.Process(*c)) return;
  }
}

void TraitsHolder::MoveToFlat() {
  const uintptr_t bits = Flat::Make(4);
  FlatHead* head = Flat::HeadOf(bits);
  TraitPtr* items = Flat::ItemsOf(head);
  for (uint32_t i = 0; i < 2; ++i) new (&items[i]) TraitPtr(std::move(inline_[i]));
  head->size = 2;
  SetBlock(bits);
}

void TraitsHolder::MoveToStore() {
  // The store's index and sequence hold memory outside an arena.
  ::Lyx::Detail::NoteArenaOutsideMemory();
  std::unique_ptr<Store> store(new Store());
  const uintptr_t bits = Bits();
  FlatHead* head = Flat::HeadOf(bits);
  // Room for every trait in the sequence's first leaf, so moving them in cannot fail.
  store->traits.Reserve(head->size + 1);
  Flat::TraitPtr* items = Flat::ItemsOf(head);
  for (uint32_t i = 0; i < head->size; ++i) store->traits.Insert(store->traits.End(), std::move(items[i]));
  Flat::Destroy(bits);
  SetBlock(reinterpret_cast<uintptr_t>(store.release()) | kStoreBit);
}

void TraitsHolder::Add(std::unique_ptr<View::Trait> trait) {
  if (trait == nullptr) {
    throw ModuleError(Detail::MakeObjectModelError(kErrorNullItem,
                                                   Common::LookupLocalizedText(Common::Texts::kLyxNullItem),
                                                   COMMON_ERROR_LOCATION_AT(kFileConstant, "Add", 109)));
  }
  if ((Bits() & kBlockBits) == 0) {
    if (inline_[0] == nullptr) {
      // The first trait: nothing to order it against or to equal it.
      inline_[0] = std::move(trait);
      return;
    }
    if (inline_[1] == nullptr) {
      Inline traits(*this);
      AddIn(traits, nullptr, std::move(trait));
      return;
    }
    MoveToFlat();
  }
  if ((Bits() & kFlatBit) != 0) {
    if (Flat::HeadOf(Bits())->size < kFlatCapacity) {
      Flat flat(*this);
      AddIn(flat, nullptr, std::move(trait));
      return;
    }
    MoveToStore();
  }
  AddIn(GetStore()->traits, GetStore(), std::move(trait));
}

template <typename Sequence>
void TraitsHolder::AddIn(Sequence& traits, Store* store, std::unique_ptr<View::Trait> trait) {
  const StaticName& name = trait->GetName();
  const View::Unit& value = trait->GetValue();
  const ValueClass value_class = Classify(value);

  // Traits copied from another collection arrive in order: after the last one, no search. The
  // first trait goes at the end too.
  const View::Trait* last = traits.Last();
  const bool after_last = last == nullptr || Before(*last, name, value);
  typename Sequence::Place place;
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
      if (store == nullptr) {
        if (HoldsEqualFrom(traits.Begin(), name, value)) return;  // `trait` is deleted
        break;
      }
      if (store->index == nullptr && traits.Size() >= kIndexFrom) store->MakeIndex();
      if (store->index != nullptr) hash = HashTrait(name, value);
      if (store->HoldsEqual(name, value, hash)) return;  // `trait` is deleted
      break;
  }

  if (value_class != ValueClass::kStructured || store == nullptr || store->index == nullptr) {
    traits.Insert(place, std::move(trait));
    return;
  }
  const auto entry = store->index->emplace(hash, trait.get());
  try {
    traits.Insert(place, std::move(trait));
  } catch (...) {
    store->index->erase(entry);
    throw;
  }
}

uint32_t TraitsHolder::Remove(const StaticName& name) {
  const uintptr_t bits = Bits();
  if (bits == 0) return 0;
  const auto before = [&](const View::Trait& trait) { return CompareNameTexts(trait.GetName(), name) < 0; };
  const auto same = [&](const View::Trait& trait) { return SameName(trait.GetName(), name); };
  if ((bits & kBlockBits) == 0) {
    Inline traits(*this);
    return static_cast<uint32_t>(traits.RemoveWhile(traits.Find(before), same));
  }
  if ((bits & kFlatBit) != 0) {
    Flat flat(*this);
    return static_cast<uint32_t>(flat.RemoveWhile(flat.Find(before), same));
  }
  Store& store = *GetStore();
  if (store.traits.Size() == 0) return 0;
  if (store.index != nullptr) {
    std::erase_if(*store.index, [&](const auto& entry) { return SameName(entry.second->GetName(), name); });
  }
  return static_cast<uint32_t>(store.traits.RemoveWhile(store.traits.Find(before), same));
}

}  // namespace Lyx
