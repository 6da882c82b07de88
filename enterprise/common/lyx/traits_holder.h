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
// values. A unit without traits allocates nothing for them. Adding a trait costs O(log n)
// comparisons wherever it goes; a value that is not plain (see below) is also hashed once.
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
  size_t Count() const;
  // A walk over the traits in order, for code that goes through two collections side by side:
  //   for (auto c = traits.Begin(); c; c.Next()) Use(*c);
  Detail::TraitSequence::Cursor Begin() const;

 private:
  struct Store;
  struct StoreDeleter {
    void operator()(Store* store) const noexcept;
  };
  // Null until the first Add.
  std::unique_ptr<Store, StoreDeleter> store_;
};

}  // namespace Lyx
