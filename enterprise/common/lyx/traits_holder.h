// The trait collection of every in-memory unit: traits in order of name, then value, with no
// two equal ones.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

#include "enterprise/common/lyx/traits.h"

namespace Lyx {

// Names are ordered by their texts byte by byte; traits of one name by Lyx::Util::Less of their
// values. A unit without traits allocates nothing for them.
//
// A value that is unordered against itself (a NaN double anywhere in it) makes the order of its
// name's traits partial. The searches here are our own and end for any answers of the
// comparison; such a trait is never taken for a duplicate, so every Add of one keeps it once.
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

  using TraitList = std::vector<std::unique_ptr<View::Trait>>;

  // `traits` as this collection when it is one, else null; cheaper than a dynamic cast, since
  // the class is final.
  static const TraitsHolder* From(const View::Traits& traits) {
    return typeid(traits) == typeid(TraitsHolder) ? static_cast<const TraitsHolder*>(&traits) : nullptr;
  }
  // The traits in order, for code that goes through two collections side by side.
  size_t Count() const { return traits_ != nullptr ? traits_->size() : 0; }
  const View::Trait& At(size_t index) const { return *(*traits_)[index]; }

 private:
  // The run [first, last) of traits whose name text equals `name`'s.
  struct Run {
    size_t first;
    size_t last;
  };
  Run FindNamed(const StaticName& name) const;

  // Null until the first Add.
  std::unique_ptr<TraitList> traits_;
};

}  // namespace Lyx
