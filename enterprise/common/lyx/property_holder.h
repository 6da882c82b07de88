// The in-memory property: a name and the value unit it owns.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <typeinfo>
#include <utility>

#include "enterprise/common/lyx/detail/unit_allocation.h"
#include "enterprise/common/lyx/detail/value_in_block.h"
#include "enterprise/common/lyx/object.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"

namespace Lyx {

class PropertyHolder final : public Construction::Property {
 public:
  // Copies `name` (an owned text is copied, a literal is pointed at) and takes `value` over.
  // Throws Lyx::ModuleError 0xfa000b when `value` is null.
  PropertyHolder(const StaticName& name, std::unique_ptr<Construction::Unit> value);
  // The same, taking `name` over: an owned text is moved, not copied.
  PropertyHolder(StaticName&& name, std::unique_ptr<Construction::Unit> value);
  ~PropertyHolder() override;

  // A property named `name` whose value, an Object<H> made from `args`, lives in the property's
  // own block. Throws what copying the name or making the value throws, then holding nothing.
  template <typename H, typename... A>
  static std::unique_ptr<PropertyHolder> With(const StaticName& name, A&&... args);
  // The same, named by its own copy of `text` (up to its first NUL).
  template <typename H, typename... A>
  static std::unique_ptr<PropertyHolder> WithOwnedName(std::string_view text, A&&... args);

  // Small blocks come from the per-thread caches of freed unit blocks. A property and a value in
  // one block go back together.
  static void* operator new(std::size_t size) { return ::Lyx::Detail::AllocateUnitBlock(size); }
  static void operator delete(PropertyHolder* property, std::destroying_delete_t) noexcept;
  // Only when a constructor throws.
  static void operator delete(void* block, std::size_t size) noexcept { ::Lyx::Detail::FreeUnitBlock(block, size); }

  const StaticName& GetName() const override { return name_; }
  const View::Unit& GetValue() const override { return *ValuePtr(); }
  Construction::Unit& GetValue() override { return *ValuePtr(); }

  // `property` as this class when it is one, else null; cheaper than a dynamic cast, since the
  // class is final. Its name and value are then read without a virtual call.
  static const PropertyHolder* From(const View::Property& property) {
    return typeid(property) == typeid(PropertyHolder) ? static_cast<const PropertyHolder*>(&property) : nullptr;
  }
  const StaticName& Name() const { return name_; }
  const View::Unit& Value() const { return *ValuePtr(); }

 private:
  // Where a value sharing the block starts.
  static constexpr std::size_t kValueOffset = (sizeof(StaticName) + 2 * sizeof(void*) + 15) / 16 * 16;
  struct NoValue {};
  PropertyHolder(const StaticName& name, NoValue) : name_(name) {}
  PropertyHolder(std::string_view text, NoValue) : name_(StaticName::Owning(text)) {}
  // Throws Lyx::ModuleError 0xfa000b when the value taken over is null.
  void CheckValue() const;
  Construction::Unit* ValuePtr() const { return value_.Get(); }
  bool ValueInBlock() const { return value_.InBlock(); }

  StaticName name_;
  // A block of its own, or the object at kValueOffset in this one.
  Detail::OwnedValue value_;
};

template <typename H, typename... A>
std::unique_ptr<PropertyHolder> PropertyHolder::With(const StaticName& name, A&&... args) {
  return Detail::MakeWithValue<PropertyHolder, kValueOffset, H>(
      [&name](void* block) { return ::new (block) PropertyHolder(name, NoValue{}); },
      [](PropertyHolder& property) -> Detail::OwnedValue& { return property.value_; }, std::forward<A>(args)...);
}

template <typename H, typename... A>
std::unique_ptr<PropertyHolder> PropertyHolder::WithOwnedName(std::string_view text, A&&... args) {
  return Detail::MakeWithValue<PropertyHolder, kValueOffset, H>(
      [text](void* block) { return ::new (block) PropertyHolder(text, NoValue{}); },
      [](PropertyHolder& property) -> Detail::OwnedValue& { return property.value_; }, std::forward<A>(args)...);
}

}  // namespace Lyx
