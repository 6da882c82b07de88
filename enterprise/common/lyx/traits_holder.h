// The trait collection of every in-memory unit: traits in order of name, then value, with no
// two equal ones.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeinfo>

#include "enterprise/common/lyx/detail/trait_sequence.h"
#include "enterprise/common/lyx/traits.h"

namespace Lyx {

// Names are ordered by their texts byte by byte; traits of one name by Lyx::Util::Less of their
// values. A unit without traits allocates nothing for them, and one with up to two keeps them
// inside the collection; the third moves them to a block of their own. Adding a trait costs
// O(log n) comparisons wherever it goes; a value that is not plain (see below) is also hashed
// once.
//
// That order is not a strict weak order for every value: a NaN double compares 1 both ways
// with every double, and composites, errors, arrays and values with traits of their own can
// compare in cycles. Whatever the order answers, the collection
// - never holds two equal traits (same name, Lyx::Util::UnitsEqual values) and keeps every
//   unequal one it is given;
// - keeps plain values (nil, boolean, numbers, blobs, GUIDs and strings without traits of
//   their own) sorted among their name's values, a NaN after the name's numbers;
// - puts other values where the search by Less finds a place, which is among the values they
//   are level with by kind and plain value; an equal trait is looked for among all of the
//   name's, not at that place (one by one in a small collection, else by a structural hash).
class TraitsHolder final : public Construction::Traits {
 public:
  TraitsHolder() = default;
  // Deletes every trait.
  ~TraitsHolder() override;

  void ForEach(ItemProcessor<const View::Trait>& processor) const override;
  void ForEachNamed(const StaticName& name, ItemProcessor<const View::Trait>& processor) const override;
  // Throws Lyx::ModuleError 0xfa000b for a null trait, and std::bad_alloc, with nothing
  // changed.
  void Add(std::unique_ptr<View::Trait> trait) override;
  uint32_t Remove(const StaticName& name) override;

  // `traits` as this collection when it is one, else null; cheaper than a dynamic cast, since
  // the class is final.
  static const TraitsHolder* From(const View::Traits& traits) {
    return typeid(traits) == typeid(TraitsHolder) ? static_cast<const TraitsHolder*>(&traits) : nullptr;
  }
  size_t Count() const {
    const uintptr_t bits = Bits();
    if ((bits & kBlockBits) == 0) return InlineCount();
    if ((bits & kFlatBit) != 0) return reinterpret_cast<const FlatHead*>(bits & ~kBlockBits)->size;
    return StoreCount();
  }
  // A walk over the traits in order, for code that goes through two collections side by side:
  //   for (auto c = traits.Begin(); c; c.Next()) Use(*c);
  Detail::TraitSequence::Cursor Begin() const {
    const uintptr_t bits = Bits();
    if ((bits & kBlockBits) == 0) return Detail::TraitSequence::Cursor::Over(inline_, InlineCount());
    if ((bits & kFlatBit) != 0) {
      const auto* head = reinterpret_cast<const FlatHead*>(bits & ~kBlockBits);
      return Detail::TraitSequence::Cursor::Over(reinterpret_cast<const Detail::TraitSequence::TraitPtr*>(head + 1),
                                                 head->size);
    }
    return StoreBegin();
  }

 private:
  using TraitPtr = Detail::TraitSequence::TraitPtr;
  // Up to this many traits are one block: a FlatHead, then the traits in order.
  static constexpr uint32_t kFlatCapacity = 16;
  // The tag of inline_[0] when it holds the address of a flat block or of a store instead of
  // a trait (whose address has its low bits clear).
  static constexpr uintptr_t kFlatBit = 1;
  static constexpr uintptr_t kStoreBit = 2;
  static constexpr uintptr_t kBlockBits = kFlatBit | kStoreBit;
  struct FlatHead {
    uint32_t size = 0;
    uint32_t capacity = 0;
  };
  struct Store;
  class Inline;
  class Flat;

  uintptr_t Bits() const { return reinterpret_cast<uintptr_t>(inline_[0].get()); }
  // Points inline_[0] at a tagged block; it holds no trait (null, moved from, or a block whose
  // traits have moved on).
  void SetBlock(uintptr_t bits) {
    (void)inline_[0].release();
    inline_[0].reset(reinterpret_cast<View::Trait*>(bits));
  }
  size_t InlineCount() const { return (inline_[0] != nullptr ? 1 : 0) + (inline_[1] != nullptr ? 1 : 0); }
  size_t StoreCount() const;
  Detail::TraitSequence::Cursor StoreBegin() const;
  Store* GetStore() const { return reinterpret_cast<Store*>(Bits() & ~kBlockBits); }
  // Moves the inline traits into a new flat block; throws std::bad_alloc with nothing changed.
  void MoveToFlat();
  // Moves the flat block's traits into a new store; throws std::bad_alloc with nothing changed.
  void MoveToStore();
  // Add's work on the inline traits or the flat block (`store` null) or the store's sequence.
  template <typename Sequence>
  void AddIn(Sequence& traits, Store* store, std::unique_ptr<View::Trait> trait);

  // While there have never been more than two traits, the traits in order (the first null
  // when there is none, the second when there is one). From then on inline_[0] holds the
  // address of a flat block with kFlatBit set while there have never been more than
  // kFlatCapacity, else that of a store with kStoreBit set, and inline_[1] is null.
  TraitPtr inline_[2];
};

}  // namespace Lyx
