// The trait collection of every in-memory unit: traits in order of name, then value, with no
// two equal ones.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

#include "enterprise/common/lyx/detail/unit_allocation.h"
#include "enterprise/common/lyx/traits.h"

namespace Lyx {

// Names are ordered by their texts byte by byte; traits of one name by Lyx::Util::Less of their
// values. A unit without traits allocates nothing for them.
//
// A value that is unordered against itself (a NaN double anywhere in it) compares 1 both ways
// with every other value, so the order of its name's traits becomes partial. The searches here
// are our own and end whatever the comparison answers. Such a trait is never equal to another,
// so every Add of one keeps it once; and once the collection has met one, an Add looks for an
// equal trait among all traits of its name instead of at one position, so no equal trait is
// ever kept twice.
class TraitsHolder final : public Construction::Traits {
 public:
  TraitsHolder() = default;
  // Deletes every trait.
  ~TraitsHolder() override = default;

  void ForEach(ItemProcessor<const View::Trait>& processor) const override;
  void ForEachNamed(const StaticName& name, ItemProcessor<const View::Trait>& processor) const override;
  // Throws Lyx::ModuleError 0xfa000b for a null trait, with nothing changed.
  void Add(std::unique_ptr<View::Trait> trait) override;
  uint32_t Remove(const StaticName& name) override;

  using TraitList =
      std::vector<std::unique_ptr<View::Trait>, ::Lyx::Detail::UnitBlockAllocator<std::unique_ptr<View::Trait>>>;

  // `traits` as this collection when it is one, else null; cheaper than a dynamic cast, since
  // the class is final.
  static const TraitsHolder* From(const View::Traits& traits) {
    return typeid(traits) == typeid(TraitsHolder) ? static_cast<const TraitsHolder*>(&traits) : nullptr;
  }
  // The traits in order, for code that goes through two collections side by side.
  size_t Count() const { return store_ != nullptr ? store_->traits.size() : 0; }
  const View::Trait& At(size_t index) const { return *store_->traits[index]; }

 private:
  // The run [first, last) of traits whose name text equals `name`'s.
  struct Run {
    size_t first;
    size_t last;
  };
  Run FindNamed(const StaticName& name) const;

  struct Store {
    static void* operator new(std::size_t size) { return ::Lyx::Detail::AllocateUnitBlock(size); }
    static void operator delete(void* block, std::size_t size) noexcept { ::Lyx::Detail::FreeUnitBlock(block, size); }

    TraitList traits;
    // Set once a value turned out unordered against the one next to its place; the traits of
    // a name are then searched for an equal one from first to last.
    bool partially_ordered = false;
  };

  // Null until the first Add.
  std::unique_ptr<Store> store_;
};

}  // namespace Lyx
