// The in-memory unit: one value holder and the unit's traits, in one allocation.
//
//   auto unit = std::make_unique<Lyx::Object<Lyx::ScalarValueHolder<int>>>(5);
//   unit->Accept(reader);  // reader.Visit(const View::ScalarValue<int>&)
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "enterprise/common/lyx/detail/unit_allocation.h"
#include "enterprise/common/lyx/traits_holder.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_visitor.h"
#include "enterprise/common/lyx/value_interfaces.h"
#include "enterprise/common/lyx/value_type_index.h"

namespace Lyx {

class NilValueHolder;
template <typename T>
class ScalarValueHolder;
template <typename T>
class ComplexValueHolder;
class ArrayValueHolder;
class CompositeValueHolder;
template <typename H>
class Object;

namespace Detail {

// The kind of the values a holder type holds.
template <typename H>
struct HolderKind;
template <>
struct HolderKind<NilValueHolder> {
  static constexpr ValueTypeIndex kValue = ValueTypeIndex::kNil;
};
template <typename T>
struct HolderKind<ScalarValueHolder<T>> {
  static constexpr ValueTypeIndex kValue = kValueTypeIndexOf<T>;
};
template <typename T>
struct HolderKind<ComplexValueHolder<T>> {
  static constexpr ValueTypeIndex kValue = kValueTypeIndexOf<T>;
};
template <>
struct HolderKind<ArrayValueHolder> {
  static constexpr ValueTypeIndex kValue = ValueTypeIndex::kArray;
};
template <>
struct HolderKind<CompositeValueHolder> {
  static constexpr ValueTypeIndex kValue = ValueTypeIndex::kComposite;
};

// The in-memory tag (View::Unit::InMemoryTag) of the units over holder type `H`.
template <typename H>
inline constexpr uint32_t kInMemoryTagOf = IndexOf(HolderKind<H>::kValue) + 1;

// The in-memory tag of kind `kind`.
constexpr uint32_t InMemoryTag(ValueTypeIndex kind) { return IndexOf(kind) + 1; }

// Marks the in-memory units that the code making an arena's tree put into the arena.
struct UnitArenaAccess {
  template <typename H>
  static void Join(Object<H>& unit) noexcept {
    unit.AddArenaBits(View::Unit::kInArena);
  }
  // The unit, already joined, is the root that owns the arena.
  template <typename H>
  static void MakeRoot(Object<H>& unit) noexcept {
    unit.AddArenaBits(View::Unit::kArenaRoot);
  }
};

}  // namespace Detail

// `H` is a value holder (NilValueHolder, ScalarValueHolder, ComplexValueHolder,
// ArrayValueHolder, CompositeValueHolder); its type fixes the unit's kind for good. Each Accept
// calls the visitor's Visit of that kind, chosen at compile time, with the holder. Deleting the
// unit deletes its traits first, then the value and every unit below it, in a loop whatever
// the depth of the tree.
template <typename H>
class Object final : public Construction::Unit {
 public:
  // Makes the holder from `args`; no traits.
  template <typename... A>
  explicit Object(A&&... args) : Construction::Unit(Detail::kInMemoryTagOf<H>), value_(std::forward<A>(args)...) {}

  // Small blocks come from the per-thread caches of freed unit blocks. The root of a tree in a
  // unit arena releases the arena with it.
  static void* operator new(std::size_t size) { return ::Lyx::Detail::AllocateUnitBlock(size); }
  static void operator delete(Object* unit, std::destroying_delete_t) noexcept {
    if ((unit->ArenaBits() & kArenaRoot) != 0) {
      ::Lyx::Detail::ReleaseUnitArena(unit, [](void* root) { static_cast<Object*>(root)->~Object(); });
      return;
    }
    if (unit->ArenaBits() != 0) ::Lyx::Detail::NoteArenaDrop(unit);
    unit->~Object();
    ::Lyx::Detail::FreeUnitBlock(unit, sizeof(Object));
  }
  // Only when a constructor throws.
  static void operator delete(void* block, std::size_t size) noexcept { ::Lyx::Detail::FreeUnitBlock(block, size); }
  void Accept(View::UnitReader& reader) const override { reader.Visit(value_); }
  const View::Traits& GetTraits() const override { return traits_; }
  void Accept(Modification::UnitWriter& writer) override {
    NoteChange();
    writer.Visit(value_);
  }
  void Accept(Construction::UnitBuilder& builder) override {
    NoteChange();
    builder.Visit(value_);
  }
  Construction::Traits& GetTraits() override {
    NoteChange();
    return traits_;
  }

  // The holder itself, for code that made the unit.
  H& GetValue() {
    NoteChange();
    return value_;
  }
  const H& GetValue() const { return value_; }
  const TraitsHolder& GetTraitsHolder() const { return traits_; }
  // The holder and the traits of a unit being made, before anyone else sees it.
  H& ValueForBuilding() { return value_; }
  TraitsHolder& TraitsForBuilding() { return traits_; }

  // `unit` as this class when its in-memory tag says it is one, else null.
  static const Object* From(const View::Unit& unit) {
    return unit.InMemoryTag() == Detail::kInMemoryTagOf<H> ? static_cast<const Object*>(&unit) : nullptr;
  }

 private:
  friend struct Detail::UnitArenaAccess;

  // A unit of an arena's tree hands out its value or traits for change: the arena's one-step
  // release no longer holds.
  void NoteChange() {
    if (ArenaBits() != 0) [[unlikely]]
      ::Lyx::Detail::NoteArenaChange(this);
  }

  // Members are destroyed in reverse order: the traits before the value.
  H value_;
  TraitsHolder traits_;
};

}  // namespace Lyx
