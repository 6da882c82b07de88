// The in-memory trait: a name and the value unit it owns.
#pragma once
#include <cstddef>
#include <memory>
#include <typeinfo>

#include "enterprise/common/lyx/detail/unit_allocation.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/unit.h"

namespace Lyx {

class TraitHolder final : public View::Trait {
 public:
  // Copies `name` (an owned text is copied, a literal is pointed at) and takes `value` over.
  // Throws Lyx::ModuleError 0xfa000b when `value` is null.
  TraitHolder(const StaticName& name, std::unique_ptr<Construction::Unit> value);

  // Small blocks come from the per-thread caches of freed unit blocks.
  static void* operator new(std::size_t size) { return ::Lyx::Detail::AllocateUnitBlock(size); }
  static void operator delete(void* block, std::size_t size) noexcept { ::Lyx::Detail::FreeUnitBlock(block, size); }
  const StaticName& GetName() const override { return name_; }
  const View::Unit& GetValue() const override { return *value_; }

  // `trait` as this class when it is one, else null; cheaper than a dynamic cast, since the
  // class is final. Its name and value are then read without a virtual call.
  static const TraitHolder* From(const View::Trait& trait) {
    return typeid(trait) == typeid(TraitHolder) ? static_cast<const TraitHolder*>(&trait) : nullptr;
  }
  const StaticName& Name() const { return name_; }
  const View::Unit& Value() const { return *value_; }

 private:
  StaticName name_;
  std::unique_ptr<Construction::Unit> value_;
};

}  // namespace Lyx
